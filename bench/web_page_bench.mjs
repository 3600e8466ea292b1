// Speed of Tavrel in the browser: headless Chromium loads the built page from a local
// static server.
//   first visit         from navigation until the editor and its data are usable, and
//                       until the engine is ready too (a fresh browser context each
//                       time, so nothing is cached); target 1.5 s
//   W1, spiral          the W1 counting loop and the 10,000-segment spiral run on the
//                       page, against the native tavrel-run; each time beyond start-up
//                       (an empty script's time taken off); target at most 2 x
// Prints the best of five of each.
//   cmake --build build --target tavrel_web tavrel-run
//   node bench/web_page_bench.mjs [build]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launch, typeScript } from '../web/page/tests/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build'));
const site = path.resolve(process.env.TAVREL_WEB_DIR || path.join(build, 'web-site'));
const runner = path.join(build, 'bin/tavrel-run');
const kRounds = 5;
const scripts = {
  W1: fs.readFileSync(path.join(root, 'bench/engine/w1.txt'), 'utf8'),
  spiral: fs.readFileSync(path.join(root, 'bench/turtle_spiral.txt'), 'utf8'),
};
const best = (times) => Math.min(...times);

// Two moments of a first visit: the editor and its data usable (typing works), and the
// engine ready (a run starts at once; before, F5 waits for it).
async function firstVisit(browser, url) {
  const usable = [], engine = [];
  for (let i = 0; i < kRounds; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    usable.push(await page.evaluate(() => performance.now()));
    await page.waitForSelector('body[data-engine="ready"]', { timeout: 60000 });
    engine.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  return { usable: best(usable), engine: best(engine) };
}

// The time of one run on the page, from the click to the end of the run.
async function pageRun(page, text) {
  await typeScript(page, text);
  return page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (document.body.dataset.lastEnd && document.body.dataset.running === 'false') {
        observer.disconnect();
        resolve(performance.now() - start);
      }
    });
    observer.observe(document.body, { attributes: true });
    document.getElementById('按钮运行代码').click();
  }));
}

function nativeRun(text, work) {
  const file = path.join(work, 'script.txt');
  fs.writeFileSync(file, text);
  const start = process.hrtime.bigint();
  execFileSync(runner, ['--canvas', '800x600', file], { cwd: work, stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const server = await serve(site);
const chromium = await launch();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrel-web-bench-'));
try {
  const visit = await firstVisit(chromium.browser, server.url);
  console.log(`first visit: page usable ${visit.usable.toFixed(0)} ms, engine ready ${visit.engine.toFixed(0)} ms (target 1500 ms)`);
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(server.url);
  await page.waitForSelector('body[data-engine="ready"][data-ready="true"]', { timeout: 60000 });
  const rounds = async (run, text) => {
    const times = [];
    for (let i = 0; i < kRounds; i++) times.push(await run(text));
    return best(times);
  };
  const pageStart = await rounds((text) => pageRun(page, text), '');
  const nativeStart = await rounds((text) => nativeRun(text, work), '');
  console.log(`start-up of a run: page ${pageStart.toFixed(1)} ms, tavrel-run ${nativeStart.toFixed(1)} ms`);
  for (const [name, text] of Object.entries(scripts)) {
    const inPage = (await rounds((t) => pageRun(page, t), text)) - pageStart;
    const native = (await rounds((t) => nativeRun(t, work), text)) - nativeStart;
    console.log(`${name}: page ${inPage.toFixed(0)} ms, tavrel-run ${native.toFixed(0)} ms, ratio ${(inPage / native).toFixed(2)} (target 2)`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
  await chromium.close();
  server.close();
}
