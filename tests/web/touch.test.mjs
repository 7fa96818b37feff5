// The page on a phone: headless chromium with a phone's viewport and touch,
// played by touch alone; and the page offline after one visit.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  canvasPixels, differing, launchBrowser, openPage, rgbAt, servePage, waitFrames, waitForScreen,
} from './support.mjs';

let server;
let phone;

before(async () => {
  server = await servePage();
  phone = await launchBrowser({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
});

after(async () => {
  await phone?.close();
  await server?.close();
});

// Touches through the browser's own input, as a finger gives them.
async function fingers(page) {
  const cdp = await phone.context.newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const centre = async (id) => {
    const b = await page.locator(`#${id}`).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2, width: b.width };
  };
  return {
    async tap(id) {
      const c = await centre(id);
      await send('touchStart', [{ x: c.x, y: c.y, id: 7 }]);
      await send('touchEnd', []);
    },
    // Puts a finger down on `id`, moves it by dx, dy in `steps`, and keeps it there.
    async drag(id, dx, dy, steps = 6) {
      const c = await centre(id);
      await send('touchStart', [{ x: c.x, y: c.y, id: 1 }]);
      for (let i = 1; i <= steps; ++i) {
        await send('touchMove', [{ x: c.x + (dx * i) / steps, y: c.y + (dy * i) / steps, id: 1 }]);
      }
      return c;
    },
    lift: () => send('touchEnd', []),
  };
}

describe('a phone', () => {
  it('walks, turns, casts and shows the map by touch alone', async () => {
    const page = await openPage(phone.context, server.url, '?seed=4');
    await waitForScreen(page, 'title');
    assert.equal(await page.evaluate(() => document.body.classList.contains('touch')), true, 'no touch controls');
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.width >= 500 && box.height >= 380, `the picture does not fill the screen: ${box.width} x ${box.height}`);
    const touch = await fingers(page);

    await touch.tap('touch-map');  // a button answers the title
    await waitForScreen(page, 'play');
    await waitFrames(page, 5);

    const still = await canvasPixels(page);
    const stick = await touch.drag('touch-stick', 0, -200);
    assert.ok(stick.width > 0);
    await waitFrames(page, 20);
    await touch.lift();
    await waitFrames(page, 8);
    const walked = await canvasPixels(page);
    assert.ok(differing(still, walked) > 500, 'the stick did not walk');

    await touch.drag('touch-turn', 80, 0);
    await touch.lift();
    await waitFrames(page, 5);
    const turned = await canvasPixels(page);
    assert.ok(differing(walked, turned) > 2000, 'the drag did not turn the view');

    // A cast shows in the HUD's count of fireballs (its top right).
    const hud = (p) => p.filter((_, i) => Math.floor(i / 4) % 320 >= 200 && Math.floor(i / 1280) < 30);
    await touch.tap('touch-cast');
    await waitFrames(page, 5);
    assert.ok(differing(hud(turned), hud(await canvasPixels(page))) > 0, 'Cast cast nothing');

    await touch.tap('touch-map');
    await waitFrames(page, 5);
    const map = await canvasPixels(page);
    const marker = rgbAt(map, 160, 100);
    for (const [x, y] of [[160, 98], [160, 102], [158, 100], [162, 100]]) {
      assert.deepEqual(rgbAt(map, x, y), marker, `no map: its arrow at ${x},${y}`);
    }

    await touch.tap('touch-esc');
    await waitForScreen(page, 'credits');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('loads and plays with the network cut after one visit', async () => {
    const own = await servePage();
    const first = await openPage(phone.context, own.url);
    await first.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const cache = await caches.open('droskelm');
      for (;;) {
        if ((await cache.keys()).length >= 9) break;
        await new Promise((r) => setTimeout(r, 100));
      }
    });
    await first.close();
    await own.close();  // no server any more

    const page = await openPage(phone.context, own.url, '?seed=3');
    await waitForScreen(page, 'title');
    const touch = await fingers(page);
    await touch.tap('touch-cast');
    await waitForScreen(page, 'play');
    await waitFrames(page, 10);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
