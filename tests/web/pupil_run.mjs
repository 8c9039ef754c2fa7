// A pupil's runs of the web page in headless Chromium, through real clicks and keys on the
// canvas, read through the page's list of the window's texts:
// - in Russian: «Начать», right and wrong answers computed from the problems shown (one typed
//   with the keypad's decimal key), Tab and Enter to «Готово!», the box over the verdicts with
//   the grade label still without its mark, the verdicts' colours, the mark after OK;
// - the ten minutes running out in a hidden tab whose timers the browser holds back: graded
//   at ten minutes by the page's own wake-up, and once only;
// - in English: the separator is ".", and the instructions say so;
// - ?lang=ru or ?lang=en in the address: that language's separator, whatever the browser's;
// - in a view smaller than the window: the page scrolls;
// - without WebAssembly: the page says so in Russian and downloads nothing more;
// - where WebGL is blocked, with or without a GPU: the test runs and is drawn all the same.
//
//     node tests/web/pupil_run.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { boxOf, quotientText, rows, startAndAnswerTheFirstRow, started } from './sheet.mjs';
import {
  click, decodePng, item, launchChromium, pixelsOf, pressKeypadDecimal, runCases, useLanguage,
  waitFor, windowTexts
} from './page.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

const WIDTH = 553, HEIGHT = 489;

async function openPage(browser, server, language, query = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, language);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.problems = problems;
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  return page;
}

async function screenshot(page, name) {
  if (!shots) return null;
  const png = await page.screenshot({ path: join(shots, `${name}.png`) });
  return png;
}

// --- the whole test, in Russian --------------------------------------------------------------

async function russianRun(browser, server) {
  const page = await openPage(browser, server, 'ru-RU');
  assert.equal(await page.title(), 'Деление десятичных дробей');
  const icon = await page.$eval('link[rel=icon]', (l) => l.getAttribute('href'));
  assert.equal(icon, 'decimal-division-test.svg');

  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  assert.equal(await page.$eval('#progress', (p) => p.value), 1, 'the progress bar was filled');
  assert.ok(await page.$eval('#loading', (l) => l.hidden), 'the progress bar is gone');
  const pageText = await page.$eval('body', (b) => b.innerText);
  assert.doesNotMatch(pageText, /\bQt\b|WebAssembly/, 'the page shows no toolkit name');
  const canvas = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  assert.deepEqual(canvas, [0, 0, WIDTH, HEIGHT], 'the canvas sits at the top-left corner');
  const window = item(texts, 'window', '');
  assert.ok(window, 'the test window is listed');
  assert.deepEqual([window.left, window.top, window.width, window.height], [0, 0, WIDTH, HEIGHT]);
  for (const label of ['Тест № 5', '5 класс', '"Деление десятичных дробей"',
                       'Задание: выполните действия за 10 минут',
                       'разделитель символ ","']) {
    assert.ok(item(texts, 'label', label), `the window shows «${label}»`);
  }
  assert.equal(rows(texts).length, 0, 'no problem is shown before «Начать»');
  await new Promise((r) => setTimeout(r, 300)); // the frame after the texts
  await screenshot(page, 'start');

  await click(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
  assert.ok(item(texts, 'button', 'Готово!'));
  assert.ok(!started(texts), '«Начать» is gone');
  assert.ok(item(texts, 'label', /^Осталось: (10:00|9:5\d)$/), 'the time left shows');

  // Rows 1 to 7 right (row 2 typed with the keypad's decimal key of an English keyboard
  // layout, which sends "."), row 8 written with the
  // other separator, row 9 off by a digit, row 10 left empty: seven right, mark 2.
  const problems = rows(texts);
  const answers = problems.map((p) => {
    const q = quotientText(p.dividend, p.divisor, ',');
    assert.ok(q, `row ${p.number}: ${p.dividend} : ${p.divisor} has an exact quotient`);
    return q;
  });
  const typed = answers.slice();
  typed[7] = answers[7].includes(',') ? answers[7].replace(',', '.') : `${answers[7]}.0`;
  typed[8] = `${answers[8]}1`;
  typed[9] = '';
  const right = [true, true, true, true, true, true, true, false, false, false];

  // The first entry has the focus after «Начать»; Tab walks on to the next.
  for (let i = 0; i < 10; ++i) {
    if (i === 1 && typed[1].includes(',')) {
      const [whole, fraction] = typed[1].split(',');
      await page.keyboard.type(whole);
      await pressKeypadDecimal(page, '.');
      await page.keyboard.type(fraction);
    } else {
      await page.keyboard.type(typed[i]);
    }
    if (i < 9) await page.keyboard.press('Tab');
  }
  texts = await waitFor(page, 'the answers in the entries', (t) => {
    const r = rows(t);
    return r.length === 10 && r.every((row, i) => row.entry === typed[i]) && t;
  });
  await screenshot(page, 'running');

  // Tab from the last entry to «Готово!», which Enter presses.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  texts = await waitFor(page, 'the mark\'s box', (t) => boxOf(t) && t);
  const box = boxOf(texts);
  assert.equal(box.count, 1);
  assert.ok(item(box.inside, 'label', 'Ваша оценка 2'), 'the box gives the mark 2');
  assert.ok(item(texts, 'label', 'Оценка  : '), 'the mark joins the grade label after the box');
  const verdicts = texts.filter((t) => t.kind === 'label' && /^(Верно|Ошибка)!$/.test(t.text))
    .sort((x, y) => x.top - y.top);
  assert.deepEqual(verdicts.map((v) => v.text), right.map((r) => (r ? 'Верно!' : 'Ошибка!')));
  for (const answer of answers) {
    assert.ok(texts.some((t) => t.kind === 'label' && t.text === answer &&
                         t.left > verdicts[0].left), `the correct quotient ${answer} shows`);
  }
  assert.ok(!item(texts, 'button', 'Готово!'), '«Готово!» is gone');
  assert.ok(rows(texts).every((r) => r.control.kind === 'closed-entry'), 'entries are closed');
  await new Promise((r) => setTimeout(r, 300));
  const boxShot = await screenshot(page, 'box');

  // The verdicts' colours: «Верно!» green, «Ошибка!» red, in the screenshot.
  if (boxShot) {
    const image = decodePng(boxShot);
    const tint = (v) => {
      const px = pixelsOf(image, v);
      const green = px.some(([r, g, b]) => g > 90 && g > r + 50 && g > b + 50);
      const red = px.some(([r, g, b]) => r > 150 && r > g + 80 && r > b + 80);
      return green ? 'green' : red ? 'red' : 'none';
    };
    // Rows the box does not cover.
    const uncovered = verdicts.filter((v) => v.top + v.height < box.frame.top ||
                                             v.top > box.frame.top + box.frame.height);
    assert.ok(uncovered.length > 0, 'some verdicts are not under the box');
    for (const v of uncovered) {
      assert.equal(tint(v), v.text === 'Верно!' ? 'green' : 'red', `the colour of ${v.text}`);
    }
  }

  await click(page, item(box.inside, 'button', 'OK'));
  texts = await waitFor(page, 'the mark on the window', (t) =>
    !boxOf(t) && item(t, 'label', 'Оценка  : 2') && t);
  await new Promise((r) => setTimeout(r, 300));
  await screenshot(page, 'graded');
  assert.deepEqual(page.problems, []);
  await page.close();
}

// --- the ten minutes in a hidden tab ----------------------------------------------------------

async function hiddenTimeOut(browser, server) {
  // The page's clock runs ten minutes on at once, and its timers are held back while the tab
  // is hidden, as a browser does when it lets them run only once a minute.
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(() => {
    const realNow = performance.now.bind(performance);
    let ahead = 0;
    performance.now = () => realNow() + ahead;
    const realSetTimeout = window.setTimeout.bind(window);
    let holding = false;
    const held = [];
    window.setTimeout = (callback, ms, ...args) => realSetTimeout(() => {
      const run = () => (typeof callback === 'function' ? callback(...args) : eval(callback));
      if (holding) held.push(run); else run();
    }, ms);
    window.clock = {
      advance(ms) { ahead += ms; },
      hold() { holding = true; },
      release() { holding = false; held.splice(0).forEach((run) => run()); },
      heldCount: () => held.length,
    };
  });
  let texts = await startAndAnswerTheFirstRow(page, server);

  const other = await browser.newPage();
  await other.bringToFront();
  await waitForHidden(page);
  await page.evaluate(() => window.clock.hold());
  await page.evaluate(() => window.clock.advance(10 * 60 * 1000 - 3000));
  const shifted = Date.now();
  await new Promise((r) => setTimeout(r, 1500));
  texts = await windowTexts(page);
  assert.ok(!boxOf(texts) && item(texts, 'button', 'Готово!'),
            'not graded before the ten minutes are up');

  texts = await waitFor(page, 'grading at ten minutes in the hidden tab', (t) => boxOf(t) && t,
                        4000);
  const late = Date.now() - shifted - 3000;
  assert.ok(late < 1000, `graded ${late} ms after the ten minutes`);
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  assert.ok(item(boxOf(texts).inside, 'label', 'Ваша оценка 2'));
  assert.ok(item(texts, 'label', 'Оценка  : '));

  // Another ten minutes and the held timers: still one box, one grading.
  await page.evaluate(() => window.clock.advance(10 * 60 * 1000));
  await page.evaluate(() => window.clock.release());
  await new Promise((r) => setTimeout(r, 1500));
  await page.bringToFront();
  texts = await waitFor(page, 'the box, back in view', (t) => boxOf(t) && t);
  assert.equal(boxOf(texts).count, 1, 'one box only');
  await new Promise((r) => setTimeout(r, 300));
  await screenshot(page, 'time-out');
  await page.keyboard.press('Enter');
  texts = await waitFor(page, 'the mark after the box', (t) =>
    !boxOf(t) && item(t, 'label', 'Оценка  : 2') && t);
  await new Promise((r) => setTimeout(r, 1500));
  texts = await windowTexts(page);
  assert.ok(!boxOf(texts), 'no second box');
  const verdicts = texts.filter((t) => /^(Верно|Ошибка)!$/.test(t.text));
  assert.equal(verdicts.filter((v) => v.text === 'Верно!').length, 1);
  assert.equal(verdicts.length, 10);
  await other.close();
  await page.close();
}

async function waitForHidden(page) {
  const until = Date.now() + 5000;
  while ((await page.evaluate(() => document.visibilityState)) !== 'hidden') {
    if (Date.now() > until) throw new Error('the page did not become hidden behind another tab');
    await new Promise((r) => setTimeout(r, 50));
  }
}

// --- English: the separator is "." -------------------------------------------------------------

async function englishSeparator(browser, server) {
  const page = await openPage(browser, server, 'en-US');
  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  assert.ok(item(texts, 'label', 'разделитель символ "."'), 'the instructions name "."');
  await click(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
  const problems = rows(texts);
  assert.ok(problems.some((p) => p.dividend.includes('.') || p.divisor.includes('.')),
            'the problems are written with "."');
  // The keypad's decimal key of a Russian keyboard layout sends ",": it types "." here.
  let keypadUsed = false;
  for (let i = 0; i < 10; ++i) {
    const answer = quotientText(problems[i].dividend, problems[i].divisor, '.');
    if (!keypadUsed && answer.includes('.')) {
      const [whole, fraction] = answer.split('.');
      await page.keyboard.type(whole);
      await pressKeypadDecimal(page, ',');
      await page.keyboard.type(fraction);
      keypadUsed = true;
    } else {
      await page.keyboard.type(answer);
    }
    if (i < 9) await page.keyboard.press('Tab');
  }
  assert.ok(keypadUsed, 'an answer had a separator for the keypad');
  await click(page, item(texts, 'button', 'Готово!'));
  texts = await waitFor(page, 'the mark\'s box', (t) => boxOf(t) && t);
  assert.ok(item(boxOf(texts).inside, 'label', 'Ваша оценка 5'));
  await page.keyboard.press('Enter');
  await waitFor(page, 'the mark 5', (t) => !boxOf(t) && item(t, 'label', 'Оценка  : 5'));
  assert.deepEqual(page.problems, []);
  await page.close();
}

// --- the teacher's choice in the address, over the browser's language ----------------------------

async function languageInAddress(browser, server) {
  for (const [browserLanguage, query, separator, other] of [['en-US', '?lang=ru', ',', '.'],
                                                           ['ru-RU', '?lang=en', '.', ','],
                                                           ['en-GB', '?lang=RU', ',', '.'],
                                                           ['ru-RU', '?lang=xx', ',', '.']]) {
    const page = await openPage(browser, server, browserLanguage, query);
    let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
    const what = `${query} in a browser in ${browserLanguage}`;
    assert.ok(item(texts, 'label', `разделитель символ "${separator}"`),
              `${what}: the instructions name "${separator}"`);
    await click(page, started(texts));
    texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
    assert.ok(!rows(texts).some((p) => p.dividend.includes(other) || p.divisor.includes(other)),
              `${what}: no problem is written with "${other}"`);
    const first = rows(texts)[0];
    await page.keyboard.type(quotientText(first.dividend, first.divisor, separator));
    await page.keyboard.press('Tab');
    await click(page, item(texts, 'button', 'Готово!'));
    texts = await waitFor(page, 'the verdicts', (t) => boxOf(t) && t);
    const verdicts = texts.filter((t) => /^(Верно|Ошибка)!$/.test(t.text))
      .sort((x, y) => x.top - y.top);
    assert.equal(verdicts[0].text, 'Верно!', `${what}: the answer with "${separator}" is right`);
    await page.close();
  }
}

// --- a view smaller than the window ------------------------------------------------------------

async function smallView(browser, server) {
  const page = await openPage(browser, server, 'ru-RU');
  await page.setViewport({ width: 400, height: 300 });
  await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  const scrolled = await page.evaluate(() => {
    window.scrollTo(1000, 1000);
    return [window.scrollX, window.scrollY];
  });
  assert.deepEqual(scrolled, [WIDTH - 400, HEIGHT - 300], 'the page scrolls to the window\'s far corner');
  const canvas = await page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight]);
  assert.deepEqual(canvas, [WIDTH, HEIGHT], 'the window keeps its size');
  await page.close();
}

// --- what the page says where the browser cannot run the test ----------------------------------

async function browserWithout(browser, server, missing, expected) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(missing);
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const problem = await page.$eval('#problem', (p) => (p.hidden ? '' : p.textContent));
  assert.match(problem, expected);
  assert.ok(await page.$eval('#loading', (l) => l.hidden), 'the progress bar is gone');
  assert.ok(!requested.some((path) => path.endsWith('.wasm')), 'the program is not downloaded');
  await page.close();
}

async function unableBrowsers(browser, server) {
  await browserWithout(browser, server, () => { delete window.WebAssembly; },
                       /^Этот браузер не может показать тест: он не умеет запускать WebAssembly\./);
}

// --- where WebGL is blocked: the test runs all the same ------------------------------------------

async function withoutWebGL(switches) {
  const browser = await launchChromium(switches);
  const server = await serveSite(options.site);
  try {
    const page = await openPage(browser, server, 'ru-RU');
    assert.equal(await page.evaluate(() => !!document.createElement('canvas').getContext('webgl')),
                 false, `WebGL is blocked with ${switches.join(' ')}`);
    let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
    await click(page, started(texts));
    texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
    const first = rows(texts)[0];
    const answer = quotientText(first.dividend, first.divisor, ',');
    await page.keyboard.type(answer);
    await waitFor(page, 'the typed answer', (t) => rows(t)[0].entry === answer);
    await new Promise((r) => setTimeout(r, 300));
    const shot = await page.screenshot();
    if (shots) await screenshot(page, `no-webgl${switches.length > 1 ? '-no-gpu' : ''}`);
    // The window is drawn: the problems panel's text is dark on light, not an empty page.
    const image = decodePng(shot);
    const dark = pixelsOf(image, first.control).filter(([r, g, b]) => r + g + b < 200).length;
    assert.ok(dark > 10, `the entry's digits are drawn (${dark} dark pixels)`);
    assert.deepEqual(page.problems, []);
    await page.close();
  } finally {
    await browser.close();
    server.close();
  }
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a whole test in Russian', russianRun],
                               ['the time-out in a hidden tab', hiddenTimeOut],
                               ['the separator in English', englishSeparator],
                               ['the language in the address', languageInAddress],
                               ['a view smaller than the window', smallView],
                               ['a browser without WebAssembly', unableBrowsers],
                               ['no WebGL', () => withoutWebGL(['--disable-webgl'])],
                               ['no GPU', () => withoutWebGL(['--disable-webgl', '--disable-gpu',
                                                              '--disable-software-rasterizer'])]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
