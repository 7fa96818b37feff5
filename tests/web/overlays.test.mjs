// The page's picture options beside Reduced flash (Map markers, Dark map,
// North-up map, Outlined HUD): the window's overlays, drawn over the game's
// picture on its way to the canvas, the in-betweens of Smooth too, and never
// seen by the game, so its demos stay what they were.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  canvasPixels, endFromPlay, openPage, pageAndBrowser, playOfSavedDemo, waitForScreen, waitFrames,
} from './support.mjs';

const on = pageAndBrowser();

// The colours of the canvas's pixels in x0..x1, y0..y1, as "r,g,b" keys.
function coloursIn(pixels, x0, x1, y0, y1) {
  const seen = new Set();
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) {
      const i = (y * 320 + x) * 4;
      seen.add(`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`);
    }
  }
  return seen;
}

describe('the picture options', () => {
  it('draw the markers on the still map on its dark ground, and the game they show is the same', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no&seed=4&smooth=yes');
    for (const box of ['#map-markers', '#map-backdrop', '#map-north-up', '#hud-outlined']) await page.check(box);
    await page.click('#record');
    await waitForScreen(page, 'title');
    await page.keyboard.press('x');
    await waitForScreen(page, 'play');
    await page.keyboard.down('w');
    await waitFrames(page, 8);
    await page.keyboard.up('w');
    await page.keyboard.press('Tab');
    await waitFrames(page, 6);
    const pixels = await canvasPixels(page);
    // Beside the still maze (the middle 192 x 192), below the HUD, the dark ground alone.
    assert.deepEqual([...coloursIn(pixels, 0, 63, 24, 199)], ['0,0,0']);
    assert.deepEqual([...coloursIn(pixels, 256, 319, 24, 199)], ['0,0,0']);
    // On it the walls, the arrow and markers of several kinds: the game's
    // map alone has three colours there.
    const onTheMap = coloursIn(pixels, 64, 255, 24, 195);
    assert.ok(onTheMap.size >= 5, [...onTheMap].join(' '));

    const end = await endFromPlay(page);
    assert.equal(end.code, 0);
    // The desktop replays the demo without the options to the same end.
    const play = await playOfSavedDemo(page, end, () => page.click('#save-demo'));
    assert.ok(play.some((t) => t.MapVisible), 'the recording never showed the map');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
