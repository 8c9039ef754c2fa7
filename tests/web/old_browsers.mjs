// The page in the browsers that have WebAssembly but not all that a new one has, in headless
// Chromium with each feature taken away before the page's script runs (tests/web/without.mjs):
// - a whole test by keyboard without <dialog>, Web Locks, instantiateStreaming, a service
//   worker, BigInt, Intl or CSS zoom, each alone, and all of them at once;
// - without <dialog>: the page's own box is a modal dialog named by its mark for a screen
//   reader, over the window, which is hidden from readers meanwhile; the focus stays inside it
//   (Tab, Shift+Tab, a click on the window), Esc, Enter and Space on OK close it, and the focus
//   goes to the mark; where the browser has <dialog> the page's own box is not made;
// - without CSS zoom, on a tablet: the window is scaled all the same, and nothing lies under it,
//   in Chromium and in Firefox ESR with its zoom switched off (as Firefox before 126 is), where a
//   whole test runs too;
// - the separator of the browser's language without Intl: "," for Russian and the languages of
//   Russia's schools and neighbours and for one the page does not know, "." for those that
//   write it, ?lang= deciding over the browser's.
//
//     node tests/web/old_browsers.mjs --site build-web/site
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite, problems } from './sheet.mjs';
import { click, launchChromium, runCases, useLanguage, waitFor, windowState } from './page.mjs';
import { closeBrowser, launchFirefox } from './site.mjs';
import { removeBeforeLoad } from './without.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');

const MARKS = { 10: 5, 9: 4, 8: 3 };

async function newPage(browser, without, language = 'ru-RU') {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, language);
  await removeBeforeLoad(page, without);
  const seen = [];
  page.on('pageerror', (error) => seen.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') seen.push(`console: ${message.text()}`);
  });
  page.requested = [];
  page.on('request', (request) => page.requested.push(new URL(request.url()).pathname));
  page.problems = seen;
  return page;
}

const focusOn = (page, id, what) => waitFor(page, `the focus on ${id} ${what}`, (s) => s.focus === id && s);

// «Начать» by keys, nine right answers and one wrong, «Готово!» by Enter; gives the state with
// the box open and its OK focused, and the answers typed.
async function upToTheBox(page, server, query = '') {
  await openSite(page, server, query);
  await page.keyboard.press('Tab');
  await focusOn(page, 'Button1', 'after the first Tab');
  await page.keyboard.press('Enter');
  const state = await focusOn(page, 'Edit1', 'after Enter on «Начать»');
  const right = problems(state, state.separatorLabel.includes('"."') ? '.' : ',').map((p) => p.answer);
  const typed = right.map((q, i) => (i === 9 ? `${q}1` : q));
  for (let i = 0; i < 10; ++i) {
    if (i > 0) {
      await page.keyboard.press('Tab');
      await focusOn(page, `Edit${i + 1}`, `after Tab from row ${i}`);
    }
    await page.keyboard.type(typed[i]);
  }
  await page.keyboard.press('Tab');
  await focusOn(page, 'Button2', 'after Tab from row 10');
  await page.keyboard.press('Enter');
  const box = await waitFor(page, 'the box with its OK focused', (s) => s.box && s.focus === 'MessageOk' && s);
  assert.equal(box.box, `Ваша оценка ${MARKS[9]}`);
  return { right, typed };
}

// The box closed by `key` on OK: the mark on the window with the focus on it, the verdicts.
async function closeAndCheck(page, right, key = 'Enter') {
  await page.keyboard.press(key);
  const graded = await waitFor(page, 'the mark on the window, the box gone',
                               (s) => !s.box && s.gradeLabel === `Оценка  : ${MARKS[9]}` && s);
  assert.equal(graded.focus, 'Label77', 'the focus is on the mark');
  graded.rows.forEach((row, i) => {
    assert.equal(row.verdict, i === 9 ? 'Ошибка!' : 'Верно!', `row ${i + 1}'s verdict`);
    assert.equal(row.answer, right[i], `row ${i + 1}'s quotient`);
  });
  return graded;
}

async function wholeTest(browser, server, without) {
  const page = await newPage(browser, without);
  try {
    const { right } = await upToTheBox(page, server);
    await closeAndCheck(page, right);
    // A moment for what comes after the box (it leaves a second later; the worker registers).
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal((await windowState(page)).box, null, 'the box has left');
    if (without.includes('streaming')) {
      assert.equal(page.requested.filter((p) => p.endsWith('.wasm')).length, 1, 'the logic is loaded once');
    }
    if (without.includes('serviceWorker')) {
      assert.equal(await page.evaluate(() => 'serviceWorker' in navigator), false);
    } else {
      assert.ok(await page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration())),
                'the offline copy is registered');
    }
    assert.deepEqual(page.problems, [], 'nothing went wrong in the page');
  } finally {
    await page.close();
  }
}

const FEATURES = ['dialog', 'locks', 'streaming', 'serviceWorker', 'bigint', 'intl', 'zoom'];

// --- the page's own box ----------------------------------------------------------------------------

async function ownBox(browser, server) {
  for (const key of ['Escape', 'Space', 'Enter']) {
    const page = await newPage(browser, ['dialog']);
    try {
      const { right } = await upToTheBox(page, server);
      const seen = await page.evaluate(() => {
        const box = document.getElementById('MessageBox');
        const r = box.getBoundingClientRect();
        const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return { tag: box.tagName, role: box.getAttribute('role'), modal: box.getAttribute('aria-modal'),
                 onTop: box.contains(top), inView: r.left >= 0 && r.top >= 0 && r.right <= innerWidth &&
                   r.bottom <= innerHeight && r.width > 100,
                 windowHidden: document.getElementById('Form1').getAttribute('aria-hidden') };
      });
      assert.deepEqual(seen, { tag: 'X-DIALOG', role: 'dialog', modal: 'true', onTop: true, inView: true,
                               windowHidden: 'true' }, 'the page\'s own box, modal, over the window');
      const tree = await page.accessibility.snapshot();
      const dialog = (function find(node) {
        if (!node) return null;
        if (node.role === 'dialog') return node;
        for (const child of node.children ?? []) {
          const found = find(child);
          if (found) return found;
        }
        return null;
      })(tree);
      assert.ok(dialog, `a reader finds a dialog: ${JSON.stringify(tree)}`);
      assert.equal(dialog.name, `Ваша оценка ${MARKS[9]}`, 'the dialog is named by its text');
      assert.ok(dialog.modal, 'the dialog is modal for a reader');
      assert.ok(!JSON.stringify(tree).includes('Готово!'), 'the window is out of the reader\'s tree');
      // The focus stays in the box.
      for (const [press, what] of [['Tab', 'Tab'], [['Shift', 'Tab'], 'Shift+Tab']]) {
        if (Array.isArray(press)) {
          await page.keyboard.down(press[0]);
          await page.keyboard.press(press[1]);
          await page.keyboard.up(press[0]);
        } else {
          await page.keyboard.press(press);
        }
        await focusOn(page, 'MessageOk', `after ${what} in the box`);
      }
      await click(page, 'Label4');
      await new Promise((r) => setTimeout(r, 200));
      assert.equal((await windowState(page)).focus, 'MessageOk', 'a click on the window leaves the focus in the box');
      const graded = await closeAndCheck(page, right, key);
      assert.equal(await page.$eval('#Form1', (f) => f.getAttribute('aria-hidden')), null,
                   'the window is back in the reader\'s tree');
      assert.ok(graded.rows.every((r) => r.disabled), 'the entries are closed');
      assert.deepEqual(page.problems, []);
    } finally {
      await page.close();
    }
  }
  // Where the browser has <dialog>, the page's own box is not made.
  const page = await newPage(browser, []);
  try {
    await upToTheBox(page, server);
    assert.deepEqual(await page.$eval('#MessageBox', (b) => [b.tagName, b.className, b.getAttribute('role')]),
                     ['DIALOG', '', null]);
  } finally {
    await page.close();
  }
}

// --- the window scaled without CSS zoom --------------------------------------------------------------

async function scaledWithoutZoom(browser, server) {
  const page = await newPage(browser, ['zoom']);
  try {
    await page.setViewport({ width: 800, height: 1280, isMobile: true, hasTouch: true });
    await openSite(page, server);
    const box = await page.evaluate(() => {
      const f = document.getElementById('Form1');
      const r = f.getBoundingClientRect();
      const notice = document.getElementById('Notice');
      notice.textContent = 'test';
      const below = notice.getBoundingClientRect().top;
      notice.textContent = '';
      return { width: r.width, own: f.offsetWidth, bottom: r.bottom, below,
               view: document.documentElement.clientWidth,
               zoomInSheet: getComputedStyle(f).zoom };
    });
    const scale = box.width / box.own;
    assert.ok(Math.abs(scale - box.view / box.own) < 0.02,
              `the window fills the view's width without CSS zoom: ${scale.toFixed(3)} × (${JSON.stringify(box)})`);
    assert.ok(box.below >= box.bottom - 1, `nothing lies under the scaled window (${JSON.stringify(box)})`);
  } finally {
    await page.close();
  }
}

// Firefox ESR with CSS zoom off, as every Firefox before 126, and a finger for its pointer.
async function firefoxWithoutZoom() {
  const firefox = await launchFirefox({ 'layout.css.zoom.enabled': false, 'ui.primaryPointerCapabilities': 1 });
  const server = await serveSite(options.site);
  try {
    const page = await firefox.newPage();
    await page.setViewport({ width: 800, height: 1280 });
    await openSite(page, server);
    const box = await page.evaluate(() => {
      const f = document.getElementById('Form1');
      return { width: f.getBoundingClientRect().width, own: f.offsetWidth,
               view: document.documentElement.clientWidth, zoom: CSS.supports('zoom', '2'),
               coarse: matchMedia('(pointer: coarse)').matches };
    });
    assert.ok(!box.zoom && box.coarse, `Firefox without CSS zoom, with a finger: ${JSON.stringify(box)}`);
    const scale = box.width / box.own;
    assert.ok(Math.abs(scale - box.view / box.own) < 0.02,
              `the window fills the view's width: ${scale.toFixed(3)} × (${JSON.stringify(box)})`);
    const { right } = await upToTheBox(page, server);
    await closeAndCheck(page, right);
  } finally {
    server.close();
    await closeBrowser(firefox);
  }
}

// --- the separator of the browser's language -------------------------------------------------------

async function languages(browser, server) {
  const cases = [
    ['ru-RU', '', ','], ['be-BY', '', ','], ['kk-KZ', '', ','], ['ky-KG', '', ','], ['tt-RU', '', ','],
    ['ba-RU', '', ','], ['hy-AM', '', ','], ['uk-UA', '', ','], ['sah-RU', '', ','], ['az-AZ', '', ','],
    ['xx', '', ','], ['en-US', '', '.'], ['zh-CN', '', '.'], ['be-BY', '?lang=en', '.'],
    ['en-US', '?lang=kk', ','], ['en-US', '?lang=ru', ','],
  ];
  const wrong = [];
  for (const without of [[], ['intl']]) {
    for (const [language, query, separator] of cases) {
      const page = await newPage(browser, without, language);
      try {
        const state = await openSite(page, server, query);
        const shown = /символ "(.)"/.exec(state.separatorLabel)?.[1];
        if (shown !== separator) wrong.push(`${language}${query}${without.length ? ' without Intl' : ''}: "${shown}"`);
      } finally {
        await page.close();
      }
    }
  }
  assert.deepEqual(wrong, [], 'each language\'s separator');
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([
  ...FEATURES.map((feature) => [`a whole test without ${feature}`, () => wholeTest(browser, server, [feature])]),
  ['a whole test without all of them', () => wholeTest(browser, server, FEATURES)],
  ['the page\'s own box without <dialog>', () => ownBox(browser, server)],
  ['the window scaled on a tablet without CSS zoom', () => scaledWithoutZoom(browser, server)],
  ['a whole test in Firefox ESR without CSS zoom, the window scaled', firefoxWithoutZoom],
  ['the separator of the browser\'s language, with and without Intl', () => languages(browser, server)],
]);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
