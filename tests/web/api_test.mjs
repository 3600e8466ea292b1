// The module's JavaScript API under node: dialogs answered by the page's promises, a
// stop that ends an endless loop and a long wait at once, and an error explained.
// usage: node api_test.mjs BUILD_WEB_DIR
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const { createTavrel } = await import(pathToFileURL(path.resolve(process.argv[2], 'tavrel.mjs')).href);
const asked = [];
let lastFrame = null;
const tavrel = await createTavrel({
  width: 40, height: 30,
  onInputBox: async (prompt, initial, title, mode) => {
    asked.push(['input', prompt, initial, title, mode]);
    await new Promise((wake) => setTimeout(wake, 20));
    return '四十二';
  },
  onMessageBox: async (title, text, style) => {
    asked.push(['message', title, text, style]);
    return 6;
  },
  onFrame: (rgba, width, height) => { lastFrame = { rgba, width, height }; },
});

// Dialogs wait for the page's answers; the drawing reaches the page.
let result = await tavrel.run('输入框("几?","标题","初",x,2)\n控台输出(x)\n控台输出(信息框("好吗",4,"问"))\n' +
                              '画笔颜色(255)\n画笔尺寸(3)\n置角度(90)\n前进(10)\n', '问.txt');
assert.equal(result.end, 'finished');
assert.equal(result.exitCode, 0);
assert.equal(result.console, '问.txt 开始运行\n四十二\n6\n问.txt 运行完毕\n');
assert.deepEqual(asked, [['input', '几?', '初', '标题', 2], ['message', '问', '好吗', 4]]);
assert.equal(lastFrame.width, 40);
// The line runs right from the centre (20, 15) in red.
const at = (x, y) => Array.from(lastFrame.rgba.subarray((y * 40 + x) * 4, (y * 40 + x) * 4 + 4));
assert.deepEqual(at(25, 15), [255, 0, 0, 255]);

// A stop ends an endless loop and a long wait within 0.3 s.
for (const script of ['循环(1)\n循环尾()\n', '延迟(60000)\n']) {
  const running = tavrel.run(script, '');
  await new Promise((wake) => setTimeout(wake, 300));
  const stoppedAt = performance.now();
  tavrel.stop();
  result = await running;
  assert.equal(result.end, 'stopped', script);
  assert.ok(performance.now() - stoppedAt < 300, `${script} ended ${performance.now() - stoppedAt} ms after the stop`);
}

// A second run while one is in progress does not start.
const first = tavrel.run('延迟(200)\n', '');
assert.equal((await tavrel.run('控台输出(1)\n', '')).end, 'busy');
await first;

// An error: where it is, what it means and the name probably meant.
result = await tavrel.run('a = 1\n前近(3)\n', '错.txt');
assert.equal(result.exitCode, 1);
assert.equal(result.error.line, 2);
assert.equal(result.error.markLine, 2);
assert.equal(result.error.text, '#7,调用未知函数;前近');
assert.equal(result.error.message, ';2,行;#7,调用未知函数;前近');
assert.equal(result.error.suggestion, '你是不是想写 前进？');
assert.ok(result.error.explanation.includes('前近'));
console.log('api_test: all passed');
