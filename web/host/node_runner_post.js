// Starts the runner with node's hooks (library.js): the console to standard output,
// message boxes to standard error, input boxes from standard input and waits as timers.
// The runner ends its thread itself (exit in main), with the run's exit code.
//
// The run happens on a worker thread: 1000 nested 调用 need more stack than node gives its
// main thread, and a worker's stack size can be chosen.
const { Worker, isMainThread, workerData } = require('worker_threads');
if (isMainThread) {
  const worker = new Worker(new URL(import.meta.url), {
    workerData: { arguments: process.argv.slice(2) },
    resourceLimits: { stackSizeMb: 256 },
  });
  worker.on('exit', (code) => { process.exitCode = code; });
  worker.on('error', (error) => {
    console.error('tavrel-run:', error);
    process.exitCode = 2;
  });
} else {
  const fs = require('fs');
  let pendingInput = Buffer.alloc(0);
  let inputEnded = false;
  // One line of standard input, without its line end; null at the end of the input.
  const readLine = () => {
    for (;;) {
      const newline = pendingInput.indexOf(10);
      if (newline >= 0) {
        let line = pendingInput.subarray(0, newline);
        pendingInput = pendingInput.subarray(newline + 1);
        if (line.length && line[line.length - 1] === 13) line = line.subarray(0, line.length - 1);
        return line.toString('utf8');
      }
      if (inputEnded) {
        if (!pendingInput.length) return null;
        const line = pendingInput.toString('utf8');
        pendingInput = Buffer.alloc(0);
        return line;
      }
      const chunk = Buffer.alloc(65536);
      let count = 0;
      try {
        count = fs.readSync(0, chunk, 0, chunk.length, null);
      } catch (error) {
        if (error.code === 'EAGAIN') continue;
        count = 0;
      }
      if (count === 0) inputEnded = true;
      pendingInput = Buffer.concat([pendingInput, chunk.subarray(0, count)]);
    }
  };
  Module({
    arguments: workerData.arguments,
    tavrelHost: {
      console: (text) => fs.writeSync(1, text),
      messageBox: (title, text, style) => {
        fs.writeSync(2, `${title}: ${text}\n`);
        return undefined;  // the box's default button
      },
      inputBox: () => readLine(),
      delay: (milliseconds) => milliseconds > 0 ? new Promise((wake) => setTimeout(wake, milliseconds)) : 0,
      yield: () => 0,
    },
  });
}
