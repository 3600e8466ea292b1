// The playground in a real browser: headless Chromium loads the built folder from a plain
// static server and is driven the way a learner drives the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  serve, launch, siteFolder, openPage, typeScript, editorText, consoleText, runAndWait, pixelAt,
} from './browser.mjs';

let server, chromium;
before(async () => {
  server = await serve(siteFolder());
  chromium = await launch();
});
after(async () => {
  await chromium.close();
  server.close();
});

test('a typed script runs: its console text and its drawing', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '画笔颜色(255)\n画笔尺寸(3)\n前进(100)\n控台输出("画完了")\n');
  assert.equal(await runAndWait(page), 'finished');
  const output = await consoleText(page);
  assert.match(output, /开始运行\n画完了\n 运行完毕\n$/);
  const [width, height] = await page.$eval('#画布', (canvas) => [canvas.width, canvas.height]);
  const background = await pixelAt(page, 5, 5);
  // The turtle starts in the middle facing up: the line goes straight up from there.
  assert.deepEqual(await pixelAt(page, width / 2, height / 2 - 50), [255, 0, 0, 255]);
  assert.deepEqual(await pixelAt(page, width / 2 + 20, height / 2 - 50), background);
  assert.notDeepEqual(background, [255, 0, 0, 255]);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the stop button ends an endless loop and the page keeps working', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '循环(1)\n循环尾()\n');
  await page.click('#按钮运行代码');
  await page.waitForFunction(() => document.body.dataset.running === 'true');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await page.evaluate(() => document.body.dataset.running), 'true');
  await page.click('#按钮终止');
  await page.waitForFunction(() => document.body.dataset.running === 'false', { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.body.dataset.lastEnd), 'stopped');
  // The next run works as usual.
  await typeScript(page, '控台输出("又好了")\n');
  assert.equal(await runAndWait(page), 'finished');
  assert.match(await consoleText(page), /又好了\n 运行完毕\n$/);
  await page.close();
});

test('an input box answered on the page gives its text to the script', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '输入框("你叫什么名字？","","小海龟",名字)\n控台输出(名字)\n');
  await page.click('#按钮运行代码');
  await page.waitForSelector('#输入框[open]');
  assert.equal(await page.$eval('#输入框 .box-text', (p) => p.textContent), '你叫什么名字？');
  assert.equal(await page.$eval('#输入框 .box-input', (input) => input.value), '小海龟');
  await page.$eval('#输入框 .box-input', (input) => { input.value = ''; });
  await page.type('#输入框 .box-input', '小明');
  await page.click('#输入框 button[value="ok"]');
  await page.waitForFunction(() => document.body.dataset.lastEnd);
  assert.match(await consoleText(page), /\n小明\n 运行完毕\n$/);
  await page.close();
});

test('an error marks its line and explains it with the name probably meant', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '前进(10)\n前近(10)\n右转(90)\n');
  assert.equal(await runAndWait(page), 'error');
  assert.equal(await page.$eval('#错误框', (box) => box.hidden), false);
  assert.match(await page.$eval('#错误信息', (e) => e.textContent), /2,行;#7,调用未知函数;前近/);
  assert.notEqual(await page.$eval('#错误解释', (e) => e.textContent.trim()), '');
  assert.equal(await page.$eval('#错误建议', (e) => e.textContent), '你是不是想写 前进？');
  const marked = await page.$$eval('.cm-line.tv-error-line', (lines) => lines.map((line) => line.textContent));
  assert.deepEqual(marked, ['前近(10)']);
  // Editing the text takes the mark away.
  await page.click('.cm-content');
  await page.keyboard.press('End');
  await page.keyboard.sendCharacter('x');
  assert.equal(await page.$$eval('.cm-line.tv-error-line', (lines) => lines.length), 0);
  await page.close();
});

test('a lesson puts its code into the editor and the code runs', async () => {
  const page = await openPage(chromium.browser, server.url);
  await page.click('.tabs button[data-tab="教程"]');
  const lessons = await page.$$eval('#教程列表 button', (buttons) => buttons.map((b) => b.textContent));
  assert.equal(lessons.length, 14);
  await page.click('#教程列表 li:first-child button');
  const frame = await (await page.waitForSelector('#教程页')).contentFrame();
  await frame.waitForSelector('button.put-into-editor');
  const code = await frame.$eval('pre.code', (pre) => pre.textContent);
  await frame.click('button.put-into-editor');
  assert.equal(await page.$eval('.panel[data-panel="代码"]', (panel) => panel.hidden), false);
  assert.equal(await editorText(page), code.replace(/\n$/, ''));
  assert.equal(await runAndWait(page), 'finished');
  await page.close();
});

test('a saved script and a file the script wrote are there after a reload', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '写文本文件("记录.txt","今天画了一朵花")\n');
  assert.equal(await runAndWait(page), 'finished');
  await page.keyboard.press('F2');
  await page.waitForSelector('#输入框[open]');
  await page.$eval('#输入框 .box-input', (input) => { input.value = ''; });
  await page.type('#输入框 .box-input', '我的花');
  await page.click('#输入框 button[value="ok"]');
  await page.waitForFunction(() => document.getElementById('脚本名').textContent === '我的花.txt');
  // Another script saved under that name asks first; "否" keeps the file as it was.
  await page.click('#按钮新建');
  await typeScript(page, '前进(1)\n');
  await page.click('#按钮保存');
  await page.waitForSelector('#输入框[open]');
  await page.$eval('#输入框 .box-input', (input) => { input.value = '我的花'; });
  await page.click('#输入框 button[value="ok"]');
  await page.waitForSelector('#信息框[open]');
  await page.click('#信息框 button[value="6"]');

  await page.reload();
  await page.waitForSelector('body[data-engine="ready"][data-ready="true"]', { timeout: 30000 });
  await page.click('.tabs button[data-tab="我的文件"]');
  const names = await page.$$eval('#文件列表 button[data-name]', (buttons) => buttons.map((b) => b.dataset.name));
  assert.ok(names.includes('我的花.txt'), names.join());
  assert.ok(names.includes('记录.txt'), names.join());
  await page.click('.tabs button[data-tab="代码"]');
  await typeScript(page, '控台输出(读文本文件("记录.txt"))\n');
  assert.equal(await runAndWait(page), 'finished');
  assert.match(await consoleText(page), /\n今天画了一朵花\n 运行完毕\n$/);
  await page.click('.tabs button[data-tab="我的文件"]');
  await page.click('#文件列表 button[data-name="我的花.txt"]');
  assert.equal(await editorText(page), '写文本文件("记录.txt","今天画了一朵花")\n');
  await page.close();
});

test('a share link holds the code and opens with it in the editor', async () => {
  const page = await openPage(chromium.browser, server.url);
  const code = '// 分享给朋友\n画笔颜色(65280)\n前进(50)\n控台输出("你好 & 再见")';
  await typeScript(page, code);
  await page.click('#按钮分享');
  await page.waitForSelector('#信息框[open]');
  await page.click('#信息框 button');
  const link = (await page.$eval('#提示栏', (hint) => hint.textContent)).split('\n')[1];
  assert.ok(link.startsWith(server.url), link);
  assert.ok(!link.includes('?'), 'the code travels after "#" only');
  const other = await chromium.browser.newPage();
  await other.goto(link);
  await other.waitForSelector('body[data-ready="true"]');
  assert.equal(await editorText(other), code);
  await other.close();
  await page.close();
});

test('pinyin initials complete a built-in name, and F1 shows its help', async () => {
  const page = await openPage(chromium.browser, server.url);
  await typeScript(page, '');
  await page.keyboard.type('qj');
  await page.waitForSelector('.cm-tooltip-autocomplete li');
  assert.equal(await page.$eval('.cm-tooltip-autocomplete li', (item) => item.textContent), '前进()');
  await page.keyboard.press('Space');
  await page.keyboard.type('100');
  assert.equal(await editorText(page), '前进()100');
  await page.keyboard.press('Home');
  await page.keyboard.press('F1');
  assert.match(await page.$eval('#提示栏', (hint) => hint.textContent), /^ {2}前进 {4}首拼：QJ {4}所属函数组：/);
  assert.equal(await page.$eval('#提示栏', (hint) => hint.hidden), false);
  await page.close();
});

test('an example that calls another script finds it in the learner\'s folder', async (t) => {
  const page = await openPage(chromium.browser, server.url);
  if (await page.evaluate(() => document.body.dataset.standIn)) {
    await page.close();
    t.skip('the stand-in engine knows no 调用');
    return;
  }
  await page.click('.tabs button[data-tab="例子"]');
  const examples = await page.$$('#例子列表 button');
  const names = await Promise.all(examples.map((button) => button.evaluate((b) => b.textContent)));
  await examples[names.indexOf('分形树')].click();
  await page.click('#例子放进编辑器');
  assert.equal(await page.$eval('#脚本名', (name) => name.textContent), '分形树.txt');
  assert.equal(await runAndWait(page), 'finished');
  await page.close();
});
