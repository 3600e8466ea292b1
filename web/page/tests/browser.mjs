// What the browser tests share: a static server for the built folder and a headless
// Chromium driven by puppeteer-core.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.htm': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.mjs': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.png': 'image/png', '.wasm': 'application/wasm',
};

// Plain static hosting, as any web server gives it: no special headers.
export async function serve(folder) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    let file = path.join(folder, decodeURIComponent(url.pathname));
    if (!file.startsWith(folder)) file = folder;
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.TAVREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function siteFolder() {
  const folder = process.env.TAVREL_WEB_DIR;
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    throw new Error('TAVREL_WEB_DIR must name the built page folder (cmake --build build --target tavrel_web)');
  }
  return path.resolve(folder);
}

// The page, loaded and with its engine started.
export async function openPage(browser, url, { width = 1366, height = 768 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForSelector('body[data-engine="ready"][data-ready="true"][data-folder="ready"]', { timeout: 30000 });
  page.problems = problems;
  return page;
}

// Replaces the editor's text as typing it would: the text arrives through the editor's
// own input handling, then any completion list is closed.
export async function typeScript(page, text) {
  await page.click('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.sendCharacter(text);
  await page.keyboard.press('Escape');
}

export const editorText = (page) => page.$$eval('.cm-line', (lines) => lines.map((line) => line.textContent).join('\n'));
export const consoleText = (page) => page.$eval('#控台输出', (box) => box.textContent);

// Runs with the button and waits until the run is over; returns how it ended.
export async function runAndWait(page) {
  await page.click('#按钮运行代码');
  await page.waitForFunction(() => document.body.dataset.running === 'false' && document.body.dataset.lastEnd, { timeout: 30000 });
  return page.evaluate(() => document.body.dataset.lastEnd);
}

export const pixelAt = (page, x, y) => page.$eval('#画布', (canvas, px, py) => Array.from(canvas.getContext('2d').getImageData(px, py, 1, 1).data), x, y);
