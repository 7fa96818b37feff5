// The page after one visit, with the network cut: its service worker keeps
// the page, the game and its data, and a new build replaces the old.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  canvasPixels, differing, launchBrowser, openPage, removeTempDirs, servePage, tempDir, waitFrames, waitForScreen, webDir,
} from './support.mjs';

let browser;
const servers = [];

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const s of servers) await s.close();
  removeTempDirs();
});

async function serve(dir) {
  const s = await servePage(dir);
  servers.push(s);
  return s;
}

// Opens the page and waits until its service worker has kept every file and
// controls the page; the name of its cache and the files in it.
async function visit(url, query = '?start=no') {
  const page = await openPage(browser.context, url, query);
  const kept = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 20));
    const names = (await caches.keys()).filter((n) => n.startsWith('droskelm-'));
    const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
    return { names, files };
  });
  return { page, kept };
}

describe('offline', () => {
  it('loads and plays with the network cut after one visit', async () => {
    const server = await serve(webDir);
    const { page: first, kept } = await visit(server.url);
    assert.equal(kept.names.length, 1, kept.names.join(' '));
    for (const file of ['/', '/index.html', '/page.js', '/droskelm.js', '/droskelm.wasm', '/droskelm.data']) {
      assert.ok(kept.files.includes(file), `${file} is not kept: ${kept.files.join(' ')}`);
    }
    await first.close();
    // No server any more, and no network either.
    await server.close();
    servers.splice(servers.indexOf(server), 1);
    await browser.context.setOffline(true);
    try {
      const page = await openPage(browser.context, server.url, '?seed=3');
      // The network is gone: what is not kept cannot be had.
      const fetched = await page.evaluate(() => fetch('not-kept.txt').then(() => 'fetched', () => 'failed'));
      assert.equal(fetched, 'failed');
      await waitForScreen(page, 'title');
      await page.keyboard.press('x');
      await waitForScreen(page, 'play');
      const before = await canvasPixels(page);
      await page.keyboard.down('w');
      await waitFrames(page, 20);
      await page.keyboard.up('w');
      assert.ok(differing(before, await canvasPixels(page)) > 500, 'W did not walk offline');
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await browser.context.setOffline(false);
    }
  });

  it('replaces the kept build with a new one at the next visit', async () => {
    // A copy of the build, then the same with another page: a new build.
    const dir = tempDir();
    fs.cpSync(webDir, dir, { recursive: true });
    const server = await serve(dir);
    const { page: first, kept: old } = await visit(server.url);
    await first.close();
    const index = path.join(dir, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>droskelm</title>', '<title>droskelm, new</title>'));
    const worker = path.join(dir, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const version = '([0-9a-f]+)'/, "const version = 'new$1'"));

    // The visit that finds the new worker is still served the old page; the
    // new worker takes over and keeps the new build in place of the old.
    const { page: second } = await visit(server.url);
    await second.evaluate(async (name) => {
      while ((await caches.keys()).includes(name)) await new Promise((r) => setTimeout(r, 50));
    }, old.names[0]);
    await second.close();
    const { page: third, kept } = await visit(server.url);
    assert.equal(kept.names.length, 1, kept.names.join(' '));
    assert.notEqual(kept.names[0], old.names[0]);
    assert.equal(await third.title(), 'droskelm, new');
    await third.close();
  });
});
