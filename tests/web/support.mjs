// What the page's tests share: the page served from 127.0.0.1, Debian's
// chromium driven by Playwright (no browser download), the desktop build
// beside it, and reading pictures.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const webDir = path.resolve(process.env.DROSKELM_WEB_DIR || path.join(repo, 'build-web/web'));
export const desktop = path.resolve(process.env.DROSKELM_DESKTOP || path.join(repo, 'build/droskelm'));
export const dataDir = path.join(repo, 'data');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// A static server of the built page on 127.0.0.1 and a free port.
export async function servePage(dir = webDir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    const target = url.pathname.endsWith('/') ? path.join(file, 'index.html') : file;
    fs.readFile(target, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(target)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

function chromiumOnPath() {
  const found = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
  if (!found) throw new Error('no chromium on PATH: run scripts/install-deps --web');
  return found;
}

// Debian's chromium, headless, in a fresh profile (`options`: Playwright's,
// such as a phone's viewport and touch). Playwright adds
// --no-sandbox when running as root.
export async function launchBrowser(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'droskelm-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1024, height: 900 },
    ...options,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page served and a browser (launchBrowser's `options`) for the tests
// of one file: started before them, closed after them, and the temporary
// folders they made removed. The object's `server` (its `url`) and `browser`
// (its `context`) are there once the tests run.
export function pageAndBrowser(options) {
  const on = {};
  before(async () => {
    on.server = await servePage();
    on.browser = await launchBrowser(options);
  });
  after(async () => {
    await on.browser?.close();
    await on.server?.close();
    removeTempDirs();
  });
  return on;
}

// Opens the page (query: e.g. "?seed=7") and waits until the game runs;
// `init` runs in the page before its own scripts.
export async function openPage(context, url, query = '', init = null) {
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url + query);
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 60000 });
  return page;
}

export async function waitForScreen(page, screen, timeout = 60000) {
  await page.waitForFunction((s) => document.body.dataset.screen === s, screen, { timeout });
}

// Waits for the end of the run; its exit code and final world checksum.
export async function waitForRunEnd(page, timeout = 120000) {
  await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, null, { timeout });
  return page.evaluate(() => ({ code: Number(document.body.dataset.exitCode), checksum: document.body.dataset.checksum }));
}

// Ends a game in play whose pointer is free (Esc goes to the game) through
// its credits: the run's end, as waitForRunEnd gives it.
export async function endFromPlay(page) {
  await page.keyboard.press('Escape');
  await waitForScreen(page, 'credits');
  await page.keyboard.press('x');
  return waitForRunEnd(page);
}

export async function frames(page) {
  return page.evaluate(() => Number(document.body.dataset.frames || 0));
}

// Waits until `n` more frames have been shown.
export async function waitFrames(page, n) {
  const start = await frames(page);
  await page.waitForFunction((f) => Number(document.body.dataset.frames || 0) >= f, start + n, { timeout: 60000 });
}

// The canvas's 320 x 200 RGBA bytes.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  return Uint8Array.from(data);
}

// The RGB of a canvas pixel.
export function rgbAt(pixels, x, y) {
  const i = (y * 320 + x) * 4;
  return [pixels[i], pixels[i + 1], pixels[i + 2]];
}

// How many bytes of two pictures differ.
export function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) n += a[i] !== b[i] ? 1 : 0;
  return n;
}

// An 8-bit indexed PNG, as the desktop's frame dumps write them, as RGBA.
export function decodeIndexedPng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8;
  let width = 0, height = 0, palette = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${file}: not an 8-bit indexed PNG`);
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const indices = new Uint8Array(width * height);
  const prev = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0, b = prev[x], c = x > 0 ? prev[x - 1] : 0;
      let p = row[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = p & 255;
    }
    indices.set(out, y * width);
    prev.set(out);
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < indices.length; ++i) {
    rgba.set([palette[indices[i] * 3], palette[indices[i] * 3 + 1], palette[indices[i] * 3 + 2], 255], i * 4);
  }
  return { width, height, rgba };
}

// A phone held sideways: its screen, touch and nothing else.
export const phone = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

// Fingers on the page's touch screen, through the browser's own touch input
// (so the page gets touch and pointer events as from a screen). Each finger
// has a number; every event carries all the fingers down.
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down_ = new Map();
  }
  static async on(page) { return new Fingers(await page.context().newCDPSession(page)); }
  send(type) {
    return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: [...this.down_.values()] });
  }
  async down(id, x, y) {
    this.down_.set(id, { id, x, y });
    await this.send('touchStart');
  }
  // Moves finger `id` to x, y in `steps` even steps.
  async move(id, x, y, steps = 1) {
    const from = this.down_.get(id);
    for (let i = 1; i <= steps; ++i) {
      this.down_.set(id, { id, x: from.x + (x - from.x) * i / steps, y: from.y + (y - from.y) * i / steps });
      await this.send('touchMove');
    }
  }
  async up(id) {
    this.down_.delete(id);
    await this.send('touchEnd');
  }
  async tap(x, y, id = 9) {
    await this.down(id, x, y);
    await this.up(id);
  }
  // The centre of the element `selector`.
  static async centre(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  }
}

// A desktop replay of `demo` with its trace: one object a picture.
export function traceOfDemo(demo, cwd) {
  const r = runDesktop(['--headless', '--data', 'data', '--playdemo', demo, '--trace', 'trace.jsonl'], cwd);
  if (r.code !== 0) throw new Error(`the desktop's replay of ${demo} failed: ${r.stderr}`);
  return fs.readFileSync(path.join(cwd, 'trace.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

// Saves the demo of the recorded run that ended as `end` ({code, checksum})
// through `save` (the click or the tap on "Save the demo"), checks that it
// holds the run's final state, and returns the desktop's trace of its play.
export async function playOfSavedDemo(page, end, save) {
  const [download] = await Promise.all([page.waitForEvent('download'), save()]);
  const work = workWithData();
  const demo = path.join(work, 'saved.demo');
  await download.saveAs(demo);
  if (demoFinalChecksum(demo) !== end.checksum) throw new Error('the saved demo does not end as the run did');
  return traceOfDemo('saved.demo', work).filter((t) => t.Screen === 'play');
}

// A tour of `frames` frames of the shipped maze recorded on the desktop
// (tests/demos/shipped-cut.script, seed 2): its file and final checksum.
export function recordTour(frames) {
  const work = workWithData();
  const demo = path.join(work, 'tour.demo');
  const script = path.join(repo, 'tests/demos/shipped-cut.script');
  const r = runDesktop(['--headless', '--data', 'data', '--seed', '2', '--max-frames', String(frames), '--script',
                        script, '--record', demo], work);
  if (r.code !== 0) throw new Error(`the desktop's recording failed: ${r.stderr}`);
  return { demo, recorded: demoFinalChecksum(demo) };
}

// Drops the file `file` on the page under the name `name`, as a player
// would, and waits for the end of the run it starts.
export async function dropAndRun(page, file, name) {
  await page.evaluate(([b, n]) => {
    delete document.body.dataset.exitCode;  // the end of the run before
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], n));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [Array.from(fs.readFileSync(file)), name]);
  return waitForRunEnd(page);
}

// The first picture of a trace of play at which each action shows: the
// player moved at all, walked ahead alone (more than 0.3 of a cell, not
// sideways), stood more than 0.3 to the right of the start, turned, cast
// (a fireball less) and showed the map; -1 for none.
export function firstOfEachAction(trace) {
  const start = trace[0];
  const a = Number(start.PlayerAngle);
  const dx = (t) => Number(t.PlayerX) - Number(start.PlayerX);
  const dy = (t) => Number(t.PlayerY) - Number(start.PlayerY);
  const ahead = (t) => dx(t) * Math.cos(a) + dy(t) * Math.sin(a);
  const right = (t) => -dx(t) * Math.sin(a) + dy(t) * Math.cos(a);
  const index = (want) => trace.findIndex(want);
  return {
    moved: index((t) => t.PlayerX !== start.PlayerX || t.PlayerY !== start.PlayerY),
    walked: index((t) => ahead(t) > 0.3 && Math.abs(right(t)) < 1e-6),
    strafed: index((t) => right(t) > 0.3),
    turned: index((t) => t.PlayerAngle !== start.PlayerAngle),
    cast: index((t) => t.Ammo < start.Ammo),
    map: index((t) => t.MapVisible),
  };
}

// The desktop build; its standard error and exit code.
export function runDesktop(args, cwd) {
  const r = spawnSync(desktop, args, { cwd, encoding: 'utf8', env: { ...process.env, DISPLAY: '' }, timeout: 600000 });
  return { code: r.status, stderr: r.stderr, stdout: r.stdout };
}

// The final world checksum a demo file holds (bytes 20..27, little-endian).
export function demoFinalChecksum(file) {
  return fs.readFileSync(file).readBigUInt64LE(20).toString(16).padStart(16, '0');
}

// A fresh folder in the temporary folder; removeTempDirs() removes every one
// made, and a test file calls it when its tests are done.
const tempDirs = [];
export function tempDir(prefix = 'droskelm-web-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.push(dir);
  return dir;
}

// A work folder with the shipped data as data/, as the desktop's bad-input
// cases use it.
export function workWithData() {
  const work = tempDir();
  fs.cpSync(dataDir, path.join(work, 'data'), { recursive: true });
  return work;
}

export function removeTempDirs() {
  for (const dir of tempDirs.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

export { execFileSync };
