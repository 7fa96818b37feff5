// Smooth in the page (?smooth=yes, or the box in the options): pictures
// between the game's own at the browser's animation frames, drawn in the
// pass wait and never seen by the game, so its demos stay what they were.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  dropAndRun, endFromPlay, frames, openPage, pageAndBrowser, playOfSavedDemo, recordTour, waitForScreen, waitFrames,
} from './support.mjs';

const on = pageAndBrowser();

// Runs in the page before its scripts: counts the pictures put into the
// canvas, and those of them that differ from the one before.
function countPictures() {
  window.dkPictures = { puts: 0, distinct: 0 };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let last = null;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    ++window.dkPictures.puts;
    const data = image.data;
    let same = last !== null && last.length === data.length;
    for (let i = 0; same && i < data.length; i += 4) same = data[i] === last[i] && data[i + 1] === last[i + 1] && data[i + 2] === last[i + 2];
    if (!same) ++window.dkPictures.distinct;
    last = new Uint8ClampedArray(data);
    return put.call(this, image, ...rest);
  };
}

// Pictures, distinct pictures, passes and animation frames a second, over
// `ms` of the page's own clock.
async function ratesOver(page, ms) {
  return page.evaluate(async (ms) => {
    const passes = () => Number(document.body.dataset.frames);
    let animation = 0;
    let counting = true;
    const tick = () => { ++animation; if (counting) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    const p0 = passes(), d0 = window.dkPictures.distinct, u0 = window.dkPictures.puts, t0 = performance.now();
    await new Promise((r) => setTimeout(r, ms));
    counting = false;
    const s = (performance.now() - t0) / 1000;
    return { passes: (passes() - p0) / s, distinct: (window.dkPictures.distinct - d0) / s,
             puts: (window.dkPictures.puts - u0) / s, animation: animation / s };
  }, ms);
}

// A game with `query` in play, the player walking.
async function walking(query) {
  const page = await openPage(on.browser.context, on.server.url, query, countPictures);
  await waitForScreen(page, 'title');
  await page.keyboard.press('x');
  await waitForScreen(page, 'play');
  await page.keyboard.down('w');
  await waitFrames(page, 10);
  return page;
}

describe('smooth', () => {
  it('shows pictures between the passes at the animation frames, and only the passes\' own without it', async () => {
    for (const smooth of ['yes', 'no']) {
      const page = await walking(`?seed=6&smooth=${smooth}`);
      const r = await ratesOver(page, 2000);
      await page.keyboard.up('w');
      const said = `${smooth}: ${JSON.stringify(r, (k, v) => (typeof v === 'number' ? Number(v.toFixed(1)) : v))}`;
      console.log(`# smooth=${said}`);
      // The passes keep their pace either way (loose, for a loaded machine).
      assert.ok(r.passes > 15 && r.passes < 40, said);
      if (smooth === 'yes') {
        assert.ok(r.distinct > 1.4 * r.passes, `no pictures between the passes: ${said}`);
        assert.ok(r.puts < r.animation + r.passes + 5, `more pictures than the animation frames: ${said}`);
      } else {
        assert.ok(r.puts < r.passes + 3, `pictures besides the passes' own: ${said}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  it('leaves the game as it was: its demo replays on the desktop, and a desktop demo replays with it', async () => {
    // A game recorded with smooth, walking and turning (the touch drag's
    // motion, which needs no captured pointer), then Esc: the desktop
    // replays it, without smooth, to the same end.
    const page = await openPage(on.browser.context, on.server.url, '?start=no&seed=9&smooth=yes', countPictures);
    await page.click('#record');
    await waitForScreen(page, 'title');
    await page.keyboard.press('x');
    await waitForScreen(page, 'play');
    await page.keyboard.down('w');
    for (let i = 0; i < 12; ++i) {
      await page.evaluate(() => Module._droskelm_touch_turn(9));
      await waitFrames(page, 1);
    }
    await page.keyboard.up('w');
    await page.keyboard.press('Space');
    await waitFrames(page, 10);
    const end = await endFromPlay(page);
    assert.equal(end.code, 0);
    const play = await playOfSavedDemo(page, end, () => page.click('#save-demo'));
    assert.ok(play.length > 20, `${play.length} pictures of play`);
    assert.ok(play.at(-1).PlayerAngle !== play[0].PlayerAngle, 'the recording did not turn');

    // A tour recorded on the desktop, replayed in the page with smooth at
    // its pace: the player checks every call against the recording and the
    // end against its checksum, and pictures came between the passes.
    const { demo, recorded } = recordTour(150);
    const before = await page.evaluate(() => window.dkPictures.puts);
    const replayed = await dropAndRun(page, demo, 'tour.demo');
    assert.equal(await page.evaluate(() => document.getElementById('message').textContent), '');
    assert.equal(replayed.code, 0);
    assert.equal(replayed.checksum, recorded);
    assert.equal(await frames(page), 150);
    const puts = (await page.evaluate(() => window.dkPictures.puts)) - before;
    assert.ok(puts > 150 * 1.3, `${puts} pictures for the replay's 150`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
