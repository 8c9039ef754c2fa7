// The clock of a page in a Chromium that another program started (with a DevTools port), moved
// from outside the page: the page's performance.now runs ahead as told, nothing in the page
// itself changes. For tests/e2e/orca_page_run.py, which reads what Orca says meanwhile.
//
//     node tests/web/orca_clock.mjs DEVTOOLS_PORT URL
//
// Puts the clock into the tab that shows URL (before its test starts) and writes "ready"; then, for each line
// "left SECONDS" on its input, moves the clock on until the time left shown is SECONDS, and
// writes "moved".
import { createInterface } from 'node:readline';
import puppeteer from 'puppeteer-core';

const [port, url] = process.argv.slice(2);
const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`,
                                          defaultViewport: null });
let page;
for (const until = Date.now() + 30000; !page; await new Promise((r) => setTimeout(r, 100))) {
  page = (await browser.pages()).find((p) => p.url().startsWith(url));
  if (!page && Date.now() > until) throw new Error(`no tab shows ${url}`);
}
// In the page as it is (its test starts later, on the moved clock) and in every page loaded next.
const clock = () => {
  const realNow = performance.now.bind(performance);
  let ahead = 0;
  performance.now = () => realNow() + ahead;
  Object.defineProperty(window, '__clockAdvance', { value: (ms) => { ahead += ms; } });
};
await page.evaluateOnNewDocument(clock);
await page.evaluate(clock);
console.log('ready');
for await (const line of createInterface({ input: process.stdin })) {
  const [command, value] = line.trim().split(/\s+/);
  if (command !== 'left') continue;
  const shown = await page.$eval('#TimeLeft', (t) => t.textContent);
  const [, m, s] = /(\d+):(\d\d)/.exec(shown) ?? [];
  if (m === undefined) {
    console.log(`error: the time left shows ${JSON.stringify(shown)}`);
    continue;
  }
  const ahead = (Number(m) * 60 + Number(s) - Number(value)) * 1000;
  await page.evaluate((ms) => window.__clockAdvance(ms), Math.max(ahead, 0));
  console.log('moved');
}
browser.disconnect();
