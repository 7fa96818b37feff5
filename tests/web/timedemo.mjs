// The pass time in the page: replays a demo in headless chromium as fast as
// it goes (the page's "Time that demo") and prints the page's timedemo line.
//   node tests/web/timedemo.mjs DEMO [RUNS] [smooth]
// With "smooth" every pass also draws the picture between two passes that a
// 60 Hz display shows at 30 passes a second (the page's Smooth box).
// The page is the one built in build-web/web (or $DROSKELM_WEB_DIR); the demo
// must have been recorded on the shipped data.
import fs from 'node:fs';
import path from 'node:path';

import { launchBrowser, openPage, servePage, waitForRunEnd } from './support.mjs';

const [demoArg, runsArg, smoothArg] = process.argv.slice(2);
if (!demoArg || (smoothArg !== undefined && smoothArg !== 'smooth')) {
  console.error('usage: node tests/web/timedemo.mjs DEMO [RUNS] [smooth]');
  process.exit(2);
}
const demo = path.resolve(demoArg);
const runs = Number(runsArg || 3);
const server = await servePage();
const browser = await launchBrowser();
let failed = false;
try {
  const page = await openPage(browser.context, server.url, `?start=no&smooth=${smoothArg ? 'yes' : 'no'}`);
  await page.setInputFiles('#demo-file', demo);
  await waitForRunEnd(page, 600000);
  for (let i = 0; i < runs; ++i) {
    await page.evaluate(() => delete document.body.dataset.exitCode);
    await page.click('#time-demo');
    const end = await waitForRunEnd(page, 600000);
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    if (end.code !== 0) {
      console.error(message);
      failed = true;
      break;
    }
    console.log(await page.evaluate(() => document.getElementById('timing').textContent));
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
