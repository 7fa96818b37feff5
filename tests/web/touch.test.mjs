// The page on a phone held sideways: touch alone plays it, through the same
// keys and mouse motion the keyboard and the mouse give, so that a game
// played so replays on the desktop.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  Fingers, firstOfEachAction, openPage, pageAndBrowser, phone, playOfSavedDemo, waitForRunEnd, waitForScreen,
  waitFrames,
} from './support.mjs';

const on = pageAndBrowser(phone);

// A game recorded from its title, which a tap on the right half passes as
// "any key": the page in play, and the fingers that play it.
async function recordByTouch(query) {
  const page = await openPage(on.browser.context, on.server.url, query);
  await page.tap('#record');
  await waitForScreen(page, 'title');
  const fingers = await Fingers.on(page);
  const { width, height } = phone.viewport;
  await fingers.tap(width * 0.75, height / 2);
  await waitForScreen(page, 'play');
  return { page, fingers, width, height };
}

describe('touch controls', () => {
  it('fill the screen with the picture and carry the controls over it', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?seed=5');
    await waitForScreen(page, 'title');
    const shown = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const visible = (id) => {
        const b = document.getElementById(id).getBoundingClientRect();
        return !document.getElementById('touch').hidden && b.width > 0 && b.height > 0;
      };
      return { w: r.width, h: r.height, top: r.top, vw: innerWidth, vh: innerHeight,
               controls: ['stick-zone', 'turn-zone', 'touch-cast', 'touch-map', 'touch-pause', 'touch-esc'].every(visible) };
    });
    assert.ok(shown.controls, 'the touch controls are not all shown');
    assert.ok(Math.abs(shown.h - shown.vh) < 1 && shown.top === 0, `the picture is ${shown.w} x ${shown.h} at ${shown.top}`);
    assert.ok(Math.abs(shown.w / shown.h - 4 / 3) < 0.01);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('walk, strafe, turn, cast and open the map by touch alone, in a demo the desktop replays', async () => {
    const { page, fingers, width, height } = await recordByTouch('?start=no&seed=5');
    await waitFrames(page, 5);

    // The stick: pushed up it walks, to the right it strafes.
    const [sx, sy] = [width * 0.2, height * 0.6];
    await fingers.down(1, sx, sy);
    await fingers.move(1, sx, sy - 60, 3);
    await waitFrames(page, 25);
    await fingers.move(1, sx + 60, sy, 3);
    await waitFrames(page, 25);
    await fingers.up(1);
    await waitFrames(page, 10);

    // A drag on the right half turns, while the left thumb rests.
    await fingers.down(2, width * 0.6, height * 0.5);
    await fingers.move(2, width * 0.85, height * 0.5, 10);
    await fingers.up(2);
    await waitFrames(page, 5);

    const [cx, cy] = await Fingers.centre(page, '#touch-cast');
    await fingers.down(3, cx, cy);
    await waitFrames(page, 3);
    await fingers.up(3);
    await waitFrames(page, 5);
    await fingers.tap(...await Fingers.centre(page, '#touch-map'));
    await waitFrames(page, 10);

    // Esc ends the game; a tap ends the credits.
    await fingers.tap(...await Fingers.centre(page, '#touch-esc'));
    await waitForScreen(page, 'credits');
    await fingers.tap(width * 0.75, height / 2);
    const end = await waitForRunEnd(page);
    assert.equal(end.code, 0);
    assert.deepEqual(page.errors, []);

    // What the game did, as the desktop replays the demo.
    const trace = await playOfSavedDemo(page, end, () => page.tap('#save-demo'));
    await page.close();
    const first = firstOfEachAction(trace);
    const seen = JSON.stringify(first);
    assert.ok(first.walked > 0, `the stick pushed up did not walk: ${seen}`);
    assert.ok(first.strafed > first.walked, `the stick pushed right did not strafe: ${seen}`);
    assert.ok(first.turned > first.strafed, `the drag did not turn: ${seen}`);
    assert.ok(first.cast > first.turned, `the cast button did not cast: ${seen}`);
    assert.ok(first.map > first.cast, `the map button did not show the map: ${seen}`);
  });

  it('walk with the keys the player bound to walking', async () => {
    const { page, fingers, width, height } = await recordByTouch('?start=no&seed=5&forward=Up&keys=layout');
    await fingers.down(1, width * 0.2, height * 0.6);
    await fingers.move(1, width * 0.2, height * 0.6 - 60, 3);
    await waitFrames(page, 25);
    await fingers.up(1);
    await fingers.tap(...await Fingers.centre(page, '#touch-esc'));
    await waitForScreen(page, 'credits');
    await fingers.tap(width * 0.75, height / 2);
    const end = await waitForRunEnd(page);
    assert.equal(end.code, 0);
    const trace = await playOfSavedDemo(page, end, () => page.tap('#save-demo'));
    await page.close();
    assert.ok(firstOfEachAction(trace).walked > 0, 'the stick did not walk with forward bound to Up');
  });
});
