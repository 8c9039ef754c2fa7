// The web page's first window frame against a static HTML page of the same window (the page's
// own index.html with its script taken out: the same markup, texts, styles and faces, nothing
// run), each load a first visit (a fresh browser context: no cache, no service worker), the two
// loaded in turn (the order alternating) in one headless Chromium, with the CPU slowed 4 × (a
// cheap school laptop) and not slowed. The first window frame is Chromium's first contentful
// paint (the faces are `font-display: block`: no text is painted before they have loaded).
// Beside it, the web page's working «Начать»: the time from the navigation to the test being
// ready (the window no longer marked busy), when a press starts the test at once (one made
// before waits for it).
// Then the page's download: what a first visit and a repeat visit cost, from the bytes the
// server sent, and what thirty first visits at once cost on a 20 Mbit/s link.
// Prints rows for scripts/bench's table: what, condition, runs, median, min, max, unit, ratio.
//
//     node bench/web_first_frame.mjs --site build-web/site [--runs N] [--figures FILE]
//
// --figures: tests/web/offline.mjs's JSON of the visits' bytes (scripts/web writes it).
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from '../tests/web/serve.mjs';
import { closeBrowser, launchChromium, useLanguage } from '../tests/web/site.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, runs: { type: 'string' }, figures: { type: 'string' } },
});
const runs = Math.max(9, Number(options.runs ?? 15));

// The static page: the site with the page's scripts taken out of index.html.
const still = mkdtempSync(join(tmpdir(), 'ddt-static-page-'));
cpSync(options.site, still, { recursive: true });
const page = readFileSync(join(still, 'index.html'), 'utf8');
const withoutScript = page.replace(/<script\b[^>]*>[\s\S]*?<\/script>\s*/gi, '');
if (withoutScript === page) throw new Error('the page has no script to take out');
writeFileSync(join(still, 'index.html'), withoutScript);
rmSync(join(still, 'index.html.gz'), { force: true });

// Notes Chromium's first contentful paint: the first frame that paints the window's text, which
// with the faces' `font-display: block` is the frame with the faces loaded.
function watchFirstFrame() {
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name === 'first-contentful-paint') window.firstFrameAt = entry.startTime;
    }
  }).observe({ type: 'paint', buffered: true });
  new MutationObserver(() => {
    const form = document.getElementById('Form1');
    if (window.readyAt === undefined && form && !form.hasAttribute('aria-busy')) {
      window.readyAt = performance.now();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true,
                         attributeFilter: ['aria-busy'] });
}

// The first window frame's time; with `ready`, also the time «Начать» works, as [frame, ready].
async function firstFrame(browser, server, slowdown, ready = false) {
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.emulateCPUThrottling(slowdown.cpu > 1 ? slowdown.cpu : null);
  await tab.setViewport({ width: 800, height: 600 });
  await useLanguage(tab, 'ru-RU');
  await tab.evaluateOnNewDocument(watchFirstFrame);
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  const until = Date.now() + 60000;
  let at;
  while ((at = await tab.evaluate(() => window.firstFrameAt)) === undefined) {
    if (Date.now() > until) throw new Error('no first window frame within a minute');
    await new Promise((r) => setTimeout(r, 20));
  }
  // The window was the page's: «Начать» laid out, the faces loaded (as read after that frame).
  const shown = await tab.evaluate(() => {
    const button = document.getElementById('Button1');
    return !!button && button.getBoundingClientRect().width > 0 &&
      [...document.fonts].every((face) => face.status === 'loaded' || face.status === 'unloaded');
  });
  if (!shown) throw new Error('the first painted frame did not show the window with its faces');
  let readyAt;
  while (ready && (readyAt = await tab.evaluate(() => window.readyAt)) === undefined) {
    if (Date.now() > until) throw new Error('the page was not ready within a minute');
    await new Promise((r) => setTimeout(r, 20));
  }
  await context.close();
  return ready ? [at, readyAt] : at;
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const row = (what, condition, values, unit, ratio = '') => console.log([
  what, condition, values.length, median(values).toFixed(2), Math.min(...values).toFixed(2),
  Math.max(...values).toFixed(2), unit, ratio, ''].join('\t'));

const program = await serveSite(options.site);
const baseline = await serveSite(still);
const browser = await launchChromium();
for (const slowdown of [{ cpu: 4, name: 'CPU 4×' }, { cpu: 1, name: 'CPU 1×' }]) {
  const times = { program: [], baseline: [], ready: [] };
  const ratios = [];
  // One load of each first, not counted: Chromium's own first use of its caches and compilers.
  await firstFrame(browser, program, slowdown);
  await firstFrame(browser, baseline, slowdown);
  for (let round = 0; round < runs; ++round) {
    const order = round % 2 ? ['baseline', 'program'] : ['program', 'baseline'];
    const got = {};
    for (const which of order) {
      got[which] = which === 'program' ? await firstFrame(browser, program, slowdown, true)
        : await firstFrame(browser, baseline, slowdown);
    }
    [got.program, got.ready] = got.program;
    times.ready.push(got.ready);
    times.program.push(got.program);
    times.baseline.push(got.baseline);
    ratios.push(got.program / got.baseline);
    process.stderr.write(`first window frame, ${slowdown.name}, round ${round + 1}: ` +
                         `${got.program.toFixed(0)} ms against ${got.baseline.toFixed(0)} ms, ` +
                         `«Начать» working at ${got.ready.toFixed(0)} ms\n`);
  }
  const condition = `chromium, ${slowdown.name}`;
  row('first window frame, web page', condition, times.program, 'ms', median(ratios).toFixed(3));
  row('first window frame, static page', condition, times.baseline, 'ms');
  row('navigation to a working «Начать», web page', condition, times.ready, 'ms',
      median(times.ready.map((t, i) => t / times.baseline[i])).toFixed(3));
}
await closeBrowser(browser);
program.close();
baseline.close();
rmSync(still, { recursive: true, force: true });

if (options.figures) {
  const figures = JSON.parse(readFileSync(options.figures, 'utf8'));
  const kib = (bytes) => (bytes / 1024).toFixed(1);
  const first = figures.firstVisitBytes;
  console.log(['web page first visit, as sent', '-', 1, kib(first), kib(first), kib(first), 'KiB', '', ''].join('\t'));
  console.log(['web page repeat visit, as sent', '-', 1, figures.repeatVisitBytes, figures.repeatVisitBytes,
               figures.repeatVisitBytes, 'bytes', '', ''].join('\t'));
  // Thirty pupils at once on one 20 Mbit/s link: their bytes one after the other.
  const seconds = (30 * first * 8) / 20e6;
  console.log(['thirty first visits, 20 Mbit/s', '-', 1, seconds.toFixed(2), seconds.toFixed(2),
               seconds.toFixed(2), 's', '', ''].join('\t'));
}
