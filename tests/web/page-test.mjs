// The page in a real browser: its first frame matches the desktop game's headless picture, an
// opening kept survives a reload of the page, and the save file goes out as a download and
// comes back as an upload through the page's controls.
//
//     node tests/web/page-test.mjs SITE-FOLDER DESKTOP-CASEROLL WORK-FOLDER [SCREENSHOT-FOLDER]
//
// SCREENSHOT-FOLDER, when given, receives the pictures of the page (web-*.png).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {firstFrame, launch, saved, serve, tap, until, viewport} from './site.mjs';

const [site, desktop, work, shots] = process.argv.slice(2).map((a) => a && path.resolve(a));
if (!work) {
  console.error('usage: node tests/web/page-test.mjs SITE-FOLDER DESKTOP-CASEROLL WORK-FOLDER [SCREENSHOT-FOLDER]');
  process.exit(2);
}
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});

// Where the game's buttons are on its reference canvas.
const openFirstCase = [896, 304];
const keep = [330, 1526];
const inventory = [672, 1740];

// How far the page's first frame may be from the desktop's: the same scene through another
// rasteriser (WebGL's filtering, text anti-aliasing) differs by a little on edges only.
const meanTolerance = 3; // mean difference of a channel, of 255
const farTolerance = 0.01; // share of pixels off by more than a quarter of the range

function desktopPicture() {
  const file = path.join(work, 'desktop-first-frame.png');
  execFileSync(desktop, ['--headless', '--window', `${viewport.width}x${viewport.height}`,
    '--data-dir', path.join(work, 'desktop-data'), '--screenshot', file],
  {env: {...process.env, SDL_AUDIODRIVER: 'dummy'}, stdio: ['ignore', 'ignore', 'inherit']});
  return fs.readFileSync(file);
}

// Compares two PNGs of one size in the page: the mean channel difference and the share of
// pixels that differ by more than 64 in some channel.
async function difference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) return {size: `${x.width}x${x.height} vs ${y.width}x${y.height}`};
    let sum = 0;
    let far = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(x.data[i + c] - y.data[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 64) ++far;
    }
    const count = x.width * x.height;
    return {mean: sum / (count * 3), far: far / count};
  }, [a.toString('base64'), b.toString('base64')]);
}

async function shot(page, name) {
  if (shots) await page.locator('#canvas').screenshot({path: path.join(shots, `web-${name}.png`)});
}

const server = await serve(site);
const browser = await launch();
try {
  const context = await browser.newContext({viewport, hasTouch: true, acceptDownloads: true});
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));

  // The first frame.
  const reference = desktopPicture();
  const shown = firstFrame(page);
  await page.goto(server.url);
  await shown;
  await page.waitForTimeout(1000); // the desktop's picture is of the first second's end
  const first = await page.locator('#canvas').screenshot({path: path.join(work, 'page-first-frame.png')});
  const d = await difference(page, first, reference);
  console.log(`first frame: mean difference ${d.mean?.toFixed(2)}, ${(100 * d.far).toFixed(2)} % of pixels far off`);
  assert.equal(d.size, undefined, `the page's canvas is not the desktop picture's size: ${d.size}`);
  assert.ok(d.mean <= meanTolerance && d.far <= farTolerance,
    'the first frame differs from the desktop picture (' + path.join(work, 'page-first-frame.png') + ')');
  await shot(page, 'cases');

  // OPEN, the drop, KEEP.
  const before = await saved(page);
  assert.equal(before.key0, 3, 'a fresh page starts with the keys the content gives');
  const sound = () => page.evaluate(() => Module.SDL2.audioContext.state);
  assert.equal(await sound(), 'suspended', 'the browser holds sound until the first tap');
  await tap(page, ...openFirstCase);
  await until('sound', 5, async () => ((await sound()) === 'running' ? true : undefined));
  await until('opening', 5, async () => ((await saved(page)).key0 === 2 ? true : undefined));
  await page.waitForTimeout(1500);
  await shot(page, 'roll');
  const dropped = await until('drop', 20, async () => (await saved(page)).CasesAll === 1 || undefined);
  assert.ok(dropped);
  await page.waitForTimeout(1000); // the drop panel comes after the roll stops
  await shot(page, 'drop');
  await tap(page, ...keep, true); // a finger, as on a phone
  const kept = await until('kept drop', 5, async () => {
    const s = await saved(page);
    return s.inv_count === 1 ? s.InvId0 : undefined;
  });
  // At once, as a player might: only what the store copied after the commit can be there.
  await until('copy of the saves', 5, async () => (await page.evaluate(() => Module.savesPending())) ? undefined : true);

  const reloaded = firstFrame(page);
  await page.reload();
  await reloaded;
  const after = await saved(page);
  assert.equal(after.key0, 2, 'the key spent on the opening is still spent after the reload');
  assert.equal(after.inv_count, 1);
  assert.equal(after.InvId0, kept, 'the kept weapon is in the inventory after the reload');
  await tap(page, ...inventory);
  await page.waitForTimeout(500);
  await shot(page, 'inventory');

  // The save file out through the page's control, then back in.
  await page.click('#saves summary');
  const download = page.waitForEvent('download');
  await page.click('#export');
  const file = path.join(work, 'caseroll-save.json');
  await (await download).saveAs(file);
  const exported = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.equal(exported.format, 'caseroll save');
  assert.equal(exported.settings.InvId0, kept);

  // A refused file changes nothing and says why, as text.
  const refusedFile = path.join(work, 'refused.json');
  fs.writeFileSync(refusedFile, JSON.stringify({...exported, settings: {...exported.settings, key0: 'many'}}));
  await page.setInputFiles('#import-file', refusedFile);
  await until('refusal', 5, async () => ((await page.textContent('#status')).startsWith('Import refused') || undefined));
  assert.equal((await saved(page)).key0, 2);

  // An accepted one replaces the state and starts the page again on it.
  const changedFile = path.join(work, 'changed.json');
  fs.writeFileSync(changedFile, JSON.stringify({...exported, settings: {...exported.settings, key0: 1}}));
  const restarted = firstFrame(page);
  await page.setInputFiles('#import-file', changedFile);
  await restarted;
  const imported = await saved(page);
  assert.equal(imported.key0, 1);
  assert.equal(imported.InvId0, kept);

  // A wide window: the phone's shape in the middle, as large as the height allows.
  await page.setViewportSize({width: 1280, height: 720});
  await page.waitForTimeout(500);
  const box = await page.locator('#canvas').boundingBox();
  assert.ok(Math.abs(box.height - 720) < 1 && Math.abs(box.width - 405) < 1, `the canvas is ${box.width}x${box.height}`);
  assert.ok(Math.abs(box.x - (1280 - box.width) / 2) < 1, 'the canvas is in the middle');
  if (shots) await page.screenshot({path: path.join(shots, 'web-wide-window.png')});

  // The keyboard: Escape is the back key, which asks whether to quit.
  const calm = await page.locator('#canvas').screenshot();
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  const asked = await difference(page, await page.locator('#canvas').screenshot(), calm);
  await shot(page, 'back-key');
  console.log(`Escape: mean difference ${asked.mean.toFixed(1)}`);
  assert.ok(asked.mean > 10, 'Escape changed nothing on screen');
  // QUIT ends the game; the page says so.
  await tap(page, 330, 968);
  await until('end', 5, async () => ((await page.textContent('#status')).includes('has ended') || undefined));
  console.log('page test: passed');
} finally {
  await browser.close();
  server.close();
}
