// touch.test.mjs -- the page on a touch phone, upright and on its side: the picture as
// large as the screen, the start-up question and the title answered by taps, and the
// touch controls pressing the game's own keys (its recording and its trace tell).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { build, buildWeb, centre, fingers, framesShown, landscape, launch, moreFrames, open,
         phone, portrait, serve, waitFrames, waitState } from './harness.mjs';

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-touch-'));
let server, browser;

before(async () => {
  server = await serve(buildWeb);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  fs.rmSync(tmp, { recursive: true, force: true });
});

const layout = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas'), el = document.documentElement;
  return {
    canvas: [c.width, c.height], shown: [c.clientWidth, c.clientHeight],
    screen: [innerWidth, innerHeight], scroll: [el.scrollWidth, el.scrollHeight],
    keysPanel: getComputedStyle(document.querySelector('aside')).display !== 'none',
    ask: getComputedStyle(document.getElementById('ask')).display !== 'none',
    touchAction: getComputedStyle(document.getElementById('stage')).touchAction,
    userSelect: getComputedStyle(document.body).userSelect,
    viewport: document.querySelector('meta[name=viewport]').content,
  };
});

for (const { name, viewport, answer } of [
  { name: 'upright', viewport: portrait, answer: '#yes' },
  { name: 'on its side', viewport: landscape, answer: '#no' },
]) {
  test(`a phone ${name}: the picture fills the screen, taps answer the question and start the game`, async () => {
    const context = await phone(browser, viewport);
    const { page, problems } = await open(context, server.address);
    await waitFrames(page, 20);
    const l = await layout(page);
    assert.deepEqual(l.canvas, [640, 480], 'the canvas keeps the picture\'s own size');
    assert.ok(Math.abs(l.shown[0] * 3 - l.shown[1] * 4) <= 4, `${l.shown} is not 4:3`);
    if (name === 'upright') assert.ok(l.shown[0] >= 0.9 * l.screen[0], `${l.shown[0]} of ${l.screen[0]} wide`);
    else assert.equal(l.shown[1], l.screen[1], 'the picture is as tall as the screen');
    assert.ok(l.scroll[0] <= l.screen[0] && l.scroll[1] <= l.screen[1], `the page scrolls: ${l.scroll}`);
    assert.equal(l.keysPanel, false, 'the keys panel is hidden');
    assert.equal(l.ask, true, 'the "?" button is there');
    assert.equal(l.touchAction, 'none');
    assert.equal(l.userSelect, 'none');
    assert.match(l.viewport, /user-scalable=no/);

    assert.equal(await page.isVisible('#play'), true, 'the start-up question is asked');
    await page.locator(answer).tap();
    assert.equal(await page.isVisible('#play'), false, 'a tap answers it');
    if (answer === '#yes')
      await page.waitForFunction(() => document.fullscreenElement === document.documentElement,
                                 null, { timeout: 5000 });
    await page.touchscreen.tap(viewport.width / 2, 100); // on the title: Enter
    await waitState(page, 1);

    // "?" shows the keys and the goal, and the stage waits under them.
    await page.locator('#ask').tap();
    await waitState(page, 3);
    assert.equal(await page.isVisible('#help'), true);
    assert.match(await page.locator('#help').innerText(), /Goal/);
    await page.locator('#close').tap();
    assert.equal(await page.isVisible('#help'), false);
    await page.locator('#goon').tap();
    await waitState(page, 1);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// The keys of a recording, run by run: [frames, 'KEY KEY'].
function demoRuns(lines) {
  return lines.filter(l => /^\d/.test(l)).map(l => {
    const [n, ...keys] = l.split(' ');
    return [+n, keys.sort().join(' ')];
  });
}

function withoutSound(line) {
  const frame = JSON.parse(line);
  delete frame.sounds;
  return JSON.stringify(frame);
}

test('touch plays: the stick walks, jump and fire with it, the camera turns, the pause button ' +
     'pauses; the recording replays to the same game', async () => {
  const context = await phone(browser, portrait);
  const { page, problems, lines } = await open(context, server.address + '?record=1');
  await waitFrames(page, 20);
  await page.locator('#no').tap();
  await page.touchscreen.tap(portrait.width / 2, 100);
  await waitState(page, 1);
  await moreFrames(page, 120); // the stage fades in

  const touch = await fingers(page);
  const stick = await centre(page, '#stick'), jump = await centre(page, '#jump');
  const fire = await centre(page, '#fire');
  const pushed = { x: stick.x, y: stick.y - 50, id: 1 };
  await touch([{ ...stick, id: 1 }]);
  await touch([pushed]);
  await moreFrames(page, 40);
  await touch([pushed, { ...jump, id: 2 }]); // two fingers: walking and jumping
  await moreFrames(page, 30);
  await touch([pushed]);
  await touch([pushed, { ...fire, id: 3 }]);
  await moreFrames(page, 30);
  await touch([pushed]);
  await touch([]);
  await moreFrames(page, 5);
  // Past half its radius on a diagonal, the stick holds both arrows.
  await touch([{ ...stick, id: 4 }]);
  await touch([{ x: stick.x + 40, y: stick.y - 40, id: 4 }]);
  await moreFrames(page, 20);
  await touch([]);
  // A drag on the picture's right half turns the camera.
  const look = { x: portrait.width * 0.75, y: 120 };
  await touch([{ ...look, id: 5 }]);
  await touch([{ x: look.x + 40, y: look.y, id: 5 }]);
  await moreFrames(page, 30);
  await touch([]);
  await moreFrames(page, 5);

  await page.locator('#pause').tap();
  await waitState(page, 3);
  await moreFrames(page, 10); // the pause screen is drawn, no game frame runs
  await page.locator('#goon').tap();
  await waitState(page, 1);
  await page.locator('#pause').tap();
  await waitState(page, 3);
  await page.locator('#totitle').tap();
  await waitState(page, 0);
  await moreFrames(page, 5);
  await page.keyboard.press('Escape'); // a recorded run ends on the title's Escape
  await page.waitForFunction(() => !document.getElementById('message').hidden, null,
                             { timeout: 30000 });

  const demo = lines.filter(l => l.startsWith('demo: ')).map(l => l.slice(6));
  const trace = lines.filter(l => l.startsWith('{"frame":'));
  const runs = demoRuns(demo);
  // The controls' keys, in the order they were touched, each held for a while.
  let at = 0;
  for (const [keys, least] of [['RETURN', 1], ['UP', 30], ['UP X', 20], ['UP Z', 20],
                               ['RIGHT UP', 10], ['D', 20], ['ESCAPE', 1], ['ESCAPE', 1]]) {
    const found = runs.findIndex((r, i) => i >= at && r[1] === keys && r[0] >= least);
    assert.ok(found >= 0, `no run of ${least}+ frames with ${keys} after run ${at}: ${JSON.stringify(runs)}`);
    at = found + 1;
  }
  // The game moved as those keys move it.
  const frames = trace.map(l => JSON.parse(l));
  const changed = (name) => frames.some(f => JSON.stringify(f[name]) !== JSON.stringify(frames[0][name]));
  for (const name of ['dragonPos', 'viewYaw'])
    assert.ok(changed(name), `${name} never changed`);
  for (const name of ['jumping', 'breathing'])
    assert.ok(frames.some(f => f[name]), `${name} was never set`);

  // Replayed on the desktop, the recording plays the same game, frame by frame. The sound
  // calls are left out: whether a sound is still playing is the device's answer, and the
  // page had a real one.
  fs.writeFileSync(path.join(tmp, 'touch.demo'), demo.join('\n') + '\n');
  const replay = path.join(tmp, 'replay.jsonl');
  execFileSync('./quillmoor', ['--headless', '--playdemo', path.join(tmp, 'touch.demo'),
                               '--trace', replay], { cwd: path.join(build, 'game') });
  const expected = fs.readFileSync(replay, 'utf8').split('\n').slice(0, -1);
  assert.equal(trace.length, expected.length, 'one traced frame per recorded frame');
  const first = trace.findIndex((l, i) => withoutSound(l) !== withoutSound(expected[i]));
  assert.equal(first, -1, `frame ${first + 1} differs from the replay`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('keys or a controller fade the touch controls, and a touch brings them back', async () => {
  const context = await phone(browser, landscape);
  // A controller the page can be handed: one pad whose buttons follow window.padButton.
  await context.addInitScript(() => {
    window.padButton = false;
    const pad = () => ({ id: 'test pad', index: 0, connected: true, mapping: '', axes: [0, 0, 0, 0],
                         buttons: Array.from({ length: 17 }, (_, i) =>
                           ({ pressed: i === 3 && window.padButton, value: 0 })) });
    navigator.getGamepads = () => [pad()];
  });
  const { page, problems } = await open(context, server.address);
  await waitFrames(page, 20);
  await page.locator('#no').tap();
  const opacity = () => page.evaluate(() => getComputedStyle(document.getElementById('touch')).opacity);
  for (const [how, use] of [
    ['keys', () => page.keyboard.press('Shift')],
    ['a controller', () => page.evaluate(() => {
      window.dispatchEvent(new Event('gamepadconnected'));
      window.padButton = true;
    })],
  ]) {
    await use();
    await page.waitForFunction(() => getComputedStyle(document.getElementById('touch')).opacity === '0',
                               null, { timeout: 5000 });
    await page.evaluate(() => { window.padButton = false; });
    await page.touchscreen.tap(landscape.width / 2, 40);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('touch')).opacity === '1',
                               null, { timeout: 5000 });
    assert.equal(await opacity(), '1', how);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

// A tap at a point of the 640 x 480 picture, wherever the page shows it.
async function tapPicture(page, x, y) {
  const b = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(b.x + x * b.width / 640, b.y + y * b.height / 480);
}

test('taps drive the game\'s menus: the title\'s Options label opens Options, a tap on a row ' +
     'of the pause menu chooses it, the page\'s pause buttons step aside for Options', async () => {
  // On its side: black bars beside the picture, which the finger's place must allow for.
  const context = await phone(browser, landscape);
  const { page, problems } = await open(context, server.address);
  await waitFrames(page, 20);
  await page.locator('#no').tap();
  await moreFrames(page, 10);
  // The label sits above the right end of the title's keys; a tap there is no Enter.
  await tapPicture(page, 566, 397);
  await waitState(page, 4);
  await moreFrames(page, 20);
  assert.equal(await page.evaluate(() => Module._WebGameState()), 4, 'the tap also started the game');
  await page.keyboard.press('Escape');
  await waitState(page, 0);

  // The pause menu's rows, 25 pixels each, from y 107: Go on, Options, Keys, Back to the title.
  await page.touchscreen.tap(landscape.width / 2, 100); // on the title: Enter
  await waitState(page, 1);
  await page.locator('#pause').tap();
  await waitState(page, 3);
  await tapPicture(page, 320, 144);
  await waitState(page, 7);
  // The controls follow the game at the page's next animation frame.
  await page.locator('#goon').waitFor({ state: 'hidden', timeout: 5000 }); // not over Options
  await page.keyboard.press('Escape');
  await waitState(page, 3);
  await page.locator('#goon').waitFor({ state: 'visible', timeout: 5000 });
  await tapPicture(page, 320, 119);
  await waitState(page, 1);
  assert.deepEqual(problems, []);
  await context.close();
});
