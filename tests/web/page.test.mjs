// The page in a real browser: Debian's chromium, headless, against the page
// served from 127.0.0.1, beside the desktop build of the same sources.
// Run by scripts/web-check (or `npm test` here, once both are built).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';

import {
  canvasPixels, decodeIndexedPng, demoFinalChecksum, differing, dropAndRun, frames, openPage, pageAndBrowser,
  recordTour, repo, rgbAt, runDesktop, waitForRunEnd, waitForScreen, waitFrames, workWithData,
} from './support.mjs';

const on = pageAndBrowser();

// Where the picture has the colour `rgb`.
function maskOf(pixels, rgb) {
  const mask = new Uint8Array(320 * 200);
  for (let i = 0; i < mask.length; ++i) {
    mask[i] = pixels[i * 4] === rgb[0] && pixels[i * 4 + 1] === rgb[1] && pixels[i * 4 + 2] === rgb[2] ? 1 : 0;
  }
  return mask;
}

// The desktop's first picture, from the headless harness's frame dump.
let desktopTitle = null;
function desktopTitlePicture() {
  if (desktopTitle) return desktopTitle;
  const work = workWithData();
  const r = runDesktop(['--headless', '--data', 'data', '--dump-frames', 'frames', '--max-frames', '1', '--seed', '1'], work);
  assert.equal(r.code, 0, r.stderr);
  desktopTitle = decodeIndexedPng(path.join(work, 'frames', 'frame-000001.png'));
  return desktopTitle;
}

// Opens the page (with `query`) and leaves the title screen: the game is in play.
async function openInPlay(query) {
  const page = await openPage(on.browser.context, on.server.url, query);
  await waitForScreen(page, 'title');
  await page.keyboard.press('x');
  await waitForScreen(page, 'play');
  return page;
}

// Ends a game with the pointer captured: the first Esc only frees the
// pointer (`meanwhile` runs then), the next one ends the game, a key ends the
// credits. The run's end.
async function endThroughTheCredits(page, meanwhile = async () => {}) {
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.pointerLockElement === null);
  await meanwhile();
  await page.waitForTimeout(300);  // past the moment in which an Esc counts as the one that freed the pointer
  await page.keyboard.press('Escape');
  await waitForScreen(page, 'credits');
  await page.keyboard.press('x');
  return waitForRunEnd(page);
}

describe('the picture', () => {
  it('shows the title picture exactly as the headless harness draws it', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?seed=1');
    await waitForScreen(page, 'title');
    const shown = await canvasPixels(page);
    const want = desktopTitlePicture();
    assert.equal(want.width, 320);
    assert.equal(want.height, 200);
    assert.equal(differing(shown, want.rgba), 0, 'pixels that differ from the desktop title picture');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('scales the canvas to 4:3 with sharp pixels, as large as the page allows', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { w: r.width, h: r.height, rendering: getComputedStyle(c).imageRendering, cw: c.width, ch: c.height,
               page: document.documentElement.clientWidth, touch: !document.getElementById('touch').hidden };
    });
    assert.equal(box.touch, false, 'touch controls on a screen without touch');
    assert.equal(box.cw, 320);
    assert.equal(box.ch, 200);
    assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `shown at ${box.w} x ${box.h}`);
    assert.ok(box.w > 640, `the picture is only ${box.w} wide on a page ${box.page} wide`);
    assert.ok(['pixelated', 'crisp-edges'].includes(box.rendering), box.rendering);
    await page.close();
  });
});

describe('runs one after the other', () => {
  it('ends the game going on before the next starts, however fast the clicks come', async () => {
    const page = await openInPlay('?seed=8');
    await page.evaluate(() => {
      for (let i = 0; i < 3; ++i) document.getElementById('play').click();
      return window.droskelmPage.started();
    });
    await waitForScreen(page, 'title');
    await page.keyboard.press('x');
    await waitForScreen(page, 'play');
    await waitFrames(page, 10);
    assert.deepEqual(page.errors, []);
    assert.equal(await page.evaluate(() => document.getElementById('message').hidden), true);
    await page.close();
  });
});

describe('screenshots', () => {
  it('saves the picture at 1600 x 1200 on F9 and on the button, each pixel 5 x 6', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?seed=1');
    await waitForScreen(page, 'title');
    for (const how of ['F9', 'button']) {
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        how === 'F9' ? page.keyboard.press('F9') : page.click('#screenshot'),
      ]);
      assert.match(download.suggestedFilename(), /^droskelm-\d{8}-\d{6}\.png$/, how);
      const bytes = Array.from(fs.readFileSync(await download.path()));
      // Decoded by the browser and held against the canvas, pixel by pixel.
      const saved = await page.evaluate(async (b) => {
        const bitmap = await createImageBitmap(new Blob([new Uint8Array(b)], { type: 'image/png' }));
        const c = document.createElement('canvas');
        c.width = bitmap.width;
        c.height = bitmap.height;
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const big = g.getImageData(0, 0, c.width, c.height).data;
        const screen = document.getElementById('screen');
        const small = screen.getContext('2d').getImageData(0, 0, 320, 200).data;
        let wrong = 0;
        for (let y = 0; y < c.height; ++y) {
          for (let x = 0; x < c.width; ++x) {
            const i = (y * c.width + x) * 4, j = (Math.floor(y / 6) * 320 + Math.floor(x / 5)) * 4;
            if (big[i] !== small[j] || big[i + 1] !== small[j + 1] || big[i + 2] !== small[j + 2]) ++wrong;
          }
        }
        return { w: bitmap.width, h: bitmap.height, wrong };
      }, bytes);
      assert.equal(saved.w, 1600, how);
      assert.equal(saved.h, 1200, how);
      assert.equal(saved.wrong, 0, `${how}: pixels that are not the picture's`);
    }
    // F9 never reached the game: the title still waits for its key.
    assert.equal(await page.evaluate(() => document.body.dataset.screen), 'title');
    await page.close();
  });
});

describe('a game with the keyboard and the mouse', () => {
  it('plays from the title through the map to the credits, the game taking its keys', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?seed=4');
    await waitForScreen(page, 'title');
    // Every key the game takes has its default action prevented (Tab would
    // move the focus, Space scroll, Backspace go back).
    await page.evaluate(() => {
      window.defaults = [];
      window.addEventListener('keydown', (e) => window.defaults.push([e.code, e.defaultPrevented]));
    });
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'play');

    // A click on the picture captures the pointer.
    await page.click('#screen');
    await page.waitForFunction(() => document.pointerLockElement === document.getElementById('screen'));
    const focusBefore = await page.evaluate(() => document.activeElement?.id ?? '');

    // The overhead map: its marker at the centre, its walls turning with the
    // mouse and moving with the keys and the buttons, still while nothing moves.
    await page.keyboard.press('Tab');
    await waitFrames(page, 5);
    const marker = rgbAt(await canvasPixels(page), 160, 100);
    const still1 = await canvasPixels(page);
    for (const [x, y] of [[160, 98], [160, 102], [158, 100], [162, 100], [159, 99], [161, 99]]) {
      assert.deepEqual(rgbAt(still1, x, y), marker, `the map's arrow at ${x},${y}`);
    }
    await waitFrames(page, 5);
    const still2 = await canvasPixels(page);
    assert.equal(differing(maskOf(still1, marker), maskOf(still2, marker)), 0, 'the map moved while nothing moved');

    const before = await canvasPixels(page);
    await page.mouse.move(700, 300);
    await page.mouse.move(900, 300);
    await waitFrames(page, 5);
    const turned = await canvasPixels(page);
    assert.ok(differing(before, turned) > 2000, 'the mouse did not turn the view');

    await page.keyboard.down('w');
    await waitFrames(page, 20);
    await page.keyboard.up('w');
    const walked = await canvasPixels(page);
    assert.ok(differing(turned, walked) > 500, 'W did not walk');

    await page.mouse.down({ button: 'left' });
    await waitFrames(page, 20);
    await page.mouse.up({ button: 'left' });
    const pushed = await canvasPixels(page);
    assert.ok(differing(walked, pushed) > 500, 'the left button did not walk');

    await page.keyboard.press('Space');
    await page.keyboard.press('Backspace');
    await waitFrames(page, 3);
    const focusAfter = await page.evaluate(() => document.activeElement?.id ?? '');
    assert.equal(focusAfter, focusBefore, 'Tab moved the focus');
    const prevented = await page.evaluate(() => window.defaults);
    for (const code of ['Enter', 'Tab', 'KeyW', 'Space', 'Backspace']) {
      const seen = prevented.filter(([c]) => c === code);
      assert.ok(seen.length > 0, `${code} was not seen`);
      assert.ok(seen.every(([, p]) => p), `${code} kept its default action`);
    }

    const end = await endThroughTheCredits(page, async () => {
      await waitFrames(page, 10);
      assert.equal(await page.evaluate(() => document.body.dataset.screen), 'play', 'the first Esc reached the game');
    });
    assert.equal(end.code, 0);
    assert.equal(await page.evaluate(() => document.body.dataset.screen), 'shutdown');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('keeps the pace of 30 passes a second that the window keeps', async () => {
    const page = await openInPlay('?seed=6');
    // Frames counted over two seconds of the page's own clock; the bounds are
    // wide, for a loaded machine, but far from the pace without a governor.
    const rate = await page.evaluate(async () => {
      const count = () => Number(document.body.dataset.frames);
      const f0 = count(), t0 = performance.now();
      await new Promise((r) => setTimeout(r, 2000));
      return (count() - f0) / ((performance.now() - t0) / 1000);
    });
    assert.ok(rate > 15 && rate < 40, `${rate.toFixed(1)} passes a second`);
    await page.close();
  });

  it('in fullscreen with the keyboard lock gives Esc to the game even with the pointer captured', async () => {
    const page = await openInPlay('?seed=3');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'game');
    await page.click('#screen');
    await page.waitForFunction(() => document.pointerLockElement !== null);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'credits');
    await page.keyboard.press('x');
    assert.equal((await waitForRunEnd(page)).code, 0);
    // Back in text mode the pointer is free again.
    assert.equal(await page.evaluate(() => document.pointerLockElement), null);
    await page.close();
  });
});

describe('demos', () => {
  it('replays a demo recorded on the desktop to the same final state, at its pace and timed', async () => {
    const { demo, recorded } = recordTour(240);
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    const paced = await dropAndRun(page, demo, 'tour.demo');
    assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '');
    assert.equal(paced.code, 0);
    assert.equal(paced.checksum, recorded);
    assert.equal(await frames(page), 240);

    await page.click('#time-demo');
    const timed = await waitForRunEnd(page);
    assert.equal(timed.code, 0);
    assert.equal(timed.checksum, recorded);
    const line = await page.evaluate(() => document.getElementById('timing').textContent);
    // The desktop's two lines: the pictures, then the passes of the frame loop;
    // then the browser's turns, which the passes leave out.
    assert.match(line, /^timedemo: frames=240 seconds=[0-9.]+ .*\ntimedemo: passes=\d+ median_ms=[0-9.]+ .*\ntimedemo: yields=\d+ median_ms=[0-9.]+ worst_ms=[0-9.]+ total_ms=[0-9.]+$/);
    console.log(`# in the page: ${line}`);
    await page.close();
  });

  it('replays a demo whatever its file is called, also the name of the page\'s own data folder', async () => {
    const { demo, recorded } = recordTour(60);
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    for (const name of ['data', 'recorded.demo', 'Textures']) {
      const end = await dropAndRun(page, demo, name);
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '', name);
      assert.equal(end.code, 0, name);
      assert.equal(end.checksum, recorded, name);
    }
    await page.close();
  });

  it('records a game whose demo the desktop replays to the same final state', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    await page.click('#record');
    await waitForScreen(page, 'title');
    await page.keyboard.press('x');
    await waitForScreen(page, 'play');
    await page.click('#screen');
    await page.waitForFunction(() => document.pointerLockElement !== null);
    await page.keyboard.down('w');
    await page.mouse.move(600, 400);
    await waitFrames(page, 15);
    await page.keyboard.up('w');
    await page.mouse.move(450, 400);
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    await waitFrames(page, 10);
    const end = await endThroughTheCredits(page);
    assert.equal(end.code, 0);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-demo')]);
    assert.match(download.suggestedFilename(), /^droskelm-\d{8}-\d{6}\.demo$/);
    const work = workWithData();
    const demo = path.join(work, 'page.demo');
    await download.saveAs(demo);
    assert.equal(demoFinalChecksum(demo), end.checksum);
    const r = runDesktop(['--headless', '--data', 'data', '--playdemo', 'page.demo'], work);
    assert.equal(r.code, 0, r.stderr);
    const timed = runDesktop(['--timedemo', 'page.demo', '--data', 'data'], work);
    assert.equal(timed.code, 0, timed.stderr);
    assert.match(timed.stdout, new RegExp(`frames=${await frames(page)} `));
    await page.close();
  });
});

describe('bad files from the player', () => {
  // The desktop's bad-input cases that replace a data file and nothing else;
  // the page must give the same line for the same file.
  const badDir = path.join(repo, 'tests/bad');
  const cases = fs.readdirSync(badDir).filter((name) => {
    const dir = path.join(badDir, name);
    if (!fs.statSync(dir).isDirectory() || fs.existsSync(path.join(dir, 'setup'))) return false;
    if (fs.existsSync(path.join(dir, 'script.txt'))) return false;
    return fs.existsSync(path.join(dir, 'data'));
  });

  it('has cases to run', () => assert.ok(cases.length >= 10, cases.join(' ')));

  it('shows the desktop message for each bad map or texture, and the page keeps working', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    for (const name of cases) {
      const data = path.join(badDir, name, 'data');
      const files = fs.readdirSync(data, { recursive: true })
        .map((f) => path.join(data, f)).filter((f) => fs.statSync(f).isFile());
      await page.evaluate(() => delete document.body.dataset.exitCode);
      await page.setInputFiles('#data-files', files);
      const end = await waitForRunEnd(page);
      const want = 'droskelm: ' + fs.readFileSync(path.join(badDir, name, 'expect'), 'utf8').trim();
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), want, name);
      assert.equal(end.code, 1, name);
      // Back to the shipped files, which play.
      await page.click('#shipped');
      await waitForScreen(page, 'title');
      assert.equal(await page.isVisible('#shipped'), false);
    }
    assert.equal(await page.evaluate(() => document.getElementById('message').hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('shows the desktop message for a bad demo dropped on the page', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    for (const name of ['demo-corrupted', 'demo-truncated', 'demo-empty', 'demo-newer-format', 'demo-binary-garbage']) {
      const file = path.join(badDir, name, 'data/run.demo');
      await page.evaluate(() => delete document.body.dataset.exitCode);
      await page.setInputFiles('#demo-file', file);
      const end = await waitForRunEnd(page);
      const want = 'droskelm: ' + fs.readFileSync(path.join(badDir, name, 'expect'), 'utf8').trim()
        .replace('data/run.demo', 'run.demo');
      assert.equal(await page.evaluate(() => document.getElementById('message').textContent), want, name);
      assert.equal(end.code, 1, name);
    }
    await page.close();
  });

  it('tells the player of a demo recorded on other files to load those files, the page having no --data', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no');
    await page.setInputFiles('#demo-file', path.join(repo, 'tests/demos/hall-tour.demo'));
    const end = await waitForRunEnd(page);
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    assert.match(message, /^droskelm: hall-tour\.demo: recorded on other data files than those in data \(/);
    assert.match(message, /; load the Map\.Txt and textures it was recorded on$/);
    assert.equal(end.code, 1);
    await page.close();
  });
});
