// The page's zoom (its device pixel ratio) changed at every stage of a test, in headless
// Chromium: before «Начать», during the test, with the mark's box open and after grading, each
// ratio in turn. After each change the whole window must be drawn again at the new ratio: every
// canvas holds the window's size times the ratio in pixels, and every text of the window (and
// of the box) shows in the screenshot where the window's list puts it.
//
//     node tests/web/zoom.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { click, decodePng, item, launchChromium, useLanguage, waitFor, windowTexts } from './page.mjs';
import { boxOf, quotientText, rows, started } from './sheet.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

const VIEW = { width: 800, height: 600 };
// Zoom steps as browsers offer them, and back.
const RATIOS = [1.1, 1.25, 2, 1.5, 1];

// Each canvas of Qt's windows: its pixels and its size on the page in CSS pixels.
const canvases = (page) => page.evaluate(() => {
  const root = document.querySelector('#screen div').shadowRoot;
  return Array.from(root.querySelectorAll('canvas')).map((c) => {
    const r = c.getBoundingClientRect();
    return { pixels: [c.width, c.height], css: [r.width, r.height] };
  });
});

// Where a text shows in a screenshot taken at `scale`: dark pixels (the window's texts are
// black, and a thin glyph at a small ratio is grey) inside its rectangle.
function darkPixels(image, control, scale) {
  let dark = 0;
  const x0 = Math.floor(control.left * scale), y0 = Math.floor(control.top * scale);
  const x1 = Math.ceil((control.left + control.width) * scale);
  const y1 = Math.ceil((control.top + control.height) * scale);
  for (let y = y0; y < Math.min(y1, image.height); ++y) {
    for (let x = x0; x < Math.min(x1, image.width); ++x) {
      const i = (y * image.width + x) * 4;
      if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] < 450) ++dark;
    }
  }
  return dark;
}

const covers = (frame, t) => frame && t.left < frame.left + frame.width &&
  t.left + t.width > frame.left && t.top < frame.top + frame.height && t.top + t.height > frame.top;

async function zoomSteps(page, cdp, stage) {
  for (const ratio of RATIOS) {
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...VIEW, deviceScaleFactor: ratio,
                                                          mobile: false });
    const what = `${stage} at ${ratio * 100} %`;
    // The page reads the ratio four times a second: the canvases follow within a second.
    const until = Date.now() + 3000;
    let found = [];
    for (;;) {
      found = await canvases(page);
      const right = found.length > 0 && found.every((c) =>
        Math.abs(c.pixels[0] - c.css[0] * ratio) <= 1 && Math.abs(c.pixels[1] - c.css[1] * ratio) <= 1);
      if (right) break;
      if (Date.now() > until) {
        assert.fail(`${what}: the canvases are ${JSON.stringify(found)}, not their size ` +
                    `times ${ratio}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    await new Promise((r) => setTimeout(r, 300)); // the frame after the resize
    const png = await page.screenshot(shots ? { path: join(shots, `zoom-${stage}-${ratio}.png`) }
                                            : {});
    const image = decodePng(png);
    const scale = image.width / VIEW.width;
    const texts = await windowTexts(page);
    const box = boxOf(texts);
    const shown = texts.filter((t) => (t.kind === 'label' || t.kind === 'button') &&
                                      /\S/.test(t.text) && t.width > 0 &&
                                      (box && box.inside.includes(t) || !covers(box?.frame, t)));
    assert.ok(shown.length > 5, `${what}: the window lists its texts`);
    const missing = shown.filter((t) => darkPixels(image, t, scale) < 2);
    assert.deepEqual(missing.map((t) => t.text), [], `${what}: every text is drawn`);
  }
}

async function zoomRun(browser, server) {
  const page = await browser.newPage();
  await page.setViewport(VIEW);
  await useLanguage(page, 'ru-RU');
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const cdp = await page.createCDPSession();

  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  await zoomSteps(page, cdp, 'start');
  texts = await windowTexts(page);
  await click(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
  const first = rows(texts)[0];
  await page.keyboard.type(quotientText(first.dividend, first.divisor, ','));
  await zoomSteps(page, cdp, 'running');
  texts = await windowTexts(page);
  await click(page, item(texts, 'button', 'Готово!'));
  texts = await waitFor(page, 'the mark\'s box', (t) => boxOf(t) && t);
  await zoomSteps(page, cdp, 'box');
  texts = await windowTexts(page);
  await click(page, item(boxOf(texts).inside, 'button', 'OK'));
  await waitFor(page, 'the mark on the window', (t) => !boxOf(t) && item(t, 'label', /^Оценка {2}: \d$/));
  await zoomSteps(page, cdp, 'graded');
  assert.deepEqual(problems, []);
  await cdp.detach();
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
let failed = false;
const start = Date.now();
try {
  await zoomRun(browser, server);
  console.log(`ok: the window redrawn at each zoom step (${((Date.now() - start) / 1000).toFixed(1)} s)`);
} catch (error) {
  failed = true;
  console.log(`FAILED: the window redrawn at each zoom step\n${error.stack}`);
}
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
