// Takes the page's pictures for the README and docs/ with headless Chromium:
//   TAVREL_WEB_DIR=build/web node web/page/screenshots.mjs docs/
import path from 'node:path';
import { serve, launch, siteFolder, openPage, typeScript, runAndWait } from './tests/browser.mjs';

const out = path.resolve(process.argv[2] || 'docs');
const firstScript = '画笔颜色(255)\ni = 0\n循环(i < 100)\n前进(i * 3)\n右转(121)\ni = i + 1\n循环尾()\n';
const server = await serve(siteFolder());
const chromium = await launch();
try {
  let page = await openPage(chromium.browser, server.url);
  await typeScript(page, firstScript);
  await runAndWait(page);
  await page.screenshot({ path: path.join(out, 'web-first-script.png') });

  await typeScript(page, '画笔颜色(255)\n前进(100)\n右转(90)\n前近(100)\n');
  await runAndWait(page);
  await page.screenshot({ path: path.join(out, 'web-error.png') });
  await page.close();

  page = await openPage(chromium.browser, server.url);
  await page.click('.tabs button[data-tab="教程"]');
  await page.click('#教程列表 li:nth-child(5) button');
  const frame = await (await page.waitForSelector('#教程页')).contentFrame();
  await frame.waitForSelector('button.put-into-editor');
  await frame.click('button.put-into-editor');
  await runAndWait(page);
  await page.click('.tabs button[data-tab="教程"]');
  await page.screenshot({ path: path.join(out, 'web-lesson.png') });
  await page.close();

  page = await openPage(chromium.browser, server.url, { width: 1024, height: 768 });
  await typeScript(page, firstScript);
  await runAndWait(page);
  await page.screenshot({ path: path.join(out, 'web-tablet.png') });
  await page.close();
} finally {
  await chromium.close();
  server.close();
}
