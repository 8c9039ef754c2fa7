// Reloads of the page in headless Chromium. Before «Начать» a reload asks nothing. While the
// test runs, leaving asks the browser's confirmation, and a reload in the same tab comes back to
// the same problems, the typed answers and the same deadline, kept in that tab's session
// storage only. After grading, a reload starts a new test and asks nothing.
//
//     node tests/web/reload.mjs --site build-web/site
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import {
  click, item, launchChromium, runCases, useLanguage, waitFor, windowTexts
} from './page.mjs';
import { boxOf, quotientText, rows, startAndAnswerTheFirstRow, started } from './sheet.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');

const secondsLeft = (texts) => {
  const label = item(texts, 'label', /^Осталось: \d+:\d\d$/);
  if (!label) return null;
  const [, minutes, seconds] = /(\d+):(\d\d)$/.exec(label.text);
  return Number(minutes) * 60 + Number(seconds);
};

// Reloads the page, answering the browser's question before leaving (if it asks) with `stay`
// or leave; resolves to the kind of question asked, or null.
async function reload(page, { stay = false } = {}) {
  let asked = null;
  const answer = async (dialog) => {
    asked = dialog.type();
    if (stay) await dialog.dismiss(); else await dialog.accept();
  };
  page.on('dialog', answer);
  if (stay) {
    // The reload that stays never finishes loading: it is started and left.
    await page.evaluate(() => { setTimeout(() => location.reload(), 0); });
    await new Promise((r) => setTimeout(r, 1000));
  } else {
    await page.reload();
  }
  page.off('dialog', answer);
  return asked;
}

async function reloadRun(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, 'ru-RU');
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);

  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  // A click on the page, as a pupil's, lets the page ask before it is left.
  await click(page, item(texts, 'label', 'Тест № 5'));
  assert.equal(await reload(page), null, 'before «Начать», a reload asks nothing');
  texts = await waitFor(page, 'the window with «Начать» again', (t) => started(t) && t);

  await click(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
  const sheet = rows(texts).map((r) => `${r.dividend} : ${r.divisor}`);
  const typed = rows(texts).slice(0, 3).map((r) => quotientText(r.dividend, r.divisor, ','));
  typed.push('12,5');
  for (const [i, answer] of typed.entries()) {
    await page.keyboard.type(answer);
    if (i < typed.length - 1) await page.keyboard.press('Tab');
  }
  texts = await waitFor(page, 'the typed answers', (t) =>
    rows(t).slice(0, typed.length).every((r, i) => r.entry === typed[i]) && t);
  const leftBefore = secondsLeft(texts);
  assert.ok(leftBefore > 500, `the time left shows (${leftBefore} s)`);

  // Staying on the page keeps everything as it is.
  assert.equal(await reload(page, { stay: true }), 'beforeunload',
               'leaving a running test asks first');
  texts = await windowTexts(page);
  assert.equal(rows(texts).length, 10, 'the test is still there after staying');

  await new Promise((r) => setTimeout(r, 2000));
  assert.equal(await reload(page), 'beforeunload', 'a reload of a running test asks first');
  texts = await waitFor(page, 'the same test after the reload', (t) =>
    rows(t).length === 10 && rows(t).slice(0, typed.length).every((r, i) => r.entry === typed[i]) && t);
  assert.deepEqual(rows(texts).map((r) => `${r.dividend} : ${r.divisor}`), sheet,
                   'the same problems');
  assert.ok(!started(texts), '«Начать» stays gone');
  assert.ok(item(texts, 'button', 'Готово!'));
  const leftAfter = secondsLeft(texts);
  assert.ok(leftAfter <= leftBefore - 2 && leftAfter >= leftBefore - 6,
            `the same deadline: ${leftBefore} s left before, ${leftAfter} s after`);
  const stored = await page.evaluate(() => ({ session: sessionStorage.length,
                                             local: localStorage.length,
                                             cookies: document.cookie }));
  assert.ok(stored.session > 0, 'the test is kept in the session storage');
  assert.deepEqual([stored.local, stored.cookies], [0, ''], 'and nowhere else');

  // A new tab is a new session: a new test.
  const other = await browser.newPage();
  await other.goto(page.url());
  await waitFor(other, 'a new test in a new tab', (t) => started(t) && rows(t).length === 0);
  await other.close();

  // Typing goes on into the resumed test, which is graded on what its fields hold.
  await click(page, rows(texts)[4].control);
  await page.keyboard.type('7');
  texts = await waitFor(page, 'the fifth answer', (t) => rows(t)[4].entry === '7' && t);
  await click(page, item(texts, 'button', 'Готово!'));
  texts = await waitFor(page, 'the mark\'s box', (t) => boxOf(t) && t);
  const verdicts = texts.filter((t) => /^(Верно|Ошибка)!$/.test(t.text))
    .sort((x, y) => x.top - y.top).map((t) => t.text);
  assert.deepEqual(verdicts.slice(0, 3), ['Верно!', 'Верно!', 'Верно!'],
                   'the answers typed before the reload are graded');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark', (t) => !boxOf(t) && item(t, 'label', /^Оценка {2}: \d$/));

  // Graded: the next load is a new test, and nothing asks.
  assert.equal(await reload(page), null, 'after grading, a reload asks nothing');
  texts = await waitFor(page, 'a new test after grading', (t) => started(t) && t);
  assert.equal(rows(texts).length, 0);
  assert.equal(await page.evaluate(() => sessionStorage.length), 0, 'the graded test is forgotten');
  assert.deepEqual(problems, []);
  await page.close();
}

// The clock cannot be turned back by a reload: a test whose ten minutes ran out while the page
// was away is graded as it comes back.
async function reloadAfterTheTime(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  let texts = await startAndAnswerTheFirstRow(page, server);
  await waitFor(page, 'the answer', (t) => rows(t)[0].entry !== '');
  await new Promise((r) => setTimeout(r, 500));
  // Ten minutes pass while the page is away: its clock runs on by as much after the reload.
  await page.evaluateOnNewDocument(() => {
    const realNow = Date.now;
    Date.now = () => realNow() + 10 * 60 * 1000;
  });
  await reload(page);
  texts = await waitFor(page, 'grading as the page comes back', (t) => boxOf(t) && t);
  assert.ok(item(boxOf(texts).inside, 'label', /^Ваша оценка \d$/));
  const verdicts = texts.filter((t) => /^(Верно|Ошибка)!$/.test(t.text))
    .sort((x, y) => x.top - y.top).map((t) => t.text);
  assert.equal(verdicts[0], 'Верно!', 'the answer typed before the reload is graded');
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a reload while the test runs', reloadRun],
                               ['a reload after the ten minutes', reloadAfterTheTime]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
