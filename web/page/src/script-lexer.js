// The colours of the editor, read the way the engine reads a line after its normalisation
// folds full-width forms: flow keywords, built-in names, "#" names, numbers, quoted texts,
// comment lines and operators. A line's colours depend on that line alone. The workbench's
// editor colours the same classes with the same rules.

export const Style = {
  default: 'default',
  keyword: 'keyword',
  builtin: 'builtin',
  global: 'global',
  number: 'number',
  text: 'text',
  comment: 'comment',
  operator: 'operator',
};

const kDelimiters = '"{[(,)]}-*/\\%+$>.<=!?|&';

// What the normalisation makes of a character outside quotes.
export function fold(c) {
  const code = c.codePointAt(0);
  if (code >= 0xff01 && code <= 0xff5e) return String.fromCodePoint(code - 0xfee0);
  if (code === 0x3000) return ' ';
  if (code === 0x3002) return '.';
  if (code === 0x201c || code === 0x201d) return '"';
  return c;
}

const isSpace = (c) => c === ' ' || c === '\t';
const isLineEnd = (c) => c === '\r' || c === '\n';
export const isDelimiter = (c) => c.length === 1 && kDelimiters.includes(c);
const isDigit = (c) => c >= '0' && c <= '9';
// A full-width quote opens a text once folded, but only the ASCII and curly quotes close one.
const closesText = (c) => c === '"' || c === '\u201c' || c === '\u201d';

const lowerAscii = (c) => (c >= 'A' && c <= 'Z' ? c.toLowerCase() : c);

// A name as the registry compares it: folded, ASCII in lower case.
export function nameKey(name) {
  let key = '';
  for (const c of name) key += lowerAscii(fold(c));
  return key;
}

export class ScriptNames {
  constructor(keywords = [], builtins = []) {
    this.styles = new Map();
    // The first style given to a name stays: keywords come before the other names.
    for (const name of keywords) this.add(name, Style.keyword);
    for (const name of builtins) this.add(name, Style.builtin);
  }

  add(name, style) {
    const key = nameKey(name);
    if (key && !this.styles.has(key)) this.styles.set(key, style);
  }

  styleOf(key) {
    return this.styles.get(key) || Style.default;
  }
}

// The coloured stretches of one line (without its line end), as {from, to, style} in
// UTF-16 offsets; stretches of the default style are left out.
export function styleLine(line, names) {
  const chars = Array.from(line);
  const spans = [];
  const offsets = [0];
  for (const c of chars) offsets.push(offsets[offsets.length - 1] + c.length);
  const paint = (from, to, style) => {
    if (style !== Style.default && to > from) spans.push({ from: offsets[from], to: offsets[to], style });
  };
  let i = 0;
  while (i < chars.length && isSpace(fold(chars[i]))) i++;
  if (i < chars.length && fold(chars[i]) === '/') {
    paint(i, chars.length, Style.comment);
    return spans;
  }
  while (i < chars.length) {
    const start = i;
    const raw = chars[i];
    const c = fold(raw);
    i++;
    if (c === '"' || raw === '\uff02') {
      while (i < chars.length && !isLineEnd(chars[i])) {
        const inside = chars[i++];
        if (closesText(inside)) break;
      }
      paint(start, i, Style.text);
    } else if (isSpace(c) || isLineEnd(c)) {
      // nothing to colour
    } else if (isDigit(c)) {
      // A number runs on over letters and dots up to the next other delimiter.
      while (i < chars.length) {
        const next = fold(chars[i]);
        if (isSpace(next) || isLineEnd(next) || (isDelimiter(next) && next !== '.')) break;
        i++;
      }
      paint(start, i, Style.number);
    } else if (isDelimiter(c)) {
      paint(start, i, Style.operator);
    } else {
      let key = lowerAscii(c);
      while (i < chars.length) {
        const next = fold(chars[i]);
        if (isSpace(next) || isLineEnd(next) || isDelimiter(next)) break;
        key += lowerAscii(next);
        i++;
      }
      let style = names.styleOf(key);
      if (style === Style.default && key[0] === '#') style = Style.global;
      paint(start, i, style);
    }
  }
  return spans;
}
