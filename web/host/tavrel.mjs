// The module's JavaScript API (README.md beside this file): createTavrel makes the engine
// with the page's hooks, and run, stop, clear and frame drive it.
import createEngine from './tavrel-engine.mjs';

// The page's turn comes back this soon: a MessageChannel message runs before timers and
// is not slowed down as nested timers are; node has setImmediate.
function nextTurn() {
  if (typeof setImmediate === 'function') return new Promise((wake) => setImmediate(wake));
  return new Promise((wake) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      wake();
    };
    channel.port2.postMessage(0);
  });
}

// Text drawn with an OffscreenCanvas 2D context, ink where the alpha is at least one half.
function offscreenGlyphs() {
  if (typeof OffscreenCanvas !== 'function') return null;
  const scratch = new OffscreenCanvas(1, 1).getContext('2d');
  const defaultFace = '"WenQuanYi Micro Hei", "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", sans-serif';
  const cssFont = (request, pixelSize) =>
    `${request.italic ? 'italic ' : ''}${request.bold ? 'bold ' : ''}${pixelSize}px ` +
    (request.face ? `"${request.face.replace(/"/g, '')}", ${defaultFace}` : defaultFace);
  return {
    installedFace(face) {
      if (!face || typeof document === 'undefined' || !document.fonts) return '';
      try {
        return document.fonts.check(`16px "${face.replace(/"/g, '')}"`) ? face : '';
      } catch {
        return '';
      }
    },
    draw(request) {
      // A positive height is the cell's (ascent and descent), a negative one the font's
      // pixel size; 0 is 16.
      let pixelSize = request.height < 0 ? -request.height : request.height || 16;
      scratch.font = cssFont(request, pixelSize);
      let metrics = scratch.measureText(request.text);
      const cell = (metrics.fontBoundingBoxAscent || pixelSize * 0.8) + (metrics.fontBoundingBoxDescent || pixelSize * 0.2);
      if (request.height > 0 && cell > 0) {
        pixelSize = Math.max(1, Math.round((request.height * request.height) / cell));
        scratch.font = cssFont(request, pixelSize);
        metrics = scratch.measureText(request.text);
      }
      const ascent = metrics.fontBoundingBoxAscent || pixelSize * 0.8;
      const height = ascent + (metrics.fontBoundingBoxDescent || pixelSize * 0.2);
      const stretch = request.width > 0 && request.text.length
        ? request.width / Math.max(1, scratch.measureText('x').width) : 1;
      const width = metrics.width * stretch;
      const side = Math.ceil(Math.hypot(width, height)) + 4;
      if (side > 8192) return null;
      const canvas = new OffscreenCanvas(2 * side, 2 * side);
      const context = canvas.getContext('2d');
      context.font = scratch.font;
      context.textBaseline = 'alphabetic';
      context.fillStyle = '#000';
      context.translate(side, side);
      context.rotate((-request.angle * Math.PI) / 180);
      context.scale(stretch, 1);
      context.fillText(request.text, 0, ascent);
      const line = Math.max(1, Math.round(pixelSize / 14));
      if (request.underline) context.fillRect(0, ascent + line, metrics.width, line);
      if (request.strikeout) context.fillRect(0, ascent - pixelSize * 0.3, metrics.width, line);
      const pixels = context.getImageData(0, 0, 2 * side, 2 * side).data;
      const mask = new Uint8Array(4 * side * side);
      for (let i = 0; i < mask.length; ++i) mask[i] = pixels[4 * i + 3] >= 128 ? 1 : 0;
      return { mask, width: 2 * side, height: 2 * side, originX: side, originY: side };
    },
  };
}

export async function createTavrel(options = {}) {
  const folder = options.folder || '/learner';
  const width = options.width || 800, height = options.height || 600;
  let collected = null;
  let stopRequested = false;
  let wakeDelay = null;

  const host = {
    console(text) {
      if (collected !== null) collected.push(text);
      if (options.onConsole) options.onConsole(text);
    },
    messageBox: options.onMessageBox ? (title, text, style) => options.onMessageBox(title, text, style) : undefined,
    inputBox: options.onInputBox ? (prompt, initial, title, mode) => options.onInputBox(prompt, initial, title, mode) : undefined,
    delay(milliseconds) {
      if (stopRequested) return nextTurn();
      return new Promise((wake) => {
        const timer = setTimeout(() => {
          wakeDelay = null;
          wake();
        }, Math.max(0, milliseconds));
        wakeDelay = () => {
          clearTimeout(timer);
          wakeDelay = null;
          wake();
        };
      });
    },
    yield: nextTurn,
    frame: options.onFrame ? (rgba, w, h) => options.onFrame(rgba, w, h) : null,
    glyphs: options.glyphs === undefined ? offscreenGlyphs() : options.glyphs,
  };

  const engine = await createEngine({
    tavrelHost: host,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  const FS = engine.FS;
  const persist = !!options.persist && typeof indexedDB !== 'undefined';
  FS.mkdirTree(folder);
  // The module exports FS only; the file systems linked in (-lidbfs.js) hang off it.
  if (persist) FS.mount(FS.filesystems.IDBFS, {}, folder);
  const sync = (populate) =>
    new Promise((done, fail) => FS.syncfs(populate, (error) => (error ? fail(error) : done())));
  if (persist) await sync(true);
  if (!engine.ccall('tavrel_start', 'number', ['number', 'number', 'string'], [width, height, folder]))
    throw new Error(`tavrel: cannot start in ${folder} with a ${width}x${height} canvas`);

  let running = false;
  return {
    FS,
    folder,
    async run(source, name = '') {
      if (running) return { end: 'busy', exitCode: 0, console: '', error: null };
      const bytes = typeof source === 'string' ? new TextEncoder().encode(source) : source;
      running = true;
      stopRequested = false;
      collected = [];
      try {
        const pointer = engine._malloc(Math.max(1, bytes.length));
        engine.HEAPU8.set(bytes, pointer);
        const json = await engine.ccall('tavrel_run', 'string', ['number', 'number', 'string'],
                                        [pointer, bytes.length, name], { async: true });
        engine._free(pointer);
        const result = JSON.parse(json);
        result.console = collected.join('');
        if (persist) await sync(false).catch((error) => console.warn('tavrel: saving the folder failed', error));
        return result;
      } finally {
        collected = null;
        running = false;
      }
    },
    stop() {
      if (!running) return;
      stopRequested = true;
      engine._tavrel_stop();
      if (wakeDelay) wakeDelay();
    },
    clear() {
      if (!running) engine._tavrel_clear();
    },
    frame() {
      engine._tavrel_show();
    },
    saveFiles() {
      return persist ? sync(false) : Promise.resolve();
    },
  };
}

export default createTavrel;
