// harness.mjs -- what the page's tests share: the build folders, a server for a folder,
// Debian's Chromium with software WebGL 2, phones, touches and waits on the page's frames.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const build = path.resolve(root, process.env.QM_BUILD || 'build');
export const buildWeb = path.resolve(root, process.env.QM_BUILD_WEB || 'build-web');

// Serves `dir` on a free port of this machine; `plain`: Python's own static server, which
// knows nothing of the page (no compression, no types of its own), as a simple host is.
// Resolves to { address, stop }.
export function serve(dir, plain = false) {
  const args = plain ? ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0']
                     : [path.join(root, 'tools/serve-web.py'), dir, '0'];
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', d => {
      out += d;
      const m = plain ? /port (\d+)/.exec(out) : /^(http\S+)/.exec(out);
      if (m) resolve({ address: plain ? `http://127.0.0.1:${m[1]}/` : m[1], stop: () => server.kill() });
    });
    server.once('exit', code => reject(new Error('the server stopped: ' + code)));
  });
}

export function launch() {
  const executablePath = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  return chromium.launch({
    executablePath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
  });
}

// A touch phone, upright or on its side, three device pixels to the CSS pixel.
export const portrait = { width: 390, height: 844 };
export const landscape = { width: 844, height: 390 };
export function phone(browser, viewport) {
  return browser.newContext({ viewport, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
}

// A page that notes its console errors and uncaught exceptions in `problems`, and keeps
// every console line in `lines`.
export async function open(context, address) {
  const page = await context.newPage();
  const problems = [], lines = [];
  page.on('console', m => { lines.push(m.text()); if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', e => problems.push(e.message));
  await page.goto(address);
  return { page, problems, lines };
}

export function framesShown(page) {
  return page.evaluate(() => (window.Module && Module.framesPresented) || 0);
}

export async function waitFrames(page, count) {
  await page.waitForFunction(n => window.Module && Module.framesPresented >= n, count,
                             { timeout: 30000, polling: 16 });
}

// `count` more frames from now.
export async function moreFrames(page, count) {
  await waitFrames(page, (await framesShown(page)) + count);
}

// The game's state as the touch controls follow it: 1 in a stage, 2 paused.
export async function waitState(page, state) {
  await page.waitForFunction(s => window.Module && Module._WebGameState &&
                                  Module._WebGameState() === s, state, { timeout: 30000, polling: 16 });
}

// Fingers through the DevTools protocol: `points` are the fingers on the screen after the
// event ({x, y, id}); one that was there before and is missing has been lifted.
export async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  let last = [];
  return async (points) => {
    const lifted = last.filter(p => !points.some(q => q.id === p.id));
    if (lifted.length) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: lifted });
    if (points.length) {
      const type = points.some(p => !last.some(q => q.id === p.id)) ? 'touchStart' : 'touchMove';
      await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    }
    last = points;
  };
}

export async function centre(page, selector) {
  const b = await page.locator(selector).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}
