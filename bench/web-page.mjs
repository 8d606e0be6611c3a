// The page in headless Chromium: the first load's size compressed, the time from the request
// to the game's first frame, and the frame rate while a case rolls. Figures in README.md.
//
//     node bench/web-page.mjs [SITE-FOLDER]   (default build-web/site; scripts/web build first)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {firstFrame, launch, serve, tap, viewport} from '../tests/web/site.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = 5;

let total = 0;
for (const name of fs.readdirSync(site).sort()) {
  const bytes = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(bytes, {level: 9}).length;
  total += packed;
  console.log(`${name}: ${(bytes.length / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzip -9`);
}
console.log(`first load: ${(total / 1e6).toFixed(2)} MB gzip -9`);

const server = await serve(site);
const browser = await launch();
try {
  const first = [];
  const rates = [];
  for (let i = 0; i < runs; ++i) {
    const page = await (await browser.newContext({viewport})).newPage();
    const shown = firstFrame(page);
    const start = Date.now();
    await page.goto(server.url);
    await shown;
    first.push(Date.now() - start);
    await page.waitForTimeout(500);
    await tap(page, 896, 304); // OPEN on the first case
    await page.waitForTimeout(500);
    // The game's loop runs on the page's animation frames: their rate is its frame rate.
    rates.push(await page.evaluate(() => new Promise((done) => {
      let frames = 0;
      const start = performance.now();
      const count = (now) => {
        ++frames;
        if (now - start < 3000) requestAnimationFrame(count);
        else done(frames / ((now - start) / 1000));
      };
      requestAnimationFrame(count);
    })));
    await page.context().close();
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log(`first frame: median ${median(first)} ms of ${runs} loads (${first.join(', ')})`);
  console.log(`rolling: median ${median(rates).toFixed(1)} frames a second (${rates.map((r) => r.toFixed(1)).join(', ')})`);
} finally {
  await browser.close();
  server.close();
}
