// The page in views of every size, in headless Chromium, each through a whole test:
// - on a 1920 × 1080 desktop the mark's box opens over the window, not in the middle of the
//   screen; Enter held on «Готово!» (the keyboard's repeat, 0.7 s) does not close it, and a new
//   press of Enter does;
// - on a netbook's 1024 × 475 view «Готово!» and the whole window show with no scrolling;
// - on a 360 × 640 phone and at a zoom of 400 % (a 1280 × 800 screen) the window is one column:
//   nothing off to the side before and after grading, every text within the view, each row's
//   problem, field, verdict and quotient together and apart from the other rows, the box whole
//   in the view;
// - over a slow link (400 kbit/s) the window's text shows while its faces are still loading.
//
//     node tests/web/views.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite, problems } from './sheet.mjs';
import {
  centreOf, decodePng, launchChromium, runCases, tap, useLanguage, waitFor,
} from './page.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Each in a browser context of its own: nothing cached, no service worker from before.
async function newPage(browser, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.once('close', () => context.close().catch(() => {}));
  await page.setViewport(viewport);
  await useLanguage(page, 'ru-RU');
  const seen = [];
  page.on('pageerror', (error) => seen.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') seen.push(`console: ${message.text()}`);
  });
  page.problems = seen;
  return page;
}

// The view's size and scroll, and the boxes of the given elements, in the view's CSS pixels.
const boxes = (page, ids) => page.evaluate((ids) => {
  const found = {};
  for (const id of ids) {
    const r = document.getElementById(id).getBoundingClientRect();
    found[id] = { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                  width: r.width, height: r.height };
  }
  const root = document.documentElement;
  return { ...found, view: { width: root.clientWidth, height: root.clientHeight,
                             scrollWidth: root.scrollWidth, x: scrollX, y: scrollY } };
}, ids);

const inside = (inner, outer, slack = 1) => inner.left >= outer.left - slack &&
  inner.top >= outer.top - slack && inner.right <= outer.right + slack &&
  inner.bottom <= outer.bottom + slack;
const viewBox = (view) => ({ left: 0, top: 0, right: view.width, bottom: view.height });

// Starts a test and types every row's quotient but the last; gives the problems.
async function answerAllButOne(page, press) {
  await press('Button1');
  const state = await waitFor(page, 'the ten problems',
                              (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  const sheet = problems(state);
  for (let i = 0; i < 9; ++i) {
    await press(`Edit${i + 1}`);
    await page.keyboard.type(sheet[i].answer);
  }
  await waitFor(page, 'the answers in the sheet', (s) => s.rows[8].entry && s);
  return sheet;
}

// --- a desktop's box -----------------------------------------------------------------------------

async function gradedByMouse(browser, server, viewport) {
  const page = await newPage(browser, viewport);
  await openSite(page, server);
  await answerAllButOne(page, async (id) => {
    const { x, y } = await centreOf(page, id);
    await page.mouse.click(x, y);
  });
  return page;
}

async function desktopBox(browser, server) {
  const page = await gradedByMouse(browser, server, { width: 1920, height: 1080 });
  await page.focus('#Button2');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the box', (s) => s.box && s);
  const seen = await boxes(page, ['Form1', 'MessageBox']);
  if (shots) await page.screenshot({ path: join(shots, 'desktop-box.png') });
  assert.ok(inside(seen.MessageBox, seen.Form1),
            `the box over the window: ${JSON.stringify(seen)}`);
  const middle = (r) => [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
  const [boxX, boxY] = middle(seen.MessageBox), [windowX, windowY] = middle(seen.Form1);
  assert.ok(Math.abs(boxX - windowX) <= 2 && Math.abs(boxY - windowY) <= 2,
            `the box in the window's middle: ${[boxX, boxY]}, ${[windowX, windowY]}`);
  await waitFor(page, 'the box\'s OK with the focus', (s) => s.focus === 'MessageOk' && s);
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark', (s) => !s.box && s.gradeLabel === 'Оценка  : 4' && s);
  assert.deepEqual(page.problems, []);
  await page.close();
}

// Enter held on «Готово!»: its first press grades, its repeats (every 33 ms for 0.7 s, into the
// box and then into its OK) close nothing; a new press closes the box.
async function heldEnter(browser, server) {
  const page = await gradedByMouse(browser, server, { width: 800, height: 600 });
  await page.focus('#Button2');
  await page.keyboard.down('Enter');
  await waitFor(page, 'the box', (s) => s.box && s);
  let repeats = 0, onOk = 0;
  for (const until = Date.now() + 700; Date.now() < until || onOk < 5; ++repeats) {
    await page.keyboard.down('Enter');
    const state = await waitFor(page, 'the box still open', (s) => s);
    // Closing it puts the mark on the grade label at once.
    assert.ok(state.box === 'Ваша оценка 4' && state.gradeLabel === 'Оценка  : ',
              `the box closed after ${repeats + 1} repeats of Enter`);
    if (state.focus === 'MessageOk') onOk += 1;
    await sleep(33);
  }
  await page.keyboard.up('Enter');
  await sleep(100);
  const state = await waitFor(page, 'the box still open', (s) => s);
  assert.equal(state.box, 'Ваша оценка 4', `the box after ${repeats} repeats, ${onOk} on OK`);
  assert.equal(state.gradeLabel, 'Оценка  : ');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark after a new press of Enter',
                (s) => !s.box && s.gradeLabel === 'Оценка  : 4' && s);
  assert.deepEqual(page.problems, []);
  await page.close();
}

// --- a netbook ------------------------------------------------------------------------------------

async function netbook(browser, server) {
  const page = await newPage(browser, { width: 1024, height: 475 });
  await openSite(page, server);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the problems', (s) => s.panel && s.done && s);
  const seen = await boxes(page, ['Form1', 'Button2']);
  if (shots) await page.screenshot({ path: join(shots, 'netbook.png') });
  assert.equal(seen.view.y, 0, 'not scrolled');
  assert.ok(inside(seen.Button2, viewBox(seen.view), 0), `«Готово!» whole in the view: ${JSON.stringify(seen)}`);
  assert.ok(inside(seen.Form1, viewBox(seen.view), 0), `the window whole in the view: ${JSON.stringify(seen)}`);
  await page.close();
}

// --- one column ------------------------------------------------------------------------------------

// Every control of the window within the view's width (the page scrolled down to it), nothing
// wider than the view; each row's cells together, below the row before.
async function oneColumn(page, what) {
  const seen = await page.evaluate(() => {
    const root = document.documentElement;
    const shown = (e) => !e.hidden && e.getClientRects().length > 0 &&
      getComputedStyle(e).opacity !== '0';
    const place = (e) => {
      const r = e.getBoundingClientRect();
      return { id: e.id || e.tagName, left: r.left + scrollX, right: r.right + scrollX,
               top: r.top + scrollY, bottom: r.bottom + scrollY,
               cut: e.scrollWidth > e.clientWidth + 1 };
    };
    const controls = [...document.querySelectorAll('#Form1 .label, #Form1 button, #Form1 fieldset')]
      .filter(shown).map(place);
    const rows = [...document.querySelectorAll('#Form1 .row')].map((row) =>
      [...row.querySelectorAll('.cell, input')].filter((e) => e.textContent || e.tagName === 'INPUT')
        .map(place));
    return { width: root.clientWidth, scrollWidth: root.scrollWidth, controls, rows };
  });
  assert.ok(seen.scrollWidth <= seen.width, `${what}: the page is ${seen.scrollWidth} px wide in a view of ${seen.width}`);
  for (const c of [...seen.controls, ...seen.rows.flat()]) {
    assert.ok(c.left >= 0 && c.right <= seen.width + 0.5,
              `${what}: ${c.id} off to the side (${c.left}–${c.right} of ${seen.width})`);
  }
  for (const c of seen.controls) {
    if (c.id.startsWith('Label')) assert.ok(!c.cut, `${what}: ${c.id}'s text is cut`);
  }
  seen.rows.forEach((cells, i) => {
    const top = Math.min(...cells.map((c) => c.top)), bottom = Math.max(...cells.map((c) => c.bottom));
    assert.ok(bottom - top < 80, `${what}: row ${i + 1}'s cells are ${bottom - top} px apart`);
    if (i > 0) {
      const above = Math.max(...seen.rows[i - 1].map((c) => c.bottom));
      assert.ok(top >= above - 0.5, `${what}: row ${i + 1} starts above row ${i}'s end`);
    }
  });
  return seen;
}

async function narrowView(browser, server, name, viewport, press) {
  const page = await newPage(browser, viewport);
  await openSite(page, server);
  await oneColumn(page, `${name}, at the start`);
  if (shots) await page.screenshot({ path: join(shots, `${name}-start.png`) });
  const sheet = await answerAllButOne(page, (id) => press(page, id));
  await oneColumn(page, `${name}, answered`);
  await press(page, 'Button2');
  let state = await waitFor(page, 'the box', (s) => s.box && s);
  assert.equal(state.box, 'Ваша оценка 4');
  // The box takes the focus and gives it to its OK a moment later, once it can be pressed.
  await waitFor(page, 'the box\'s OK with the focus', (s) => s.focus === 'MessageOk' && s);
  await sleep(1000);
  const box = await boxes(page, ['MessageBox', 'MessageOk']);
  if (shots) await page.screenshot({ path: join(shots, `${name}-box.png`) });
  assert.ok(inside(box.MessageBox, viewBox(box.view), 0), `${name}: the box in the view ${JSON.stringify(box)}`);
  await press(page, 'MessageOk');
  state = await waitFor(page, 'the mark', (s) => !s.box && s.gradeLabel === 'Оценка  : 4' && s);
  sheet.forEach((row, i) => {
    assert.equal(state.rows[i].answer, row.answer, `${name}: row ${i + 1}'s quotient`);
    assert.equal(state.rows[i].verdict, i < 9 ? 'Верно!' : 'Ошибка!', `${name}: row ${i + 1}'s verdict`);
  });
  const graded = await oneColumn(page, `${name}, graded`);
  // The rows scrolled into the view one by one: each row's verdict and quotient in it.
  for (let i = 0; i < 10; ++i) {
    const seen = await page.evaluate((i) => {
      const row = document.querySelectorAll('#Form1 .row')[i];
      row.scrollIntoView({ block: 'center' });
      return [...row.querySelectorAll('.verdict, .cell:last-child')].map((e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
    }, i);
    const view = { left: 0, top: 0, right: graded.width, bottom: viewport.height };
    seen.forEach((cell) => assert.ok(inside(cell, view), `${name}: row ${i + 1}'s verdict and quotient in the view ${JSON.stringify(cell)}`));
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  if (shots) await page.screenshot({ path: join(shots, `${name}-graded.png`), fullPage: true });
  assert.deepEqual(page.problems, []);
  await page.close();
}

const phone = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const keyboardPress = async (page, id) => {
  await page.focus(`#${id}`);
  if (id.startsWith('Button') || id === 'MessageOk') await page.keyboard.press('Enter');
};

// --- a slow link -----------------------------------------------------------------------------------

// Dark pixels in an element's box of a screenshot: its text, where it is drawn (the window is
// light, its text dark).
async function inkIn(page, id) {
  const r = await page.$eval(`#${id}`, (e) => {
    const b = e.getBoundingClientRect();
    return { x: b.left + 3, y: b.top + 3, width: b.width - 6, height: b.height - 6 };
  });
  const image = decodePng(await page.screenshot({ clip: r }));
  let ink = 0;
  for (let i = 0; i < image.pixels.length; i += 4) {
    if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] < 3 * 100) ink += 1;
  }
  return ink;
}

async function slowLink(browser, server) {
  const page = await newPage(browser, { width: 800, height: 600 });
  await page.emulateNetworkConditions({ download: 400 * 1000 / 8, upload: 400 * 1000 / 8,
                                        latency: 150 });
  // The faces held back until the window has been seen, as on a link a class shares.
  await page.setRequestInterception(true);
  const held = [];
  page.on('request', (request) => {
    if (/\.woff2$/.test(request.url())) held.push(request);
    else request.continue();
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'domcontentloaded' });
  const until = Date.now() + 20000;
  while (held.length < 2) {
    assert.ok(Date.now() < until, `the page asked for ${held.length} of its two faces`);
    await sleep(20);
  }
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const faces = await page.evaluate(() => [...document.fonts].map((f) => `${f.family} ${f.status}`));
  assert.ok(faces.length === 2 && faces.every((f) => !/loaded/.test(f)), `the faces still loading: ${faces}`);
  const ink = { Label3: await inkIn(page, 'Label3'), Label6: await inkIn(page, 'Label6'),
                Button1: await inkIn(page, 'Button1') };
  if (shots) await page.screenshot({ path: join(shots, 'slow-link.png') });
  for (const [id, count] of Object.entries(ink)) {
    assert.ok(count > 20, `${id}'s text shows while the faces load (${count} dark pixels)`);
  }
  held.forEach((request) => request.continue());
  await waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s, 60000);
  const loaded = await page.evaluate(() => document.fonts.ready.then(() =>
    [...document.fonts].map((f) => f.status)));
  assert.deepEqual(loaded, ['loaded', 'loaded'], 'the faces once they come');
  assert.deepEqual(page.problems, []);
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([
  ['a 1920 × 1080 desktop: the box over the window', () => desktopBox(browser, server)],
  ['Enter held on «Готово!»', () => heldEnter(browser, server)],
  ['a netbook\'s 1024 × 475 view', () => netbook(browser, server)],
  ['a 360 × 640 phone, by touch', () => narrowView(browser, server, 'phone', phone,
    (page, id) => tap(page, id))],
  ['a zoom of 400 %, by keys', () => narrowView(browser, server, 'zoom-400-graded',
    { width: 320, height: 200, deviceScaleFactor: 4 }, keyboardPress)],
  ['a slow link', () => slowLink(browser, server)],
]);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
