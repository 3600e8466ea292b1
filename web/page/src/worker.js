// The engine's thread: runs scripts with the WebAssembly module so that the page never
// freezes, and passes the console, the frames and the dialogs to the page.
import { createTavrel } from './tavrel.mjs';

let tavrel = null;
let nextQuestion = 1;
const pending = new Map();

// A dialog is answered by the page; the run waits for the answer.
function ask(message) {
  const id = nextQuestion++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    postMessage({ ...message, id });
  });
}

const kFolder = '/learner';

function listFolder() {
  const files = [];
  for (const name of tavrel.FS.readdir(kFolder)) {
    if (name === '.' || name === '..') continue;
    const stat = tavrel.FS.stat(`${kFolder}/${name}`);
    files.push({ name, size: stat.size, folder: tavrel.FS.isDir(stat.mode) });
  }
  return files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

const fileOperations = {
  list: () => listFolder(),
  read: ({ name }) => tavrel.FS.readFile(`${kFolder}/${name}`),
  write: async ({ name, bytes }) => {
    tavrel.FS.writeFile(`${kFolder}/${name}`, bytes);
    await tavrel.saveFiles();
    return listFolder();
  },
  // Several files at once, each only where no file of its name is.
  add: async ({ files }) => {
    const present = new Set(listFolder().map((file) => file.name));
    for (const { name, bytes } of files) if (!present.has(name)) tavrel.FS.writeFile(`${kFolder}/${name}`, bytes);
    await tavrel.saveFiles();
    return listFolder();
  },
  remove: async ({ name }) => {
    tavrel.FS.unlink(`${kFolder}/${name}`);
    await tavrel.saveFiles();
    return listFolder();
  },
};

onmessage = async ({ data }) => {
  switch (data.type) {
    case 'start': {
      const options = {
        onConsole: (text) => postMessage({ type: 'console', text }),
        onMessageBox: (title, text, style) => ask({ type: 'messageBox', title, text, style }),
        onInputBox: (prompt, initial, title, mode) => ask({ type: 'inputBox', prompt, initial, title, mode }),
        onFrame: (rgba, width, height) => postMessage({ type: 'frame', rgba, width, height }, [rgba.buffer]),
        folder: kFolder,
        persist: data.persist,
        width: data.width,
        height: data.height,
      };
      // Where the browser cannot keep the folder (no IndexedDB, or it fails), scripts
      // still run, with a folder that lasts for this visit.
      let kept = data.persist;
      try {
        tavrel = await createTavrel(options);
      } catch {
        kept = false;
        tavrel = await createTavrel({ ...options, persist: false });
      }
      postMessage({ type: 'ready', files: listFolder(), standIn: Boolean(tavrel.standIn), kept });
      tavrel.frame();
      break;
    }
    case 'run': {
      const result = await tavrel.run(data.source, data.name);
      postMessage({ type: 'done', result, files: listFolder() });
      break;
    }
    case 'stop':
      tavrel.stop();
      break;
    case 'clear':
      tavrel.clear();
      break;
    case 'answer': {
      const resolve = pending.get(data.id);
      pending.delete(data.id);
      if (resolve) resolve(data.value);
      break;
    }
    case 'files': {
      let reply;
      try {
        reply = { value: await fileOperations[data.op](data) };
      } catch (error) {
        reply = { error: String(error && error.message ? error.message : error) };
      }
      postMessage({ type: 'files', id: data.id, ...reply });
      break;
    }
    default:
      break;
  }
};
