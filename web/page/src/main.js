// The playground page: the canvas and the console on the left, the editor and the
// resources (lessons, examples, the function reference, the learner's files) on the right.
// Scripts run in a worker (worker.js) with the WebAssembly module.
import { CodeEditor } from './editor.js';
import { showMessageBox, showInputBox, cancelOpenDialog } from './dialogs.js';
import { decodeScript, encodeForDownload, shareFragment, codeFromFragment } from './encoding.js';

const $ = (id) => document.getElementById(id);
const kEditorTextKey = 'tavrel.editorText';
const kEditorNameKey = 'tavrel.editorName';
// A stop that the module has not honoured by then ends the worker itself.
const kStopDeadlineMs = 250;
const kConsoleLimit = 200000;
const kFirstScript = '画笔颜色(255)\ni = 0\n循环(i < 100)\n前进(i * 3)\n右转(121)\ni = i + 1\n循环尾()\n';

const state = {
  worker: null,
  running: false,
  ready: null,
  files: [],
  scriptName: '',
  reference: { keywords: [], builtins: [], databases: [] },
  stopTimer: null,
  finishRun: null,
};

// Tabs: a button per panel in each group.
function selectTab(group, name) {
  for (const button of document.querySelectorAll(`.tabs[data-group="${group}"] button`)) {
    button.setAttribute('aria-selected', String(button.dataset.tab === name));
  }
  for (const panel of document.querySelectorAll(`.panels[data-group="${group}"] > .panel`)) panel.hidden = panel.dataset.panel !== name;
}
for (const button of document.querySelectorAll('.tabs button')) {
  button.addEventListener('click', () => selectTab(button.parentElement.dataset.group, button.dataset.tab));
}

// The editor's text is kept for the next visit; a text too large for the browser's
// storage is simply not kept, and editing goes on.
function keep(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage full or switched off
  }
}

const editor = new CodeEditor($('代码编辑框'), { onChange: () => keep(kEditorTextKey, editor.text) });

function setScriptName(name) {
  state.scriptName = name;
  keep(kEditorNameKey, name);
  $('脚本名').textContent = name || '（未保存的脚本）';
}

function putIntoEditor(text, name = '') {
  editor.text = text.replace(/\r\n/g, '\n');
  setScriptName(name);
  hideError();
  selectTab('desk', '代码');
  editor.focus();
}

// The console: the start and end lines of each run, what scripts write, error lines.
function appendConsole(text) {
  const box = $('控台输出');
  let content = box.textContent + text;
  if (content.length > kConsoleLimit) content = content.slice(content.length - kConsoleLimit);
  box.textContent = content;
  box.scrollTop = box.scrollHeight;
}

// The canvas shows the module's frames as they come.
function showFrame(rgba, width, height) {
  const canvas = $('画布');
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
}

let nextFileRequest = 1;
const fileRequests = new Map();
function fileOperation(op, fields = {}) {
  const id = nextFileRequest++;
  return new Promise((resolve, reject) => {
    fileRequests.set(id, { resolve, reject });
    state.worker.postMessage({ type: 'files', op, id, ...fields });
  });
}

function startWorker() {
  const worker = new Worker('worker.js', { type: 'module' });
  state.worker = worker;
  state.ready = new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      switch (data.type) {
        case 'ready':
          showFiles(data.files);
          if (data.standIn) document.body.dataset.standIn = 'true';
          if (!data.kept) appendConsole('注意：这个浏览器不能保存“我的文件”，关掉或刷新页面以后，文件就没有了。\n');
          resolve();
          break;
        case 'console': appendConsole(data.text); break;
        case 'frame': showFrame(data.rgba, data.width, data.height); break;
        case 'messageBox':
          showMessageBox(data.title, data.text, data.style).then((value) => worker.postMessage({ type: 'answer', id: data.id, value }));
          break;
        case 'inputBox':
          showInputBox(data.prompt, data.initial, data.title, data.mode).then((value) => worker.postMessage({ type: 'answer', id: data.id, value }));
          break;
        case 'done':
          showFiles(data.files);
          if (state.finishRun) state.finishRun(data.result);
          break;
        case 'files': {
          const request = fileRequests.get(data.id);
          fileRequests.delete(data.id);
          if (request) (data.error ? request.reject(new Error(data.error)) : request.resolve(data.value));
          break;
        }
        default: break;
      }
    };
  });
  worker.onerror = (event) => appendConsole(`\n页面错误：${event.message || '运行环境出错'}\n`);
  worker.postMessage({ type: 'start', persist: true, width: 800, height: 600 });
}

function setRunning(running) {
  state.running = running;
  $('按钮运行代码').classList.toggle('busy', running);
  $('按钮运行代码').disabled = running;
  $('按钮终止').disabled = !running;
  document.body.dataset.running = String(running);
}

function hideError() {
  $('错误框').hidden = true;
  editor.markErrorLine(null);
}

function showError(error) {
  $('错误信息').textContent = error.message;
  $('错误解释').textContent = [error.explanation, error.hint].filter(Boolean).join('\n');
  $('错误建议').textContent = error.suggestion || '';
  $('错误框').hidden = false;
  editor.markErrorLine(error.markLine || error.line);
  $('提示栏').textContent = [error.message, error.explanation, error.hint, error.suggestion].filter(Boolean).join('\n\n');
}

async function run() {
  if (state.running) return;
  hideError();
  delete document.body.dataset.lastEnd;
  setRunning(true);
  await state.ready;
  const result = await new Promise((resolve) => {
    state.finishRun = resolve;
    state.worker.postMessage({ type: 'run', source: editor.text, name: state.scriptName });
  });
  state.finishRun = null;
  clearTimeout(state.stopTimer);
  setRunning(false);
  if (result.error) showError(result.error);
  document.body.dataset.lastEnd = result.end;
}

// Stop asks the module to end the run before its next line; a dialog that is open is
// answered as cancelled. Should the run not end at once, the worker is ended and started
// again: the page never waits for a script.
function stop() {
  if (!state.running) return;
  state.worker.postMessage({ type: 'stop' });
  cancelOpenDialog();
  clearTimeout(state.stopTimer);
  state.stopTimer = setTimeout(() => {
    if (!state.running) return;
    state.worker.terminate();
    appendConsole('\n 运行终止\n');
    const finish = state.finishRun;
    startWorker();
    if (finish) finish({ exitCode: 0, end: 'stopped', console: '', error: null });
  }, kStopDeadlineMs);
}

// The learner's folder.
function showFiles(files) {
  state.files = files;
  const list = $('文件列表');
  if (!files.length) {
    const empty = document.createElement('li');
    empty.textContent = '还没有文件。按“F2.保存”把编辑器里的脚本存到这里。';
    list.replaceChildren(empty);
    return;
  }
  list.replaceChildren(...files.filter((file) => !file.folder).map((file) => {
    const item = document.createElement('li');
    const open = document.createElement('button');
    open.textContent = `${file.name}（${file.size} 字节）`;
    open.dataset.name = file.name;
    open.addEventListener('click', async () => {
      const bytes = await fileOperation('read', { name: file.name });
      putIntoEditor(decodeScript(bytes), file.name);
    });
    const download = document.createElement('button');
    download.className = 'small';
    download.textContent = '下载';
    download.addEventListener('click', async () => downloadBlob(new Blob([await fileOperation('read', { name: file.name })]), file.name));
    const remove = document.createElement('button');
    remove.className = 'small';
    remove.textContent = '删除';
    remove.addEventListener('click', async () => {
      if ((await showMessageBox('信息：', `删除 ${file.name} 吗？`, 4 + 32)) === 5) showFiles(await fileOperation('remove', { name: file.name }));
    });
    item.append(open, download, remove);
    return item;
  }));
}

function validFileName(name) {
  return name && !/[\\/:*?"<>|]/.test(name) && name !== '.' && name !== '..';
}

async function save(askName = false) {
  await state.ready;
  let name = state.scriptName;
  if (askName || !name) {
    const answer = await showInputBox('脚本的名字：', name || '我的脚本.txt', '保存脚本');
    if (answer === null) return;
    name = answer.trim();
    if (!validFileName(name)) {
      await showMessageBox('信息：', '文件名不能是空的，也不能有 \\ / : * ? " < > | 这些符号。');
      return;
    }
    if (!/\.[^.]+$/.test(name)) name += '.txt';
    const taken = name !== state.scriptName && state.files.some((file) => file.name === name);
    if (taken && (await showMessageBox('信息：', `已经有一个叫 ${name} 的文件了，要用这个脚本替换它吗？`, 4 + 48)) !== 5) return;
  }
  const bytes = new TextEncoder().encode(editor.text.replace(/\r?\n/g, '\r\n'));
  showFiles(await fileOperation('write', { name, bytes }));
  setScriptName(name);
}

function downloadBlob(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function share() {
  const url = `${location.origin}${location.pathname}${shareFragment(editor.text)}`;
  let copied = false;
  try {
    await navigator.clipboard.writeText(url);
    copied = true;
  } catch {
    copied = false;
  }
  $('提示栏').textContent = `分享链接（代码就在链接里，不会上传到任何地方）：\n${url}`;
  selectTab('console', '提示栏');
  await showMessageBox('分享链接', copied ? '链接已经复制好了，发给朋友就能打开这段代码。也可以在“提示栏”里看到它。' : '链接在“提示栏”里，复制下来发给朋友就能打开这段代码。');
}

// The lessons: the tutorial's own pages, each code block with a button that puts it
// into the editor.
function decorateLesson(frame) {
  const page = frame.contentDocument;
  if (!page) return;
  page.addEventListener('keydown', pageKeys, true);
  for (const block of page.querySelectorAll('pre.code')) {
    const button = page.createElement('button');
    button.textContent = '放进编辑器';
    button.className = 'put-into-editor';
    button.style.cssText = 'font-size:16px;min-height:36px;padding:4px 14px;margin:2px 0;cursor:pointer;touch-action:manipulation';
    button.addEventListener('click', () => putIntoEditor(block.textContent));
    block.before(button);
  }
}

function showLessons(names) {
  const frame = $('教程页');
  frame.addEventListener('load', () => decorateLesson(frame));
  $('教程列表').replaceChildren(...names.map((name) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.textContent = name;
    button.addEventListener('click', () => {
      for (const other of $('教程列表').querySelectorAll('button')) other.classList.toggle('selected', other === button);
      frame.src = `lessons/${encodeURIComponent(name)}.htm`;
    });
    item.append(button);
    return item;
  }));
}

// The examples are also files of the learner's folder (fillFolder), so the editor's
// text belongs to that file, as when the workbench opens it.
function showExamples(examples) {
  let chosen = null;
  const put = $('例子放进编辑器');
  put.addEventListener('click', () => { if (chosen) putIntoEditor(chosen.code, `${chosen.name}.txt`); });
  $('例子列表').replaceChildren(...examples.map((example) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.textContent = example.name;
    button.addEventListener('click', () => {
      chosen = example;
      for (const other of $('例子列表').querySelectorAll('button')) other.classList.toggle('selected', other === button);
      $('例子代码').textContent = example.code;
      put.disabled = false;
    });
    item.append(button);
    return item;
  }));
}

// The function reference: every function under its database and group, searchable by
// name or by pinyin initials.
function referenceFunctions() {
  const functions = [];
  for (const database of state.reference.databases) {
    for (const group of database.groups) {
      for (const fn of group.functions) functions.push({ ...fn, group: group.name, database: database.name });
    }
  }
  return functions;
}

function showHelp(fn) {
  $('函数说明').textContent = fn.help;
  for (const button of $('函数列表').querySelectorAll('button')) button.classList.toggle('selected', button.fn === fn);
}

function listReference(query) {
  const wanted = query.trim();
  const initials = wanted.toUpperCase();
  const items = [];
  let lastGroup = null;
  for (const fn of referenceFunctions()) {
    if (wanted && !fn.name.includes(wanted) && !fn.initials.startsWith(initials)) continue;
    const groupKey = `${fn.database}/${fn.group}`;
    if (groupKey !== lastGroup) {
      const heading = document.createElement('li');
      heading.className = 'group';
      heading.textContent = `${fn.database} · ${fn.group}`;
      items.push(heading);
      lastGroup = groupKey;
    }
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.textContent = fn.name;
    button.fn = fn;
    button.addEventListener('click', () => showHelp(fn));
    item.append(button);
    items.push(item);
  }
  $('函数列表').replaceChildren(...items);
}

// F1: the help of the name at the caret, in the 提示栏, as the workbench shows it. The
// first function of that name in the reference's order wins.
function helpAtCaret() {
  const word = editor.wordAtCaret();
  const fn = word && referenceFunctions().find((candidate) => candidate.name === word);
  if (!fn) return;
  $('提示栏').textContent = fn.help;
  selectTab('console', '提示栏');
  $('函数搜索').value = '';
  listReference('');
  showHelp(fn);
}

// On the first visit the learner's folder gets the example scripts and the lessons'
// pictures; a file of that name already there is left alone.
const kFolderFilledKey = 'tavrel.folderFilled';
async function fillFolder() {
  if (localStorage.getItem(kFolderFilledKey)) return;
  await state.ready;
  try {
    const names = await (await fetch('data/folder.json')).json();
    const files = await Promise.all(names.map(async (name) => {
      const response = await fetch(`folder/${encodeURIComponent(name)}`);
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
    }));
    showFiles(await fileOperation('add', { files }));
    keep(kFolderFilledKey, '1');
  } catch {
    // tried again on the next visit
  }
}

async function loadData() {
  const fetchJson = async (path, fallback) => {
    try {
      const response = await fetch(path);
      return response.ok ? await response.json() : fallback;
    } catch {
      return fallback;
    }
  };
  const [reference, lessons, examples] = await Promise.all([
    fetchJson('data/reference.json', state.reference), fetchJson('data/lessons.json', []), fetchJson('data/examples.json', []),
  ]);
  state.reference = reference;
  editor.setNames(reference.keywords, reference.builtins);
  editor.setCompletionEntries(referenceFunctions().map(({ name, initials }) => ({ name, initials })));
  listReference('');
  showLessons(lessons);
  showExamples(examples);
}

// Keys that belong to the page wherever the focus is, in a lesson's page too.
function pageKeys(event) {
  if (event.key === 'F5') {
    event.preventDefault();
    run();
  } else if (event.key === 'Escape' && state.running && !document.querySelector('dialog[open]')) {
    event.preventDefault();
    stop();
  } else if (event.key === 'F1') {
    event.preventDefault();
    helpAtCaret();
  } else if (event.key === 'F2' || ((event.ctrlKey || event.metaKey) && event.key === 's')) {
    event.preventDefault();
    save();
  } else if (event.key === 'F4') {
    event.preventDefault();
    if (!state.running) state.worker.postMessage({ type: 'clear' });
  }
}
document.addEventListener('keydown', pageKeys, true);

$('按钮运行代码').addEventListener('click', run);
$('按钮终止').addEventListener('click', stop);
$('按钮清屏').addEventListener('click', () => { if (!state.running) state.worker.postMessage({ type: 'clear' }); });
$('按钮新建').addEventListener('click', () => putIntoEditor(''));
$('按钮保存').addEventListener('click', () => save(true));
$('按钮打开').addEventListener('click', () => $('选择文件').click());
$('选择文件').addEventListener('change', async () => {
  const file = $('选择文件').files[0];
  if (!file) return;
  putIntoEditor(decodeScript(new Uint8Array(await file.arrayBuffer())), file.name);
  $('选择文件').value = '';
});
$('按钮下载脚本').addEventListener('click', () => downloadBlob(new Blob([encodeForDownload(editor.text)], { type: 'text/plain' }), state.scriptName || '我的脚本.txt'));
$('按钮下载图片').addEventListener('click', () => $('画布').toBlob((blob) => downloadBlob(blob, '画图.png'), 'image/png'));
$('按钮分享').addEventListener('click', share);
$('关闭错误框').addEventListener('click', () => { $('错误框').hidden = true; });
$('函数搜索').addEventListener('input', () => listReference($('函数搜索').value));

// The editor starts with the script of a share link, else with what it held last time.
const shared = codeFromFragment(location.hash);
if (shared !== null) {
  editor.text = shared;
  setScriptName('');
  history.replaceState(null, '', location.pathname + location.search);
} else {
  const kept = localStorage.getItem(kEditorTextKey);
  editor.text = kept !== null ? kept : kFirstScript;
  setScriptName(kept !== null ? localStorage.getItem(kEditorNameKey) || '' : '');
}
window.addEventListener('hashchange', () => {
  const code = codeFromFragment(location.hash);
  if (code !== null) putIntoEditor(code);
});
setRunning(false);
startWorker();
loadData().then(() => { document.body.dataset.ready = 'true'; });
fillFolder().then(() => { document.body.dataset.folder = 'ready'; });
state.ready.then(() => { document.body.dataset.engine = 'ready'; });
