// The page in headless Chromium for the browser test and the page benchmark: the site served
// from a small static server of its own on loopback, Debian's chromium driven by playwright-core
// (installed into build-web/npm by scripts/web).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {createRequire} from 'node:module';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const {chromium} = createRequire(path.join(root, 'build-web/npm/'))('playwright-core');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml',
};

// Serves the files of `site` (nothing outside it); resolves to {url, close}.
export async function serve(site) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
    fs.readFile(file, (error, body) => {
      if (error || !file.startsWith(site + path.sep)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'content-type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(body);
    });
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// The phone's shape at one CSS pixel a pixel: the canvas fills the window.
export const viewport = {width: 540, height: 960};

export async function launch() {
  // Chromium draws WebGL headless only through SwiftShader, which it no longer picks by itself.
  return chromium.launch({executablePath: '/usr/bin/chromium', args: ['--enable-unsafe-swiftshader']});
}

// Resolves when the page's game has shown its first frame (its start line).
export function firstFrame(page) {
  return page.waitForEvent('console', {predicate: (m) => /^caseroll .*: data /.test(m.text()), timeout: 30000});
}

// Clicks at a point of the game's 1080 x 1920 reference canvas; with `touch`, taps a finger
// there instead (the page's context must have touch).
export async function tap(page, x, y, touch = false) {
  const box = await page.locator('#canvas').boundingBox();
  const at = [box.x + (x * box.width) / 1080, box.y + (y * box.height) / 1920];
  await (touch ? page.touchscreen.tap(...at) : page.mouse.click(...at));
}

// The game's state as its own export writes it (the settings of the save file).
export async function saved(page) {
  return page.evaluate(() => {
    const file = '/tmp/caseroll-probe.json';
    const error = Module.ccall('caseroll_export_save', 'string', ['string'], [file]);
    if (error) throw new Error('export: ' + error);
    const text = FS.readFile(file, {encoding: 'utf8'});
    FS.unlink(file);
    return JSON.parse(text).settings;
  });
}

// Polls `probe` until it returns something other than undefined, or fails after `seconds`.
export async function until(what, seconds, probe) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`no ${what} after ${seconds} s`);
    await new Promise((later) => setTimeout(later, 100));
  }
}
