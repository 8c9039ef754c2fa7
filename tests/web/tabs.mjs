// One live test per pupil where a school serves the page: nginx on this machine's own address
// over plain http, which is no secure context, so that the browser has no Web Locks:
// - a duplicated tab (its session storage copied, as Chromium's Duplicate and Firefox do) gets a
//   new test and says so, and its copy of the other tab's record is gone at once;
// - a tab whose test was handed in elsewhere stops;
// - the calendar clock moved while the tab was closed: forward counted, back no time given;
// - the site's local storage full (another page on the address filled it): a graded test never
//   comes back, neither on a reload nor in a copy;
// and, on the loopback (where the browser has Web Locks) as on the own address, site data
// blocked: no false word of another tab, and the word that nothing can be kept.
//
//     node tests/web/tabs.mjs --site build-web/site [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { click, launchChromium, runCases, useLanguage, waitFor, windowState } from './page.mjs';
import { problems } from './sheet.mjs';
import { ownAddress, startServer } from './servers.mjs';
import { closeBrowser, launchFirefox, until } from './site.mjs';
import { createServer } from 'node:http';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, browser: { type: 'string', default: 'chromium' } },
});
assert.ok(options.site, '--site DIR is needed');
const firefox = options.browser === 'firefox';
const RECORD = 'decimal-division-test.record';
const ANOTHER_TAB = 'Этот тест идёт в другой вкладке: здесь начат новый тест.';
const HANDED_IN = 'Этот тест уже сдан: начат новый тест.';
const HANDED_IN_THERE = 'Этот тест сдан в другой вкладке: здесь начат новый тест.';
const STORAGE_REFUSED = 'Браузер не даёт этой странице сохранять данные: если обновить ' +
  'страницу или закрыть вкладку, тест начнётся заново, а введённые ответы пропадут.';
const sheetOf = (state) => state.rows.map((r) => `${r.dividend}:${r.divisor}`).join(' ');

const launch = (blocked) => (firefox
  ? launchFirefox(blocked ? { 'network.cookie.cookieBehavior': 2 } : {})
  : launchChromium([], blocked
    ? { preferences: { profile: { default_content_setting_values: { cookies: 2 } } } } : {}));

// A tab of the browser; with `noChannel`, one with no BroadcastChannel (Safari before 15.4),
// whose page then speaks to the other tabs through the local storage's `storage` events.
let noChannel = false;
async function newPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  if (!firefox) await useLanguage(page, 'ru-RU');
  if (noChannel) await page.evaluateOnNewDocument(() => { delete window.BroadcastChannel; });
  return page;
}

// Runs `run` with every new tab lacking BroadcastChannel.
const withoutChannel = (run) => async () => {
  noChannel = true;
  try {
    await run();
  } finally {
    noChannel = false;
  }
};

async function open(page, origin, what = 'the window with «Начать»') {
  await page.goto(`${origin}/`);
  return waitFor(page, what, (s) => s.ready && s);
}

// Opens the site, checks that it is no secure context (no Web Locks) where it should not be,
// presses «Начать» and types the first row's quotient.
async function startTest(page, origin) {
  await open(page, origin);
  await click(page, 'Button1');
  const state = await waitFor(page, 'the ten problems',
                              (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  await page.focus('#Edit1');
  await page.keyboard.type(problems(state)[0].answer);
  return waitFor(page, 'the first answer in the sheet', (s) => s.rows[0].entry && s);
}

async function assertInsecure(page) {
  const context = await page.evaluate(() => ({ secure: isSecureContext, locks: !!navigator.locks }));
  assert.deepEqual(context, { secure: false, locks: false },
                   'the page over plain http from the own address has no Web Locks');
}

const sessionOf = (page) => page.evaluate(() => JSON.stringify(Object.entries(sessionStorage)));

// A tab opened with `stored` (from sessionOf) as its session storage, as a duplicate is, or as
// a closed tab is reopened; `quiet`, its page's timer and worker never wake it, so that only its
// start is seen; its calendar clock `clockMoved` milliseconds off.
async function openCopy(browser, stored, origin, what, quiet = false, clockMoved = 0) {
  const copy = await newPage(browser);
  if (clockMoved) {
    await copy.evaluateOnNewDocument((by) => {
      const now = Date.now;
      Date.now = () => now() + by;
    }, clockMoved);
  }
  if (quiet) {
    await copy.evaluateOnNewDocument(() => {
      window.setInterval = () => 0;
      window.Worker = function () { throw new Error('no worker here'); };
    });
  }
  await copy.evaluateOnNewDocument((entries) => {
    if (!sessionStorage.getItem('copied')) {
      for (const [key, value] of JSON.parse(entries)) sessionStorage.setItem(key, value);
      sessionStorage.setItem('copied', '1');
    }
  }, stored);
  return { copy, state: await open(copy, origin, what) };
}

const recordOf = (page) => page.evaluate((key) => sessionStorage.getItem(key), RECORD);

async function handIn(page) {
  await click(page, 'Button2');
  const box = await waitFor(page, 'the box', (s) => s.box && s);
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark', (s) => s.gradeLabel?.startsWith('Оценка') && !s.box && s);
  return box;
}

async function duplicatedTab(browser, origin) {
  const page = await newPage(browser);
  const original = await startTest(page, origin);
  await assertInsecure(page);
  const { copy, state } = await openCopy(browser, await sessionOf(page), origin, 'the copy', true);
  assert.equal(state.notice, ANOTHER_TAB, 'the copy says why it has a test of its own');
  assert.ok(state.started && !state.panel, 'the copy waits for «Начать»');
  assert.equal(await recordOf(copy), null, 'the other tab\'s record is gone from the copy at once');

  // The first tab closed, the copy reloaded before «Начать»: still the copy's own test.
  await page.close();
  await copy.reload();
  const again = await waitFor(copy, 'the copy reloaded', (s) => s.ready && s);
  assert.ok(again.started && !again.panel, 'the other tab\'s test does not come back');
  assert.equal(again.notice, '');
  await click(copy, 'Button1');
  const fresh = await waitFor(copy, 'the copy\'s problems', (s) => s.panel && s);
  assert.notEqual(sheetOf(fresh), sheetOf(original), 'the copy\'s own problems');
  assert.ok(fresh.rows.every((r) => r.entry === ''), 'no answers of the other tab');
  await copy.close();
}

// A tab too busy to answer within the second a copy waits (its script held up, here by a
// synchronous request that a server of the suite's answers only once the copy has started):
// the copy goes on with the test. Once the copy hands it in, the first tab stops, told on the
// page's channel.
// With the site's local storage full too and no BroadcastChannel (`full`), no word can reach the
// first tab: its «Готово!» is refused instead.
async function busyTab(browser, origin, { full = false } = {}) {
  let release = null;
  const held = createServer((request, response) => {
    release = () => {
      if (!response.headersSent) response.writeHead(200, { 'Access-Control-Allow-Origin': '*' }).end('ok');
    };
  });
  await new Promise((done) => held.listen(0, ownAddress(), done));
  const page = await newPage(browser);
  try {
    if (full) {
      await open(page, origin);
      assert.ok(await fillLocalStorage(page), 'the local storage is full');
    }
    await startTest(page, origin);
    const stored = await sessionOf(page);
    const hung = page.evaluate((url) => {
      const request = new XMLHttpRequest();
      request.open('GET', url, false);
      request.send();
    }, `http://${ownAddress()}:${held.address().port}/`);
    await until('the first tab held up', () => release);
    const { copy, state } = await openCopy(browser, stored, origin, 'the copy');
    release();
    await hung;
    assert.ok(state.panel && state.notice === '',
              `with the first tab held up, the copy goes on: ${state.notice}`);
    await handIn(copy);
    if (full) {
      await page.bringToFront();
      const before = await windowState(page);
      assert.ok(before.panel && before.done, `no word reached the first tab: ${before.notice} ${before.box}`);
      await click(page, 'Button2');
    }
    const stopped = await waitFor(page, 'the first tab stopping', (s) => !s.panel && s);
    assert.equal(stopped.box, null, 'no mark for a test handed in elsewhere');
    assert.equal(stopped.notice, HANDED_IN_THERE);
    assert.ok(stopped.started, 'a new test waits for «Начать» in the first tab');
    assert.equal(await recordOf(page), null, 'and its record of the handed-in test is gone');
    await copy.close();
  } finally {
    if (full) await page.evaluate(() => localStorage.clear());
    if (release) release();
    held.close();
    await page.close();
  }
}

// A tab whose test was handed in in another tab stops at once, whether that tab's word comes
// on the page's channel or, as here, as the mark the page keeps in the site's local storage
// (written by a tab whose channel this one did not hear).
async function handedInElsewhere(browser, origin) {
  const first = await newPage(browser);
  await startTest(first, origin);
  const stored = await sessionOf(first);
  await first.close();
  const { copy, state } = await openCopy(browser, stored, origin, 'the copy');
  assert.ok(state.panel && state.notice === '', 'with no other tab, the copy goes on');
  const id = (await recordOf(copy)).split('\n')[1];
  const other = await newPage(browser);
  await open(other, origin);
  await other.evaluate((key) => localStorage.setItem(key, String(Date.now())),
                       `decimal-division-test.graded.${id}`);
  const stopped = await waitFor(copy, 'the copy stopping', (s) => !s.panel && s);
  assert.equal(stopped.notice, HANDED_IN_THERE);
  assert.ok(stopped.started, 'a new test waits for «Начать»');
  assert.equal(await recordOf(copy), null, 'and the record of the handed-in test is gone');
  await other.evaluate(() => localStorage.clear());
  await other.close();
  await copy.close();
}

const CLOCK_BACK = 'Часы компьютера переведены назад, пока страницы не было: сколько ' +
  'прошло времени, узнать нельзя, поэтому тест сдан с введёнными ответами.';
const seconds = (text) => {
  const m = /^Осталось: (\d+):(\d\d)$/.exec(text ?? '');
  assert.ok(m, `a time left: ${text}`);
  return Number(m[1]) * 60 + Number(m[2]);
};

// The tab closed and opened again (its session storage back, as the browser's "reopen closed
// tab" brings it) with the calendar clock moved meanwhile: forward, the time is counted; back,
// the time away cannot be known, and the test is handed in with its answers.
async function clockMovedWhileClosed(browser, origin) {
  const page = await newPage(browser);
  const before = await startTest(page, origin);
  const stored = await sessionOf(page);
  await page.close();
  let { copy, state } = await openCopy(browser, stored, origin, 'the tab reopened', false, 46000);
  assert.ok(state.panel && state.done, 'forward: the test runs on');
  const left = seconds(before.timeLeft), after = seconds(state.timeLeft);
  assert.ok(after <= left - 46 && after >= left - 76, `46 s counted: ${left} s, then ${after} s`);
  const again = await sessionOf(copy);
  await copy.close();
  ({ copy, state } = await openCopy(browser, again, origin, 'the tab reopened', false, -3600000));
  state = await waitFor(copy, 'back: the test handed in at once', (s) => s.box && s);
  assert.equal(state.notice, CLOCK_BACK);
  assert.equal(state.rows[0].verdict, 'Верно!', 'with the answers typed');
  assert.equal(state.box, 'Ваша оценка 2');
  await copy.close();
}

// Fills the site's local storage, as another page on the same address could (what the page
// wrote there before gone).
const fillLocalStorage = (page) => page.evaluate(() => {
  localStorage.clear();
  let size = 1 << 20;
  for (let i = 0; size > 0; ++i) {
    try {
      localStorage.setItem(`filler.${i}`, 'x'.repeat(size));
    } catch {
      size >>= 1;
    }
  }
  try {
    localStorage.setItem('filler.last', 'x');
    return false;
  } catch {
    return true;
  }
});

async function fullLocalStorage(browser, origin) {
  const page = await newPage(browser);
  await open(page, origin);
  assert.ok(await fillLocalStorage(page), 'the local storage is full');
  await startTest(page, origin);
  const stored = await sessionOf(page);
  await handIn(page);
  assert.equal(await recordOf(page), null, 'the graded test\'s record is gone');
  await page.reload();
  const after = await waitFor(page, 'the page reloaded after grading', (s) => s.ready && s);
  assert.ok(after.started && !after.panel, 'the graded test does not come back on a reload');

  // A copy taken before the hand-in, opened while the first tab is still open and after.
  let { copy, state } = await openCopy(browser, stored, origin, 'a copy after grading');
  assert.equal(state.notice, HANDED_IN);
  assert.ok(!state.panel);
  await copy.close();
  await page.close();
  ({ copy, state } = await openCopy(browser, stored, origin, 'a copy with no other tab open'));
  assert.equal(state.notice, HANDED_IN);
  assert.ok(!state.panel, 'the graded test does not come back in a copy');
  await copy.evaluate(() => localStorage.clear());
  await copy.close();
}

async function blockedStorage(origin) {
  const browser = await launch(true);
  try {
    const page = await newPage(browser);
    let state = await open(page, origin);
    const refused = await page.evaluate(() => {
      try {
        window.localStorage.getItem('x');
        return 'nothing refused';
      } catch (error) {
        return error.name;
      }
    });
    assert.equal(refused, 'SecurityError', 'the browser refuses the site its storage');
    assert.equal(state.notice, STORAGE_REFUSED, `${origin}: the word that nothing can be kept`);
    assert.ok(state.started && !state.panel);
    state = await startTest(page, origin);
    const box = await handIn(page);
    assert.match(box.box, /^Ваша оценка \d$/, 'the test is handed in as anywhere');
    await page.close();
  } finally {
    await closeBrowser(browser);
  }
}

const own = await startServer('nginx', options.site, { host: ownAddress() });
const loopback = await startServer('nginx', options.site);
const browser = await launch(false);
const cases = [['a duplicated tab over plain http', () => duplicatedTab(browser, own.origin)],
               ['a duplicated tab with no BroadcastChannel',
                withoutChannel(() => duplicatedTab(browser, own.origin))],
               ['a test handed in elsewhere', () => handedInElsewhere(browser, own.origin)],
               ['the clock moved while the tab was closed', () => clockMovedWhileClosed(browser, own.origin)],
               ['the local storage full', () => fullLocalStorage(browser, own.origin)],
               ['site data blocked, over plain http', () => blockedStorage(own.origin)],
               ['site data blocked, with Web Locks', () => blockedStorage(loopback.origin)]];
// Firefox may run tabs of one site in one process, where one held-up tab holds up the other.
if (!firefox) {
  cases.splice(3, 0, ['a busy tab whose copy hands the test in', () => busyTab(browser, own.origin)],
               ['a busy tab, with no BroadcastChannel',
                withoutChannel(() => busyTab(browser, own.origin))],
               ['a busy tab, with no BroadcastChannel and the local storage full',
                withoutChannel(() => busyTab(browser, own.origin, { full: true }))]);
}
let failed = true;
try {
  failed = await runCases(cases);
} finally {
  await closeBrowser(browser);
  await own.close();
  await loopback.close();
}
process.exit(failed ? 1 : 0);
