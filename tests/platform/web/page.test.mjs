// page.test.mjs -- the browser build in Debian's Chromium, headless with software WebGL 2,
// driven through the DevTools protocol: the page, the title and a stage against the
// desktop's OpenGL pictures, the keys, the full-game trace against the desktop's, and a
// kept run read from the page's storage.
//
// Run by test.sh: QM_BUILD (the native build, for the desktop's pictures and trace) and
// QM_BUILD_WEB (the page) name the build folders; the desktop program needs a display.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const build = path.resolve(root, process.env.QM_BUILD || 'build');
const buildWeb = path.resolve(root, process.env.QM_BUILD_WEB || 'build-web');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-web-'));
const titleFrame = 40;
const stageFrames = 240; // after Enter: the fade, the stage set-up, the dragon at rest

let server, address, browser;

// The desktop game on OpenGL: frame `frame` of `demo` as an RGBA picture, with the keys,
// cards and HUD that the page's own play shows.
function nativeShot(name, demoText, frame) {
  const demo = path.join(tmp, name + '.demo'), shot = path.join(tmp, name + '.png');
  fs.writeFileSync(demo, demoText);
  execFileSync('./quillmoor', ['--window', '--overlays', '--playdemo', demo,
                               '--screenshot', `${frame}:${shot}`],
               { cwd: path.join(build, 'game'), stdio: ['ignore', 'ignore', 'inherit'] });
  return PNG.sync.read(fs.readFileSync(shot));
}

function decode(bytes) {
  return PNG.sync.read(Buffer.from(bytes));
}

// Largest and mean difference of two pictures' colour channels, in 1/255 steps, leaving
// out the pixels for which skip(x, y) holds.
function difference(a, b, skip = () => false) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let largest = 0, sum = 0, n = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const p = i / 4;
    if (skip(p % a.width, Math.floor(p / a.width))) continue;
    for (let c = 0; c < 3; c++, n++) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      if (d > largest) largest = d;
    }
  }
  return { largest, mean: sum / n };
}

// storage: items the page's storage holds before the game starts.
async function openPage(query = '', storage = null) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 640 } });
  if (storage)
    await page.addInitScript(items => {
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, storage);
  const problems = [], warnings = [];
  page.on('console', m => {
    if (m.type() === 'error') problems.push(m.text());
    if (m.type() === 'warning') warnings.push(m.text());
  });
  page.on('pageerror', e => problems.push(e.message));
  const opened = Date.now();
  await page.goto(address + query);
  return { page, problems, warnings, opened };
}

// What the page shows of the canvas now, as the browser scaled it into the page.
async function canvasPicture(page) {
  return decode(await page.locator('#canvas').screenshot());
}

// A 640 x 480 picture scaled bilinearly to the size the page shows it at.
function scaled(img, width, height) {
  const out = new PNG({ width, height });
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const sx = Math.min(Math.max((x + 0.5) * img.width / width - 0.5, 0), img.width - 1);
      const sy = Math.min(Math.max((y + 0.5) * img.height / height - 0.5, 0), img.height - 1);
      const x0 = Math.floor(sx), y0 = Math.floor(sy);
      const x1 = Math.min(x0 + 1, img.width - 1), y1 = Math.min(y0 + 1, img.height - 1);
      const fx = sx - x0, fy = sy - y0;
      for (let c = 0; c < 4; c++) {
        const at = (xx, yy) => img.data[(yy * img.width + xx) * 4 + c];
        const top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
        const bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
        out.data[(y * width + x) * 4 + c] = Math.round(top * (1 - fy) + bottom * fy);
      }
    }
  return out;
}

async function framesShown(page) {
  return page.evaluate(() => (window.Module && Module.framesPresented) || 0);
}

// The page's frames, not the clock, pace the tests: a loaded machine shows them slowly.
async function waitFrames(page, count) {
  await page.waitForFunction(n => window.Module && Module.framesPresented >= n, count,
                             { timeout: 120000, polling: 50 });
}

// A key held down over two of the page's frames.
async function press(page, key) {
  const shown = await framesShown(page);
  await page.keyboard.down(key);
  await waitFrames(page, shown + 2);
  await page.keyboard.up(key);
}

// The full-game demo's play as the game keeps a run, best.demo and best.ghost, each in
// base64 as the page's storage holds them.
function keptRun() {
  const demoPath = path.join(root, 'demos/full-game.demo');
  const trace = path.join(tmp, 'kept.jsonl');
  execFileSync('./quillmoor', ['--headless', '--playdemo', demoPath, '--trace', trace, '--trace-only',
                               'stageNo,dragonPos,headingMatrix,tailAngle,wingAngle,legSwing,bodySway,breathPose'],
               { cwd: path.join(build, 'game') });
  const run = fs.readFileSync(trace, 'utf8').trim().split('\n').map(l => JSON.parse(l)).slice(85);
  const stages = [0, 0, 0];
  for (const f of run) stages[f.stageNo - 1]++;
  const text = `# run from frame 86, ${run.length} frames\n# watched from frame 1\n` +
    stages.map((n, i) => `# stage ${i + 1}: ${n} frames\n`).join('') + fs.readFileSync(demoPath, 'utf8');
  const bytes = Buffer.from(text, 'utf8');
  let hash = 0xcbf29ce484222325n;
  for (const b of bytes) hash = ((hash ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  const ghost = Buffer.alloc(28 + 25 * run.length);
  ghost.write('qmghost1', 0, 'latin1');
  ghost.writeBigUInt64LE(hash, 8);
  stages.forEach((n, i) => ghost.writeUInt32LE(n, 16 + 4 * i));
  run.forEach((f, i) => {
    const at = 28 + 25 * i;
    [...f.dragonPos, f.headingMatrix[0], f.headingMatrix[8]].forEach((v, k) => ghost.writeFloatLE(v, at + 4 * k));
    [f.tailAngle, f.wingAngle * 2, f.legSwing, f.bodySway].forEach((v, k) => ghost.writeInt8(v, at + 20 + k));
    ghost.writeUInt8(f.breathPose * 2, at + 24);
  });
  return { 'quillmoor/best.demo': bytes.toString('base64'), 'quillmoor/best.ghost': ghost.toString('base64') };
}

before(async () => {
  server = spawn('python3', [path.join(root, 'tools/serve-web.py'), buildWeb, '0'],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve, reject) => {
    server.stdout.once('data', d => resolve(String(d).trim()));
    server.once('exit', code => reject(new Error('the server stopped: ' + code)));
  });
  const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
    .toString().trim();
  browser = await chromium.launch({
    executablePath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(tmp, { recursive: true, force: true });
});

test('the page loads without errors and its title frame matches the desktop\'s', async () => {
  const { page, problems, opened } = await openPage(`?screenshot=${titleFrame}`);
  await waitFrames(page, 1);
  const firstFrame = Date.now() - opened;
  await page.waitForFunction(f => { try { return FS.stat('/shot-' + f + '.png').size > 0; }
                                    catch (e) { return false; } }, titleFrame, { timeout: 30000 });
  const bytes = await page.evaluate(f => Array.from(FS.readFile('/shot-' + f + '.png')), titleFrame);
  const native = nativeShot('title', `${titleFrame}\n`, titleFrame);
  // The title's keys end with what Escape does there: in a page it starts the title again.
  // Above them the player's own play offers Options, which a demo replayed does not.
  const escape = (x, y) => x >= 540 && y >= 440 && y < 472;
  const options = (x, y) => x >= 500 && y >= 376 && y < 417;
  const d = difference(decode(bytes), native, (x, y) => escape(x, y) || options(x, y));
  assert.ok(d.largest <= 1, `the title differs by up to ${d.largest}/255 from the desktop's`);
  const word = difference(decode(bytes), native, (x, y) => !escape(x, y));
  assert.ok(word.largest > 100, 'the title\'s keys say "Esc quit" in the page');
  const label = difference(decode(bytes), native, (x, y) => !options(x, y));
  assert.ok(label.largest > 100, 'the title offers no Options in the page');
  assert.ok(firstFrame < 3000, `the first title frame came ${firstFrame} ms after opening the page`);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a click and Enter start stage 1, and Escape twice comes back to the title', async () => {
  const { page, problems } = await openPage();
  await waitFrames(page, 10);
  assert.equal(await page.isVisible('#play'), true, 'the "Click to play" overlay is up');
  await page.click('#stage');
  assert.equal(await page.isVisible('#play'), false, 'a click takes the overlay away');
  await press(page, 'Enter');
  const entered = await framesShown(page);
  await waitFrames(page, entered + stageFrames);
  const stage = await canvasPicture(page);
  const title = scaled(nativeShot('title-rest', '60\n', 60), stage.width, stage.height);
  const stageNative = scaled(nativeShot('stage1', `30\n1 RETURN\n${stageFrames}\n`, 31 + stageFrames),
                             stage.width, stage.height);
  if (process.env.QM_KEEP) {
    fs.writeFileSync('/tmp/webt/stage-page.png', PNG.sync.write(stage));
    fs.writeFileSync('/tmp/webt/stage-native.png', PNG.sync.write(stageNative));
  }
  // The dragon idles at its own pace, so the pictures agree closely, not exactly.
  const atStage = difference(stage, stageNative), fromTitle = difference(stage, title);
  assert.ok(atStage.mean < 4, `the stage differs from the desktop's by ${atStage.mean}/255 on average`);
  assert.ok(fromTitle.mean > 20, 'the stage is not the title');

  await press(page, 'Escape'); // back to the title
  await waitFrames(page, (await framesShown(page)) + 30);
  await press(page, 'Escape'); // on a page this starts the game again at its title
  const restarted = await framesShown(page);
  await waitFrames(page, restarted + 60);
  const back = difference(await canvasPicture(page), title);
  assert.ok(back.mean < 4, `after Escape the canvas differs from the title by ${back.mean}/255`);
  assert.equal(await page.isVisible('#message'), false, 'the page shows no message');
  assert.deepEqual(problems, []);
  await page.close();
});

// The mouse on the canvas: a click on the title's Options label opens them, and one on the
// effects slider's left end sets it to 0, which Escape keeps in the page's storage.
test('the mouse opens Options from the title and sets a slider', async () => {
  const { page, problems } = await openPage();
  await waitFrames(page, 10);
  await page.click('#stage');
  await waitFrames(page, (await framesShown(page)) + 10);
  const b = await page.locator('#canvas').boundingBox();
  const at = (x, y) => [b.x + x * b.width / 640, b.y + y * b.height / 480];
  await page.mouse.click(...at(566, 397));
  await page.waitForFunction(() => Module._WebGameState() === 4, null, { timeout: 30000 });
  await page.mouse.click(...at(345, 140)); // the first row, Effects volume
  await waitFrames(page, (await framesShown(page)) + 5);
  await press(page, 'Escape');
  await page.waitForFunction(() => Module._WebGameState() === 0, null, { timeout: 30000 });
  const kept = await page.evaluate(() => localStorage.getItem('quillmoor/settings'));
  assert.match(kept || '', /^effects 0$/m);
  assert.deepEqual(problems, []);
  await page.close();
});

test('F11 and the page\'s button show the picture full screen, its aspect kept', async () => {
  const { page, problems } = await openPage();
  await waitFrames(page, 10);
  await page.click('#stage');
  const fullscreen = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { element: document.fullscreenElement && document.fullscreenElement.id,
             width: c.clientWidth, height: c.clientHeight, screenW: innerWidth, screenH: innerHeight };
  });
  for (const how of ['F11', 'button']) {
    if (how === 'F11') await press(page, 'F11');
    else await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 30000 });
    // The canvas takes its full-screen size once the page has laid it out again.
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      return c.clientWidth === innerWidth || c.clientHeight === innerHeight;
    }, null, { timeout: 30000 });
    const f = await fullscreen();
    assert.equal(f.element, 'stage', how);
    assert.ok(Math.abs(f.width * 3 - f.height * 4) <= 4, `${how}: ${f.width} x ${f.height} is not 4:3`);
    assert.ok(f.width === f.screenW || f.height === f.screenH, `${how}: the picture fills one side`);
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 30000 });
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test('the full-game demo played in the page gives the desktop\'s trace byte for byte', async () => {
  const reference = path.join(tmp, 'native.jsonl');
  execFileSync('./quillmoor', ['--headless', '--playdemo', path.join(root, 'demos/full-game.demo'),
                               '--trace', reference], { cwd: path.join(build, 'game') });
  const { page, problems } = await openPage('?playdemo=full-game&trace=1');
  const lines = [];
  page.on('console', m => { const t = m.text(); if (t.startsWith('{"frame":')) lines.push(t); });
  await page.waitForFunction(() => document.getElementById('message').hidden === false,
                             null, { timeout: 120000, polling: 200 });
  const expected = fs.readFileSync(reference, 'utf8').split('\n');
  expected.pop();
  assert.equal(lines.length, expected.length, 'one trace line per frame');
  const first = lines.findIndex((l, i) => l !== expected[i]);
  if (first >= 0) {
    const mine = JSON.parse(lines[first]), theirs = JSON.parse(expected[first]);
    const names = Object.keys(theirs).filter(k => JSON.stringify(mine[k]) !== JSON.stringify(theirs[k]));
    assert.fail(`frame ${first + 1} differs first, in ${names.join(', ')}: ` +
                names.slice(0, 2).map(k => `${k} ${JSON.stringify(mine[k])} in the page, ` +
                                           `${JSON.stringify(theirs[k])} on the desktop`).join('; '));
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test('a run kept in the page\'s storage is watched with V; a foreign one is named once', async () => {
  const title = nativeShot('title-kept', '60\n', 60);
  for (const kind of ['kept', 'foreign']) {
    const storage = kind === 'kept' ? keptRun() : { 'quillmoor/best.demo': Buffer.from('30\n').toString('base64') };
    const { page, problems, warnings } = await openPage('', storage);
    await waitFrames(page, 10);
    await page.click('#stage');
    await press(page, 'v');
    const pressed = await framesShown(page);
    await waitFrames(page, pressed + 240);
    const now = await canvasPicture(page);
    const fromTitle = difference(now, scaled(title, now.width, now.height));
    const named = warnings.filter(w => w.includes('quillmoor/best.demo'));
    if (kind === 'kept') {
      assert.ok(fromTitle.mean > 20, 'R did not play the kept run');
      assert.deepEqual(named, [], 'the kept run was not read');
      await press(page, 'Escape');
      const back = await framesShown(page);
      await waitFrames(page, back + 60);
      // The title above its keys: they say how to watch the kept run there.
      const again = await canvasPicture(page);
      const keys = y => y >= again.height * 0.8;
      assert.ok(difference(again, scaled(title, again.width, again.height), (x, y) => keys(y)).mean < 4,
                'Escape did not end the watched run on the title');
    } else {
      assert.ok(fromTitle.mean < 4, 'R did something without a kept run');
      assert.equal(named.length, 1, named.join('\n'));
      assert.ok(named[0].includes('not a run the game kept'), named[0]);
    }
    assert.deepEqual(problems, []);
    await page.close();
  }
});
