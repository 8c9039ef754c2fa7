// The page at the browser's zoom of 125 to 400 % (a pupil with low vision) on a 1280 × 800
// screen: at each zoom a test from the keyboard, with the focused control in the view at every
// step (after «Начать», every Tab, «Готово!», the box's OK and the mark), as the browser keeps
// it: a real page scrolls to what has the focus.
//
//     node tests/web/zoom.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite, problems } from './sheet.mjs';
import { launchChromium, runCases, useLanguage, waitFor, windowState } from './page.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

// The focused element's box against the view, in CSS pixels.
async function focusInView(page, what) {
  const seen = await page.evaluate(() => {
    const e = document.activeElement;
    const r = e.getBoundingClientRect();
    return { id: e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
             width: innerWidth, height: innerHeight };
  });
  assert.ok(seen.left >= -1 && seen.top >= -1 && seen.right <= seen.width + 1 &&
            seen.bottom <= seen.height + 1, `${what}: ${seen.id} out of the view ${JSON.stringify(seen)}`);
  return seen.id;
}

async function atZoom(browser, server, zoom) {
  const page = await browser.newPage();
  // The browser's zoom: the view as many CSS pixels fewer, each as many device pixels larger.
  await page.setViewport({ width: Math.round(1280 / zoom), height: Math.round(800 / zoom),
                           deviceScaleFactor: zoom });
  await useLanguage(page, 'ru-RU');
  await openSite(page, server);
  await page.keyboard.press('Tab');
  assert.equal(await focusInView(page, 'Tab at load'), 'Button1');
  await page.keyboard.press('Enter');
  const state = await waitFor(page, 'the problems', (s) => s.panel && s);
  const sheet = problems(state);
  for (let i = 0; i < 10; ++i) {
    assert.equal(await focusInView(page, `row ${i + 1}`), `Edit${i + 1}`);
    await page.keyboard.type(sheet[i].answer);
    assert.equal(await focusInView(page, `typing in row ${i + 1}`), `Edit${i + 1}`);
    await page.keyboard.press('Tab');
  }
  assert.equal(await focusInView(page, '«Готово!»'), 'Button2');
  if (shots && zoom === 4) await page.screenshot({ path: join(shots, 'zoom-400.png') });
  await page.keyboard.press('Enter');
  // The box takes the focus, then its OK (once a reader has the box).
  await waitFor(page, 'the box', (s) => s.box === 'Ваша оценка 5' && s.focus === 'MessageOk' && s);
  assert.equal(await focusInView(page, 'the box'), 'MessageOk');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark', (s) => s.gradeLabel === 'Оценка  : 5' && s);
  assert.equal(await focusInView(page, 'the mark'), 'Label77');
  assert.equal((await windowState(page)).rows.filter((r) => r.verdict === 'Верно!').length, 10);
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([1.25, 1.5, 2, 3, 4].map((zoom) =>
  [`the zoom at ${zoom * 100} %`, () => atZoom(browser, server, zoom)]));
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
