// figures.mjs -- the browser build's figures, in Debian's Chromium with software WebGL 2:
// the bytes the page downloads, the first title frame, the full-game timedemo, the same
// demo played at its pace (frames late), and the page's peak memory.
//
//   node tests/platform/web/figures.mjs [build-web]     (after ./play-web.sh or ./test.sh built it)
//   QM_FIGURES=title,timedemo,paced picks the parts; QM_VIEWPORT=1100x640 the window's size;
//   QM_PHONE=portrait or landscape: a touch phone instead (390 x 844, three device pixels
//   to the CSS pixel)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const buildWeb = path.resolve(root, process.argv[2] || 'build-web');

const server = spawn('python3', [path.join(root, 'tools/serve-web.py'), buildWeb, '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise(r => server.stdout.once('data', d => r(String(d).trim())));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
});

// The largest resident size so far of each of the browser's processes, by kind.
function peakMemory() {
  const byKind = {};
  for (const pid of fs.readdirSync('/proc').filter(p => /^\d+$/.test(p))) {
    let cmd, status;
    try {
      cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    } catch (e) { continue; }
    if (!cmd.includes('chromium')) continue;
    const kind = (/--type=([a-z-]+)/.exec(cmd) || [, 'browser'])[1];
    const kb = +(/VmHWM:\s+(\d+)/.exec(status) || [, 0])[1];
    byKind[kind] = Math.max(byKind[kind] || 0, kb / 1024);
  }
  return byKind;
}

async function run(query, until) {
  const context = await browser.newContext({ viewport: { width: viewport[0], height: viewport[1] },
                                             ...(phone ? { deviceScaleFactor: 3, hasTouch: true, isMobile: true } : {}) });
  const page = await context.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; });
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  const opened = Date.now();
  await page.goto(address + query);
  await page.waitForFunction(until, null, { timeout: 600000, polling: 100 });
  const figures = await page.evaluate(() => ({
    firstFrame: Module.firstFrameTime, frames: Module.framesPresented,
    lateFrames: Module.lateFrames, longestGap: Module.longestGap, lateList: Module.lateList,
    wasmMB: HEAP8.length / 1048576,
  }));
  figures.wall = Date.now() - opened;
  figures.servedMB = bytes / 1e6;
  figures.memory = peakMemory();
  figures.lines = lines.filter(l => l.startsWith('timedemo:'));
  await context.close();
  return figures;
}

const ended = () => document.getElementById('message').hidden === false;
const only = process.env.QM_FIGURES || 'title,timedemo,paced';
// The window's size: the canvas is scaled to it, which costs the browser more the larger it is.
const phone = process.env.QM_PHONE;
const viewport = phone === 'portrait' ? [390, 844] : phone === 'landscape' ? [844, 390]
               : (process.env.QM_VIEWPORT || '1100x640').split('x').map(Number);
const title = await run('', () => window.Module && Module.framesPresented >= 120);
console.log(`served: ${title.servedMB.toFixed(2)} MB; first title frame ${title.firstFrame.toFixed(0)} ms after opening`);
if (only.includes('timedemo')) {
  const timedemo = await run('?timedemo=full-game', ended);
  timedemo.lines.forEach(l => console.log(l));
}
if (only.includes('paced')) {
  const paced = await run('?playdemo=full-game' + (process.env.QM_FRAMES ? '&frames=' + process.env.QM_FRAMES : ''), ended);
  console.log(`paced full-game demo: ${paced.frames} frames in ${(paced.wall / 1000).toFixed(1)} s, ` +
              `${paced.lateFrames} a half frame or more late, longest gap ${paced.longestGap.toFixed(1)} ms`);
  console.log(`late frames [frame, ms]: ${JSON.stringify(paced.lateList)}`);
  console.log(`peak memory (MB): ${JSON.stringify(paced.memory)}; wasm memory ${paced.wasmMB.toFixed(0)} MB`);
}
await browser.close();
server.kill();
