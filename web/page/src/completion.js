// Completion of the built-in names by their pinyin initials (or the first characters of
// the name): "qj" offers 前进(). Typed small letters count as capitals; a capital letter,
// a blank or a delimiter ends the word, so capitals never start a completion. The order is
// the workbench's: shortest name first (lengths in code page 936 bytes), and of two
// equally long names the one met later first.
import { autocompletion, acceptCompletion, completionStatus } from '@codemirror/autocomplete';
import { Prec } from '@codemirror/state';
import { keymap } from '@codemirror/view';
import { fold, isDelimiter } from './script-lexer.js';

// The byte length of a text in code page 936: one byte for ASCII, two for the rest.
const gbkLength = (text) => Array.from(text).reduce((n, c) => n + (c.codePointAt(0) < 0x80 ? 1 : 2), 0);

const endsWord = (c) => {
  const folded = fold(c);
  return isDelimiter(folded) || folded === ' ' || folded === '\t' || (folded >= 'A' && folded <= 'Z');
};

// entries: [{name, initials}] in the reference's order. Returns the names to offer.
export function completionCandidates(entries, prefix) {
  const candidates = [];
  for (const entry of entries) {
    if (!entry.initials.startsWith(prefix) && !entry.name.startsWith(prefix)) continue;
    const length = gbkLength(entry.name);
    let place = candidates.findIndex((other) => gbkLength(other) >= length);
    if (place < 0) place = candidates.length;
    candidates.splice(place, 0, entry.name);
  }
  return candidates;
}

// Whether the caret after lineBefore stands in a quoted text or a comment line.
export function inTextOrComment(lineBefore) {
  const trimmed = lineBefore.replace(/^[ \t\u3000]+/, '');
  if (trimmed.startsWith('/') || trimmed.startsWith('\uff0f')) return true;
  let inside = false;
  for (const c of lineBefore) if (c === '"' || c === '\u201c' || c === '\u201d') inside = !inside;
  return inside;
}

// The word being typed before the caret, or '' when there is none.
export function typedWord(lineBefore) {
  const chars = Array.from(lineBefore);
  let start = chars.length;
  while (start > 0 && !endsWord(chars[start - 1])) start--;
  return chars.slice(start).join('');
}

// The completion at the caret: where the typed word starts and the names offered.
function candidatesAt(state, pos, getEntries) {
  const line = state.doc.lineAt(pos);
  const before = line.text.slice(0, pos - line.from);
  if (inTextOrComment(before)) return null;
  const word = typedWord(before);
  if (!word) return null;
  const names = completionCandidates(getEntries(), word.replace(/[a-z]/g, (c) => c.toUpperCase()));
  return names.length ? { from: pos - word.length, names } : null;
}

function insertName(view, from, to, name) {
  const text = `${name}()`;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length },
    userEvent: 'input.complete',
  });
}

export function pinyinCompletion(getEntries) {
  const source = (context) => {
    if (!context.explicit && context.state.sliceDoc(context.pos - 1, context.pos) === '') return null;
    const found = candidatesAt(context.state, context.pos, getEntries);
    if (!found) return null;
    return {
      from: found.from,
      filter: false,
      options: found.names.map((name) => ({
        label: `${name}()`,
        type: 'function',
        apply: (view, completion, from, to) => insertName(view, from, to, name),
      })),
    };
  };
  // A blank typed while the list is shown takes the chosen name, as in the workbench, even
  // at once after the list opened (no interaction delay). A list still catching up with
  // the last letter typed takes its first name for that word.
  const blankAccepts = Prec.highest(keymap.of([{
    key: ' ',
    run: (view) => {
      const status = completionStatus(view.state);
      if (status === 'active') return acceptCompletion(view);
      if (status !== 'pending') return false;
      const pos = view.state.selection.main.head;
      const found = candidatesAt(view.state, pos, getEntries);
      if (!found) return false;
      insertName(view, found.from, pos, found.names[0]);
      return true;
    },
  }]));
  return [autocompletion({ override: [source], icons: false, maxRenderedOptions: 60, interactionDelay: 0 }), blankAccepts];
}
