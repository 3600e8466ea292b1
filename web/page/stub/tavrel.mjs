// A stand-in for the WebAssembly module with the same API (web/host/README.md), for
// working on the page and its tests where the module has not been built. It understands
// a small part of the language: assignments, 如果/否则/如果尾, 循环/循环尾, arithmetic and
// comparisons, 控台输出, 前进, 后退, 左转, 右转, 画笔颜色, 画笔尺寸, 输入框, 信息框, 延时,
// 写文本文件 and 读文本文件. Anything else is an unknown function.

const kKnown = ['控台输出', '前进', '后退', '左转', '右转', '画笔颜色', '画笔尺寸', '输入框', '信息框', '延时',
  '写文本文件', '读文本文件', '如果', '否则', '如果尾', '循环', '循环尾'];
const kBackground = [255, 255, 255];

class Files {
  constructor(folder, persist) {
    this.folder = folder;
    this.persist = persist && typeof indexedDB !== 'undefined';
    this.files = new Map();
  }

  async open() {
    if (!this.persist) return;
    this.db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('tavrel-stand-in', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const stored = await this.transact('readonly', (store) => store.get('folder'));
    if (stored) for (const [name, bytes] of stored) this.files.set(name, bytes);
  }

  transact(mode, work) {
    return new Promise((resolve, reject) => {
      const request = work(this.db.transaction('files', mode).objectStore('files'));
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async save() {
    if (this.persist) await this.transact('readwrite', (store) => store.put([...this.files], 'folder'));
  }

  name(path) {
    const prefix = `${this.folder}/`;
    return path.startsWith(prefix) ? path.slice(prefix.length) : path;
  }

  fs() {
    return {
      readdir: () => ['.', '..', ...this.files.keys()],
      stat: (path) => {
        const bytes = this.files.get(this.name(path));
        if (!bytes) throw new Error(`no file ${path}`);
        return { size: bytes.length, mode: 0o100644 };
      },
      isDir: () => false,
      readFile: (path) => {
        const bytes = this.files.get(this.name(path));
        if (!bytes) throw new Error(`no file ${path}`);
        return bytes;
      },
      writeFile: (path, data) => this.files.set(this.name(path), typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data)),
      unlink: (path) => this.files.delete(this.name(path)),
    };
  }
}

class Canvas {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.pixels = new Uint8ClampedArray(width * height * 4);
    this.clear();
  }

  clear() {
    for (let i = 0; i < this.pixels.length; i += 4) this.pixels.set([...kBackground, 255], i);
    this.x = this.width / 2;
    this.y = this.height / 2;
    this.heading = 0;
    this.colour = [0, 0, 0];
    this.size = 1;
  }

  plot(x, y) {
    const half = Math.floor((this.size - 1) / 2);
    for (let dy = -half; dy < this.size - half; dy++) {
      for (let dx = -half; dx < this.size - half; dx++) {
        const px = Math.round(x) + dx, py = Math.round(y) + dy;
        if (px >= 0 && py >= 0 && px < this.width && py < this.height) this.pixels.set([...this.colour, 255], (py * this.width + px) * 4);
      }
    }
  }

  forward(distance) {
    const radians = (this.heading * Math.PI) / 180;
    const toX = this.x + distance * Math.sin(radians), toY = this.y - distance * Math.cos(radians);
    const steps = Math.max(1, Math.ceil(Math.max(Math.abs(toX - this.x), Math.abs(toY - this.y))));
    for (let s = 0; s <= steps; s++) this.plot(this.x + ((toX - this.x) * s) / steps, this.y + ((toY - this.y) * s) / steps);
    this.x = toX;
    this.y = toY;
  }
}

class ScriptError extends Error {}

// Expressions: numbers, quoted texts, names, calls and the binary operators.
function tokenize(text) {
  const tokens = [];
  const pattern = /\s*(?:(\d+(?:\.\d+)?)|"([^"]*)"|(==|!=|<=|>=|[-+*/<>(),=])|([^\s"()+\-*/<>=!,]+))/y;
  let match;
  while (pattern.lastIndex < text.length && (match = pattern.exec(text))) {
    if (match[1] !== undefined) tokens.push({ kind: 'number', value: match[1] });
    else if (match[2] !== undefined) tokens.push({ kind: 'text', value: match[2] });
    else if (match[3] !== undefined) tokens.push({ kind: 'op', value: match[3] });
    else tokens.push({ kind: 'name', value: match[4] });
  }
  if (pattern.lastIndex < text.trimEnd().length) throw new ScriptError('#0,表达式错误');
  return tokens;
}

const kLevels = [['==', '!=', '<', '>', '<=', '>='], ['+', '-'], ['*', '/']];

function numberText(value) {
  return Number.isInteger(value) ? String(value) : String(Number(value.toFixed(6)));
}

export async function createTavrel(options = {}) {
  const width = options.width || 800, height = options.height || 600;
  const folder = options.folder || '/learner';
  const files = new Files(folder, options.persist);
  await files.open();
  const canvas = new Canvas(width, height);
  let stopRequested = false, running = false, lastFrame = 0;

  const frame = () => {
    lastFrame = Date.now();
    if (options.onFrame) options.onFrame(new Uint8ClampedArray(canvas.pixels), width, height);
  };

  async function run(source, name) {
    if (running) return { exitCode: 0, end: 'busy', console: '', error: null };
    running = true;
    stopRequested = false;
    let consoleText = '';
    const write = (text) => {
      consoleText += text;
      if (options.onConsole) options.onConsole(text);
    };
    const text = typeof source === 'string' ? source : new TextDecoder().decode(source);
    const lines = text.split(/\r?\n/);
    const variables = new Map();
    canvas.clear();
    frame();
    write(`${name} 开始运行\n`);
    let lineNumber = 0, lastYield = Date.now();

    const call = async (fname, args) => {
      const value = (i) => (args[i] === undefined ? '' : args[i].value);
      switch (fname) {
        case '控台输出': write(`${value(0)}\n`); return '';
        case '前进': canvas.forward(Number(value(0))); return '';
        case '后退': canvas.forward(-Number(value(0))); return '';
        case '右转': canvas.heading += Number(value(0)); return '';
        case '左转': canvas.heading -= Number(value(0)); return '';
        case '画笔颜色': { const c = Number(value(0)); canvas.colour = [c & 255, (c >> 8) & 255, (c >> 16) & 255]; return ''; }
        case '画笔尺寸': canvas.size = Math.max(1, Number(value(0))); return '';
        case '延时': frame(); await new Promise((r) => setTimeout(r, Number(value(0)))); return '';
        case '信息框': frame(); return String(options.onMessageBox ? await options.onMessageBox(value(2), value(0), Number(value(1)) || 0) : 0);
        case '输入框': {
          frame();
          const answer = options.onInputBox ? await options.onInputBox(value(0), value(2), value(1), Number(value(4)) || 1) : null;
          if (args[3] && args[3].name) variables.set(args[3].name, answer === null ? '' : answer);
          return answer === null ? '0' : '1';
        }
        case '写文本文件':
          if (!value(0)) return '0';
          files.fs().writeFile(`${folder}/${value(0)}`, value(1));
          return '1';
        case '读文本文件': {
          const bytes = files.files.get(value(0));
          return bytes ? new TextDecoder().decode(bytes) : '';
        }
        default: throw new ScriptError(`#7,调用未知函数;${fname}`);
      }
    };

    const evaluate = async (tokens) => {
      let at = 0;
      const primary = async () => {
        const token = tokens[at++];
        if (!token) throw new ScriptError('#0,表达式错误');
        if (token.kind === 'number' || token.kind === 'text') return { value: token.value };
        if (token.kind === 'op' && token.value === '(') {
          const inner = await binary(0);
          at++;
          return inner;
        }
        if (token.kind === 'op' && token.value === '-') return { value: numberText(-Number((await primary()).value)) };
        if (token.kind === 'name' && tokens[at] && tokens[at].value === '(') {
          at++;
          const args = [];
          while (tokens[at] && tokens[at].value !== ')') {
            if (tokens[at].value === ',') { at++; continue; }
            args.push(await binary(0));
          }
          at++;
          return { value: await call(token.value, args) };
        }
        if (token.kind === 'name') return { name: token.value, value: variables.get(token.value) ?? '' };
        throw new ScriptError('#0,表达式错误');
      };
      const binary = async (level) => {
        if (level === kLevels.length) return primary();
        let left = await binary(level + 1);
        while (tokens[at] && kLevels[level].includes(tokens[at].value)) {
          const op = tokens[at++].value;
          const right = await binary(level + 1);
          const a = Number(left.value), b = Number(right.value);
          const results = {
            '+': () => numberText(a + b), '-': () => numberText(a - b), '*': () => numberText(a * b), '/': () => numberText(a / b),
            '<': () => (a < b ? '1' : '0'), '>': () => (a > b ? '1' : '0'), '<=': () => (a <= b ? '1' : '0'),
            '>=': () => (a >= b ? '1' : '0'), '==': () => (left.value === right.value ? '1' : '0'), '!=': () => (left.value !== right.value ? '1' : '0'),
          };
          left = { value: results[op]() };
        }
        return left;
      };
      return binary(0);
    };

    // Where each block's partner line is.
    const partner = new Map();
    const open = [];
    lines.forEach((line, index) => {
      const word = line.trim().split('(')[0];
      if (word === '循环' || word === '如果') open.push(index);
      else if (word === '否则') partner.set(open[open.length - 1], index);
      else if ((word === '循环尾' || word === '如果尾') && open.length) {
        const start = open.pop();
        if (!partner.has(start)) partner.set(start, index);
        partner.set(index, start);
      }
    });

    let error = null, end = 'finished';
    try {
      for (let index = 0; index < lines.length; index++) {
        if (stopRequested) { end = 'stopped'; break; }
        if (Date.now() - lastYield > 5) {
          await new Promise((r) => setTimeout(r, 0));
          lastYield = Date.now();
          if (Date.now() - lastFrame > 16) frame();
          if (stopRequested) { end = 'stopped'; break; }
        }
        lineNumber = index + 1;
        const line = lines[index].trim();
        if (!line || line.startsWith('/')) continue;
        const word = line.split('(')[0].trim();
        const condition = async () => (await evaluate(tokenize(line.slice(line.indexOf('('))))).value === '1';
        if (word === '循环' || word === '如果') {
          if (!(await condition())) index = word === '循环' ? partner.get(index) : partner.get(index) ?? index;
        } else if (word === '循环尾') {
          index = partner.get(index) - 1;
        } else if (word === '否则') {
          let close = index;
          while (close < lines.length && lines[close].trim().split('(')[0] !== '如果尾') close++;
          index = close;
        } else if (word === '如果尾') {
          // the end of a block
        } else {
          const assignment = line.match(/^([^=()"]+?)\s*=(?!=)(.*)$/);
          if (assignment) variables.set(assignment[1].trim(), (await evaluate(tokenize(assignment[2]))).value);
          else await evaluate(tokenize(line));
        }
      }
    } catch (thrown) {
      if (!(thrown instanceof ScriptError)) throw thrown;
      const unknown = thrown.message.startsWith('#7,') ? thrown.message.slice(thrown.message.indexOf(';') + 1) : '';
      const meant = unknown ? kKnown.find((known) => known.length === unknown.length && [...known].filter((c, i) => c !== unknown[i]).length === 1) : '';
      error = {
        script: '', line: lineNumber, markLine: lineNumber, text: thrown.message,
        message: `${name};${lineNumber},行;${thrown.message}`,
        explanation: unknown ? `电脑不认识“${unknown}”这个名字：它不是内置函数，也不是你定义的。检查一下有没有写错字。` : '这一行的算式写得不对。',
        hint: '', suggestion: meant ? `你是不是想写 ${meant}？` : '', suggestions: meant ? [meant] : [],
      };
      end = 'error';
    }
    write(error ? `错误信息：${error.message}\n 异常终止\n` : ' 运行完毕\n');
    frame();
    await files.save();
    running = false;
    return { exitCode: error ? 1 : 0, end, console: consoleText, error };
  }

  return {
    standIn: true,
    run,
    stop() { stopRequested = true; },
    clear() { canvas.clear(); frame(); },
    frame,
    FS: files.fs(),
    saveFiles: () => files.save(),
    folder,
  };
}
