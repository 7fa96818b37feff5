// The page with game controllers, through a stand-in for the browser's
// navigator.getGamepads: the pads a test sets are what the game samples.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  firstOfEachAction, frames, openPage, pageAndBrowser, playOfSavedDemo, waitForRunEnd, waitForScreen, waitFrames,
} from './support.mjs';

const on = pageAndBrowser();

// The standard mapping's places.
const South = 0, East = 1, Back = 8, Start = 9;
const LeftX = 0, LeftY = 1, RightX = 2;

// Before the page's scripts: navigator.getGamepads gives window.testPads,
// four places, each null or a pad in the standard mapping.
function standInForGamepads() {
  window.testPads = [null, null, null, null];
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => window.testPads });
}

// Plugs pad `index` in (or changes it): `pressed` the places of the buttons
// held, `axes` its four axes.
async function setPad(page, index, { pressed = [], axes = [0, 0, 0, 0] } = {}) {
  await page.evaluate(({ index, pressed, axes }) => {
    window.testPads[index] = {
      id: `test pad ${index}`, index, connected: true, mapping: 'standard', timestamp: performance.now(), axes,
      buttons: Array.from({ length: 17 }, (_, b) => ({ pressed: pressed.includes(b), touched: false,
                                                       value: pressed.includes(b) ? 1 : 0 })),
    };
  }, { index, pressed, axes });
}

async function pullPad(page, index) {
  await page.evaluate((i) => { window.testPads[i] = null; }, index);
}

// Presses and releases a button of pad `index`.
async function pressPad(page, index, buttons) {
  await setPad(page, index, { pressed: buttons });
  await page.waitForTimeout(100);
  await setPad(page, index);
  await page.waitForTimeout(100);
}

describe('game controllers', () => {
  it('walk, strafe, turn, cast, show the map, pause and end the game, the first pad pressed playing', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?start=no&seed=5', standInForGamepads);
    await page.click('#record');
    await waitForScreen(page, 'title');
    await setPad(page, 0);
    await setPad(page, 1);
    // Any button answers "press any key"; this pad plays from now on.
    await pressPad(page, 0, [East]);
    await waitForScreen(page, 'play');
    await waitFrames(page, 5);

    // The other pad is not heard while the first is there.
    await setPad(page, 1, { axes: [0, -1, 0, 0] });
    await waitFrames(page, 15);
    const ignoredUntil = await frames(page);
    await setPad(page, 1);

    await setPad(page, 0, { axes: [0, -1, 0, 0] });
    await waitFrames(page, 25);
    await setPad(page, 0, { axes: [1, 0, 0, 0] });
    await waitFrames(page, 25);
    await setPad(page, 0, { axes: [0, 0, 0.8, 0] });
    await waitFrames(page, 10);
    await setPad(page, 0);
    await waitFrames(page, 5);
    await pressPad(page, 0, [South]);
    await waitFrames(page, 5);
    await pressPad(page, 0, [Back]);
    await waitFrames(page, 5);

    // Start pauses: no picture comes until it is pressed again.
    await pressPad(page, 0, [Start]);
    const paused = await frames(page);
    await page.waitForTimeout(600);
    assert.ok(await frames(page) <= paused + 1, 'the game went on while paused');
    await pressPad(page, 0, [Start]);
    await waitFrames(page, 5);

    // Pulled out while walking: it lets go, and the other pad may play.
    await setPad(page, 0, { axes: [0, -1, 0, 0] });
    await waitFrames(page, 10);
    await pullPad(page, 0);
    const pulledAt = await frames(page);
    await waitFrames(page, 20);
    // Back and start together end the game; the credits take any button.
    await setPad(page, 1, { pressed: [Back, Start] });
    await waitForScreen(page, 'credits');
    await setPad(page, 1);
    await pressPad(page, 1, [East]);
    const end = await waitForRunEnd(page);
    assert.equal(end.code, 0);
    assert.deepEqual(page.errors, []);

    const trace = await playOfSavedDemo(page, end, () => page.click('#save-demo'));
    await page.close();
    const first = firstOfEachAction(trace);
    const seen = JSON.stringify({ ...first, ignoredUntil });
    assert.ok(trace[first.moved].Flip > ignoredUntil, `the second pad walked: ${seen}`);
    assert.ok(first.walked > 0, `the left stick pushed up did not walk: ${seen}`);
    assert.ok(first.strafed > first.walked, `the left stick pushed right did not strafe: ${seen}`);
    assert.ok(first.turned > first.strafed, `the right stick did not turn: ${seen}`);
    assert.ok(first.cast > first.turned, `the south button did not cast: ${seen}`);
    assert.ok(first.map > first.cast, `back did not show the map: ${seen}`);
    // A few passes after the pad was pulled the player stands still.
    const after = trace.filter((t) => t.Flip > pulledAt + 8);
    assert.ok(after.length > 5);
    assert.ok(after.every((t) => t.PlayerX === after[0].PlayerX && t.PlayerY === after[0].PlayerY),
              'the pulled pad still walks');
  });
});
