import fs from 'node:fs';
import { buildWeb, launch, serve } from './harness.mjs';
const server = await serve(buildWeb); const browser = await launch();
function cpu() {
  const byKind = {};
  for (const pid of fs.readdirSync('/proc').filter(p => /^\d+$/.test(p))) {
    let cmd, stat;
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch (e) { continue; }
    if (!cmd.includes('chromium')) continue;
    const kind = (/--type=([a-z-]+)/.exec(cmd) || [, 'browser'])[1];
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    byKind[kind] = (byKind[kind] || 0) + (+f[11] + +f[12]) * 10; // ms
  }
  return byKind;
}
for (const [name, opts] of [['desk 1100x640', { viewport: { width: 1100, height: 640 } }],
                            ['phone landscape @3', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
                            ['phone portrait @3', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }]]) {
  const ctx = await browser.newContext(opts);
  const page = await ctx.newPage();
  await page.goto(server.address + '?playdemo=full-game&frames=1600');
  await page.waitForFunction(() => window.Module && Module.framesPresented >= 100, null, { timeout: 60000 });
  const a = cpu(), f0 = await page.evaluate(() => Module.framesPresented);
  await page.waitForFunction(() => document.getElementById('message').hidden === false, null, { timeout: 600000 });
  const b = cpu(), f1 = await page.evaluate(() => Module.framesPresented);
  const r = await page.evaluate(() => ({ late: Module.lateFrames, gap: Module.longestGap }));
  const per = {}; for (const k in b) per[k] = ((b[k] - (a[k] || 0)) / (f1 - f0)).toFixed(2);
  console.log(name, 'frames', f1 - f0, 'late', r.late, 'longest', r.gap.toFixed(1), 'cpu ms/frame', JSON.stringify(per));
  await ctx.close();
}
await browser.close(); server.stop();
