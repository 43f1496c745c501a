// offline.test.mjs -- the page as a site: kept by its service worker for play without a
// network, replaced whole by a new build, served from its zip by a plain static host with
// or without its gzip copies, and what it says when its files do not come or are broken.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { buildWeb, centre, fingers, landscape, launch, moreFrames, open, phone, portrait,
         root, serve, waitFrames, waitState } from './harness.mjs';

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-offline-'));
let server, browser;
const servers = [];

before(async () => {
  server = await serve(buildWeb);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  servers.forEach(s => s.stop());
  fs.rmSync(tmp, { recursive: true, force: true });
});

const buildId = (page) => page.evaluate(() => BUILD.id);
const kept = (page) => page.evaluate(async () => {
  await Promise.race([navigator.serviceWorker.ready, new Promise((_, no) =>
    setTimeout(() => no(new Error('no service worker is active after 20 s')), 20000))]);
  const names = await caches.keys();
  const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
  return { names, files };
});

// The site's own folder, as the zip holds it.
function zipped() {
  const dist = path.join(root, 'dist');
  const zips = fs.readdirSync(dist).filter(f => /^quillmoor-[\d.]+-web\.zip$/.test(f))
    .map(f => path.join(dist, f)).sort((a, b) => fs.statSync(b).mtimeMs - fs.statSync(a).mtimeMs);
  assert.ok(zips.length, 'no dist/quillmoor-VERSION-web.zip');
  const into = fs.mkdtempSync(path.join(tmp, 'zip-'));
  execFileSync('cmake', ['-E', 'tar', 'xf', zips[0]], { cwd: into });
  const [folder] = fs.readdirSync(into);
  assert.equal(folder, path.basename(zips[0], '.zip'), 'the zip holds one folder of its name');
  return path.join(into, folder);
}

test('after one visit the page plays with the network gone', async () => {
  const context = await phone(browser, landscape);
  const { page, problems } = await open(context, server.address);
  await waitFrames(page, 10);
  const id = await buildId(page);
  const k = await kept(page);
  assert.deepEqual(k.names, ['quillmoor-' + id], 'one cache, named by the build');
  assert.equal(k.files, 9, 'the page, its script, wasm, content, music, manifest and icons');

  await context.setOffline(true);
  await page.reload();
  await waitFrames(page, 20);
  await page.locator('#no').tap();
  await page.touchscreen.tap(landscape.width / 2, 100);
  await waitState(page, 1);
  await moreFrames(page, 90);
  const touch = await fingers(page);
  const stick = await centre(page, '#stick');
  await touch([{ ...stick, id: 1 }]);
  await touch([{ x: stick.x, y: stick.y - 50, id: 1 }]);
  await moreFrames(page, 30);
  await touch([]);
  assert.equal(await page.isVisible('#message'), false, 'the page shows no message');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a new build replaces the kept one whole, never mixed with it', async () => {
  const site = path.join(tmp, 'site');
  fs.cpSync(path.join(buildWeb, path.basename(zipped())), site, { recursive: true });
  const host = await serve(site, true);
  servers.push(host);
  const context = await browser.newContext();
  const { page, problems } = await open(context, host.address);
  await waitFrames(page, 10);
  const old = await buildId(page);
  await kept(page);

  // The next build on the server: another id in its page and worker, the page's new hash.
  const fresh = crypto.createHash('sha256').update(old).digest('hex').slice(0, 16);
  const sha = (f) => crypto.createHash('sha256').update(fs.readFileSync(f)).digest('hex');
  const index = path.join(site, 'index.html'), worker = path.join(site, 'sw.js');
  const oldSha = sha(index);
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replaceAll(old, fresh));
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replaceAll(old, fresh)
    .replace(oldSha, sha(index)));

  await page.reload();
  await page.waitForSelector('#update', { state: 'visible', timeout: 20000 });
  assert.equal(await buildId(page), old, 'the open page is still the old build, whole');
  await waitFrames(page, 10);
  await Promise.all([page.waitForEvent('load'), page.click('#renew')]);
  await waitFrames(page, 10);
  assert.equal(await buildId(page), fresh, 'the new build after the reload');
  await page.waitForFunction(f => caches.keys().then(k => k.length === 1 && k[0] === 'quillmoor-' + f),
                             fresh, { timeout: 10000 });
  assert.deepEqual(problems, []);
  await context.close();
});

test('a file that does not come is said on the page within 10 s, naming it', async () => {
  for (const { file, how, answer } of [
    { file: 'quillmoor.data', how: 'a 404', answer: r => r.fulfill({ status: 404, body: 'no' }) },
    { file: 'quillmoor.wasm', how: 'no network', answer: r => r.abort('internetdisconnected') },
    { file: 'quillmoor.js', how: 'a web page instead', answer: r => r.fulfill({
        status: 200, contentType: 'text/html', body: '<!doctype html><p>Not found</p>' }) },
  ]) {
    const page = await browser.newPage();
    await page.route(`**/${file}*`, answer);
    await page.goto(server.address);
    await page.waitForSelector('#message', { state: 'visible', timeout: 10000 });
    const text = await page.locator('#message').innerText();
    assert.match(text, new RegExp(file.replace('.', '\\.')), `${how}: ${text}`);
    assert.match(text, /reload/i, `${how}: what to try`);
    assert.equal(await page.isVisible('#loading'), false, `${how}: "Loading…" stays`);
    await page.close();
  }
});

test('a broken content package lists its problems in a panel that fits the phone\'s screen', async () => {
  // Every mesh of the package made rubbish; the rest as built.
  const script = fs.readFileSync(path.join(buildWeb, 'quillmoor.js'), 'utf8');
  const files = JSON.parse(/loadPackage\((\{"files":.*?\})\)/.exec(script)[1]).files;
  const data = fs.readFileSync(path.join(buildWeb, 'quillmoor.data'));
  const meshes = files.filter(f => f.filename.startsWith('/XFile/'));
  for (const f of meshes) data.fill('rubbish ', f.start, f.end);
  const context = await phone(browser, portrait);
  const page = await context.newPage();
  // As a host that unpacks the gzip copy on the way would send it.
  await page.route('**/quillmoor.data*', r => r.fulfill({ status: 200, body: data,
                                                          contentType: 'application/octet-stream' }));
  await page.goto(server.address);
  await page.waitForSelector('#message', { state: 'visible', timeout: 30000 });
  const panel = await page.evaluate(() => {
    const p = document.querySelector('#message .panel'), r = p.getBoundingClientRect();
    const before = p.scrollTop;
    p.scrollTop = 1e6;
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, screen: [innerWidth, innerHeight],
             scrolls: p.scrollTop > before, text: p.innerText };
  });
  assert.ok(panel.top >= 0 && panel.left >= 0 && panel.right <= panel.screen[0] &&
            panel.bottom <= panel.screen[1], `the panel ${JSON.stringify(panel)} is off the screen`);
  assert.ok(panel.scrolls, 'the long list scrolls');
  for (const f of meshes)
    assert.ok(panel.text.includes(f.filename.slice(1)), `${f.filename} is not listed`);
  assert.match(panel.text, /quillmoor\.data/);
  assert.match(panel.text, /reload the page/);
  assert.doesNotMatch(panel.text, /game folder/);
  await context.close();
});

test('the zip is a site a plain static host serves, with its gzip copies or without them', async () => {
  const site = zipped();
  assert.match(fs.readFileSync(path.join(site, 'README.txt'), 'utf8'), /index\.html/);
  // The manifest's icons are there, each of the size it says (a PNG's IHDR holds it).
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  assert.ok(manifest.icons.some(i => i.sizes === '512x512') && manifest.icons.some(i => i.sizes === '192x192'));
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(site, icon.src));
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
  for (const copies of [true, false]) {
    if (!copies)
      for (const f of fs.readdirSync(site).filter(f => f.endsWith('.gz'))) fs.rmSync(path.join(site, f));
    const host = await serve(site, true);
    servers.push(host);
    const context = await browser.newContext();
    const page = await context.newPage();
    const fetched = [], problems = [];
    let bytes = 0;
    page.on('requestfinished', async r => {
      fetched.push(path.basename(new URL(r.url()).pathname));
      bytes += (await r.sizes()).responseBodySize;
    });
    page.on('pageerror', e => problems.push(e.message));
    await page.goto(host.address);
    await waitFrames(page, 30);
    const want = copies ? 'quillmoor.data.gz' : 'quillmoor.data';
    assert.ok(fetched.includes(want), `${want} was not fetched: ${fetched}`);
    if (copies) {
      assert.ok(!fetched.includes('quillmoor.data'), 'the package came twice');
      assert.ok(bytes < 6e6, `the page downloads ${bytes} bytes`);
    }
    assert.deepEqual(problems, []);
    await context.close();
    host.stop();
  }
});
