// The window's controls given in the page's address, as the window's
// settings file names them.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  canvasPixels, differing, openPage, pageAndBrowser, waitForRunEnd, waitForScreen, waitFrames,
} from './support.mjs';

const on = pageAndBrowser();

describe('controls in the address', () => {
  it('binds forward to Up and W to nothing, and refuses a key that is none', async () => {
    const page = await openPage(on.browser.context, on.server.url, '?seed=4&forward=Up&keyboard=pc');
    await waitForScreen(page, 'title');
    await page.keyboard.press('x');
    await waitForScreen(page, 'play');
    await waitFrames(page, 5);
    const still = await canvasPixels(page);
    await page.keyboard.press('w');
    await waitFrames(page, 10);
    // (Only the frame-rate figure may change.)
    assert.ok(differing(still, await canvasPixels(page)) < 200, 'W walked');
    await page.keyboard.press('ArrowUp');
    await waitFrames(page, 10);
    assert.ok(differing(still, await canvasPixels(page)) > 500, 'Up did not walk');
    await page.close();

    const bad = await openPage(on.browser.context, on.server.url, '?forward=Upp');
    const end = await waitForRunEnd(bad);
    assert.equal(end.code, 1);
    const message = await bad.evaluate(() => document.getElementById('message').textContent);
    assert.match(message, /forward: "Upp" is not the name of a key/);
    await bad.close();
  });
});
