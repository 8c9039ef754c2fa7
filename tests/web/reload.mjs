// What a browser could do to a running test, and what the page makes of it:
// - a reload or Back during the test asks first; a reload comes back to the same problems,
//   answers and time left; after grading a reload is a new test, and the graded one never
//   comes back;
// - the renderer dying (the record is kept at every change, not only as the page goes);
// - a duplicated tab (its session storage copied): it cannot go on with, or hand in, the test
//   another tab holds or has graded, and says so;
// - the computer's clock moved back or forward across a reload: no time given back, never more
//   than ten minutes from the start;
// - a record changed or unreadable: a new test, with a word in Russian.
//
//     node tests/web/reload.mjs --site build-web/site
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { problems, startAndAnswerTheFirstRow } from './sheet.mjs';
import { click, launchChromium, runCases, useLanguage, waitFor, windowState } from './page.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');
const RECORD = 'decimal-division-test.record';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's calendar clock, moved for the next document by `clock-offset` in the site's local
// storage, which the test moves (moveClock): the clock moved (or the time passed) while the page
// was away. Within a document, `clock.advance(ms)` moves its steady and calendar clocks on
// together (time passing, which the next document's calendar clock keeps), and `clock.holdTicks()` stops its timers' and its worker's wake-ups from reaching it,
// so that only what a keystroke itself does is seen. And a record the test changed for the next
// document (`changed-record`), as if changed while no page ran.
function movableClock() {
  const realDate = Date.now;
  const realNow = performance.now.bind(performance);
  const offset = Number(localStorage.getItem('clock-offset') || 0);
  let ahead = 0;
  let held = false;
  Date.now = () => realDate() + offset + ahead;
  performance.now = () => realNow() + ahead;
  for (const name of ['setTimeout', 'setInterval']) {
    const real = window[name].bind(window);
    window[name] = (callback, ms, ...args) => real(() => { if (!held) callback(...args); }, ms);
  }
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    set onmessage(handler) { super.onmessage = (event) => { if (!held) handler(event); }; }
  };
  window.clock = {
    advance(ms) {
      ahead += ms;
      localStorage.setItem('clock-offset', String(offset + ahead));
    },
    holdTicks() { held = true; },
  };
  const changed = localStorage.getItem('changed-record');
  if (changed !== null) {
    sessionStorage.setItem('decimal-division-test.record', changed);
    localStorage.removeItem('changed-record');
  }
}

// The calendar clock moved by `ms` for the page's next document.
const moveClock = (page, ms) => page.evaluate((by) => {
  localStorage.setItem('clock-offset', String(Number(localStorage.getItem('clock-offset') || 0) + by));
}, ms);

async function newPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, 'ru-RU');
  await page.evaluateOnNewDocument(movableClock);
  page.dialogs = [];
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.type());
    dialog.accept();
  });
  return page;
}

const seconds = (text) => {
  const m = /^Осталось: (\d+):(\d\d)$/.exec(text);
  assert.ok(m, `a time left: ${text}`);
  return Number(m[1]) * 60 + Number(m[2]);
};
const sheetOf = (state) => state.rows.map((r) => `${r.dividend}:${r.divisor}`).join(' ');

// A reload that the page asks about first, and what it comes back to.
async function reloadAsked(page) {
  const before = page.dialogs.length;
  await page.reload();
  assert.deepEqual(page.dialogs.slice(before), ['beforeunload'], 'the reload asked first');
  return waitFor(page, 'the page after the reload', (s) => s.ready && s);
}

async function reloadDuringTheTest(browser, server) {
  const page = await newPage(browser);
  let state = await startAndAnswerTheFirstRow(page, server);
  await page.keyboard.press('Tab');
  await page.keyboard.type('12,5');
  state = await waitFor(page, 'the second answer', (s) => s.rows[1].entry === '12,5' && s);
  const left = seconds(state.timeLeft);
  await sleep(1200);
  const after = await reloadAsked(page);
  assert.equal(sheetOf(after), sheetOf(state), 'the same problems');
  assert.deepEqual(after.rows.map((r) => r.entry), state.rows.map((r) => r.entry), 'the answers');
  assert.ok(after.panel && after.done && !after.started, 'the test runs on');
  const leftAfter = seconds(after.timeLeft);
  assert.ok(leftAfter <= left - 1 && leftAfter >= left - 5,
            `the same deadline: ${left} s left before, ${leftAfter} s after`);
  assert.equal(after.notice, '');

  // Back asks first too.
  await page.goto(`http://127.0.0.1:${server.address().port}/build.json`);
  assert.ok(page.dialogs.length >= 2, 'leaving asked first');
  await page.goBack();
  state = await waitFor(page, 'the test after Back', (s) => s.ready && s.panel && s);
  assert.equal(sheetOf(state), sheetOf(after), 'Back comes to the same test');

  // Graded: a reload is a new test, and the graded one never comes back.
  await click(page, 'Button2');
  await waitFor(page, 'the box', (s) => s.box && s);
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark', (s) => s.gradeLabel === 'Оценка  : 2' && s);
  const asked = page.dialogs.length;
  await page.reload();
  assert.equal(page.dialogs.length, asked, 'after grading a reload does not ask');
  state = await waitFor(page, 'a new test', (s) => s.ready && s.started && s);
  assert.ok(!state.panel, 'the new test waits for «Начать»');
  assert.equal(state.notice, '', 'a graded test of this tab\'s own needs no word');
  await click(page, 'Button1');
  state = await waitFor(page, 'the new problems', (s) => s.panel && s);
  assert.notEqual(sheetOf(state), sheetOf(after), 'new problems');
  assert.ok(state.rows.every((r) => r.entry === ''), 'no answers of the graded test');
  await page.close();
}

// The tab's renderer dies (nothing of the page runs as it goes: no beforeunload, no pagehide);
// then the tab is loaded again.
async function crashAndReload(page) {
  const session = await page.createCDPSession();
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the renderer did not die within 10 s')), 10000);
    page.once('error', () => { clearTimeout(timer); resolve(); });
    session.send('Page.crash').catch(() => {});
  });
  await page.reload().catch(() => {});
}

// The renderer dies after a keystroke: the record was kept as the pupil typed, by the keystroke
// itself (the page's wake-ups are held, so none of them can have written it).
async function crashedRenderer(browser, server) {
  const page = await newPage(browser);
  let state = await startAndAnswerTheFirstRow(page, server);
  await page.keyboard.press('Tab');
  await page.evaluate(() => window.clock.holdTicks());
  await page.keyboard.type('7');
  state = await waitFor(page, 'the second answer', (s) => s.rows[1].entry === '7' && s);
  const record = await page.evaluate((key) => sessionStorage.getItem(key), RECORD);
  const rows = (record ?? '').split('\n').filter((line) => line.split('\t').length === 3);
  assert.ok(rows.length === 10 && rows[1].endsWith('\t7'),
            `the keystroke is in the record at once: ${JSON.stringify(record)}`);
  await crashAndReload(page);
  const after = await waitFor(page, 'the page after the crash', (s) => s.ready && s.panel && s);
  assert.equal(sheetOf(after), sheetOf(state), 'the same problems');
  assert.equal(after.rows[1].entry, '7', 'the last keystroke before the crash');
  await page.close();
}

// What the browser's "Duplicate" copies of a tab: its session storage.
const sessionOf = (page) => page.evaluate(() => JSON.stringify(Object.entries(sessionStorage)));

// A tab opened with `stored` (from sessionOf) as its session storage, as a duplicate is.
async function openCopy(browser, stored, server, what) {
  const copy = await newPage(browser);
  await copy.evaluateOnNewDocument((entries) => {
    if (!sessionStorage.getItem('copied')) {
      for (const [key, value] of JSON.parse(entries)) sessionStorage.setItem(key, value);
      sessionStorage.setItem('copied', '1');
    }
  }, stored);
  await copy.goto(`http://127.0.0.1:${server.address().port}/`);
  return { copy, state: await waitFor(copy, what, (s) => s.ready && s) };
}

// A copy of `page`'s tab as the browser's "Duplicate" makes it.
const duplicate = async (browser, page, server) =>
  openCopy(browser, await sessionOf(page), server, 'the duplicated tab');

async function duplicatedTab(browser, server) {
  const page = await newPage(browser);
  const original = await startAndAnswerTheFirstRow(page, server);

  // While the first tab runs the test: the copy gets a new sheet and says why.
  const first = await duplicate(browser, page, server);
  assert.equal(first.state.notice, 'Этот тест идёт в другой вкладке: здесь начат новый тест.');
  assert.ok(first.state.started && !first.state.panel, 'the copy has a test of its own');
  assert.equal(await first.copy.evaluate((key) => sessionStorage.getItem(key), RECORD), null,
               'the first tab\'s record is gone from the copy at once');
  await click(first.copy, 'Button1');
  const copied = await waitFor(first.copy, 'the copy\'s problems', (s) => s.panel && s);
  assert.notEqual(sheetOf(copied), sheetOf(original), 'not the first tab\'s problems');
  await first.copy.close();

  // Taken before the first tab hands its test in, opened after: the graded test does not come
  // back, and its answers (now shown in the first tab) count for nothing.
  const stored = await sessionOf(page);
  await click(page, 'Button2');
  const graded = await waitFor(page, 'the box', (s) => s.box && s);
  const { copy, state: opened } = await openCopy(browser, stored, server, 'the copy after grading');
  assert.equal(opened.notice, 'Этот тест уже сдан: начат новый тест.');
  await click(copy, 'Button1');
  const fresh = await waitFor(copy, 'the copy\'s problems', (s) => s.panel && s);
  assert.notEqual(sheetOf(fresh), sheetOf(original));
  for (const row of problems(graded)) {
    await copy.type(`#${row.entryId}`, row.answer);
  }
  await click(copy, 'Button2');
  const box = await waitFor(copy, 'the copy\'s box', (s) => s.box && s);
  assert.equal(box.box, 'Ваша оценка 2', 'the first tab\'s quotients are no answers here');
  await copy.close();
  await page.close();
}

const CLOCK_BACK = 'Часы компьютера переведены назад, пока страницы не было: сколько ' +
  'прошло времени, узнать нельзя, поэтому тест сдан с введёнными ответами.';

async function movedClock(browser, server) {
  // Three minutes with no keystroke, then the renderer dies: the record kept the time run as it
  // went, not only at the last keystroke.
  const page = await newPage(browser);
  let state = await startAndAnswerTheFirstRow(page, server);
  await page.evaluate(() => window.clock.advance(3 * 60 * 1000));
  state = await waitFor(page, 'three minutes on', (s) => seconds(s.timeLeft) <= 7 * 60 && s);
  let left = seconds(state.timeLeft);
  await crashAndReload(page);
  let after = await waitFor(page, 'the page after the crash', (s) => s.ready && s.panel && s);
  assert.ok(seconds(after.timeLeft) <= left, `no time back: ${left} s, then ${after.timeLeft}`);

  // Forty-six seconds away, the clock forward by them: they are counted.
  left = seconds(after.timeLeft);
  await moveClock(page, 46 * 1000);
  after = await reloadAsked(page);
  assert.ok(after.panel, 'the test runs on');
  assert.ok(seconds(after.timeLeft) <= left - 46 && seconds(after.timeLeft) >= left - 76,
            `the time away counted: ${left} s, then ${after.timeLeft}`);

  // Back an hour while the page was away (closed, or reloading): how long it was away cannot
  // be known, so the test is handed in with its answers, and the page says why.
  await moveClock(page, -3600 * 1000);
  after = await reloadAsked(page);
  state = await waitFor(page, 'grading at once', (s) => s.box && s);
  assert.equal(state.box, 'Ваша оценка 2');
  assert.equal(state.rows[0].verdict, 'Верно!', 'with the answers typed');
  assert.equal(state.notice, CLOCK_BACK);
  await page.keyboard.press('Enter');
  await page.reload();
  state = await waitFor(page, 'a new test', (s) => s.ready && s.started && s);
  assert.ok(!state.panel, 'the graded test does not come back');
  await page.evaluate(() => localStorage.removeItem('clock-offset'));
  await page.close();

  // Forward an hour (or an hour gone by while the page was away): the ten minutes are over, and
  // the test is graded with its answers.
  const second = await newPage(browser);
  await startAndAnswerTheFirstRow(second, server);
  await moveClock(second, 3600 * 1000);
  await reloadAsked(second);
  state = await waitFor(second, 'grading at once', (s) => s.box && s);
  assert.equal(state.box, 'Ваша оценка 2');
  assert.equal(state.rows[0].verdict, 'Верно!', 'with the answers typed');
  assert.equal(state.notice, '', 'time that ran out needs no word');
  await second.keyboard.press('Enter');
  await second.evaluate(() => localStorage.removeItem('clock-offset'));
  await second.close();
}

// A test in English: its separator comes back with it, and the answers in it are right.
async function englishTest(browser, server) {
  const page = await newPage(browser);
  await page.goto(`http://127.0.0.1:${server.address().port}/?lang=en`);
  await waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s);
  await click(page, 'Button1');
  let state = await waitFor(page, 'the ten problems',
                            (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  const label = state.separatorLabel;
  assert.match(label, /"\."/, `an English test is written with ".": ${label}`);
  const answers = problems(state, '.').map((row) => row.answer);
  await page.keyboard.type(answers[0]);
  await waitFor(page, 'the first answer', (s) => s.rows[0].entry === answers[0] && s);
  const after = await reloadAsked(page);
  assert.equal(after.separatorLabel, label, 'the separator after the reload');
  assert.equal(after.rows[0].entry, answers[0]);
  for (let i = 1; i < 10; ++i) {
    await page.focus(`#${after.rows[i].entryId}`);
    await page.keyboard.type(answers[i]);
  }
  await waitFor(page, 'the ten answers', (s) => s.rows.every((r, i) => r.entry === answers[i]) && s);
  await click(page, 'Button2');
  state = await waitFor(page, 'the box', (s) => s.box && s);
  assert.equal(state.box, 'Ваша оценка 5', 'the answers in "." are right after the reload');
  await page.keyboard.press('Enter');
  await page.close();
}

// The two time marks are said once each: a reload after either does not say it again.
async function timeMarksOnce(browser, server) {
  const page = await newPage(browser);
  await startAndAnswerTheFirstRow(page, server);
  for (const [mark, at] of [['Осталось 5 минут', 4 * 60 + 50], ['Осталось 1 минута', 50]]) {
    const now = seconds((await windowState(page)).timeLeft);
    await page.evaluate((ms) => window.clock.advance(ms), (now - at) * 1000);
    await waitFor(page, mark, (s) => s.announcer === mark && s);
    await reloadAsked(page);
    // Three changes of the time left, each seen: none says a mark.
    let last = '';
    for (let changes = 0; changes < 3;) {
      const s = await waitFor(page, 'the time left changing', (st) => st.timeLeft !== last && st);
      assert.equal(s.announcer, '', `${mark} is not said again after the reload (${s.timeLeft})`);
      last = s.timeLeft;
      ++changes;
    }
  }
  await page.evaluate(() => localStorage.removeItem('clock-offset'));
  await page.close();
}

async function changedRecord(browser, server) {
  const changes = [
    ['a problem changed', (r) => r.replace(/\n(\d+)(,\d+)?\t/, (m, d, f = '') => `\n${Number(d) + 1}${f}\t`)],
    ['the time run set back', (r) => r.replace(/^(.*\n.*\n)\d+\n/, '$10\n')],
    ['cut short', (r) => r.slice(0, r.length / 2)],
    ['not a record', () => '{"rows": []}'],
  ];
  for (const [what, change] of changes) {
    const page = await newPage(browser);
    const state = await startAndAnswerTheFirstRow(page, server);
    const record = await page.evaluate((key) => sessionStorage.getItem(key), RECORD);
    assert.ok(record, 'the test is recorded');
    await page.evaluate((changed) => localStorage.setItem('changed-record', changed), change(record));
    const after = await reloadAsked(page);
    assert.equal(after.notice, 'Сохранённый тест повреждён или изменён: начат новый тест.', what);
    assert.ok(after.started && !after.panel, `${what}: a new test waits for «Начать»`);
    // The bad record is gone: a reload before «Начать» has nothing to say.
    await page.reload();
    const again = await waitFor(page, 'the page reloaded', (s) => s.ready && s.started && s);
    assert.equal(again.notice, '', `${what}: said once`);
    await click(page, 'Button1');
    const fresh = await waitFor(page, 'the new problems', (s) => s.panel && s);
    assert.notEqual(sheetOf(fresh), sheetOf(state), `${what}: new problems`);
    assert.match(fresh.timeLeft, /^Осталось: (10:00|9:5\d)$/, `${what}: ten minutes`);
    await page.close();
  }
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a reload and Back during the test, and after', reloadDuringTheTest],
                               ['the renderer dying', crashedRenderer],
                               ['a duplicated tab', duplicatedTab],
                               ['the clock moved', movedClock],
                               ['an English test across a reload', englishTest],
                               ['the time marks across a reload', timeMarksOnce],
                               ['a changed record', changedRecord]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
