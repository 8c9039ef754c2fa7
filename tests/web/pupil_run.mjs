// A pupil's runs of the web page in headless Chromium, through real clicks and keys on its
// elements:
// - in Russian: only the title, the instructions and «Начать» at first (no problem anywhere in
//   the page), the window at its own size; «Начать» puts the focus on row 1; right and wrong answers computed from the
//   problems shown (one typed with the keypad's decimal key), Enter and Esc in a field pressing
//   nothing, a character that draws nothing refused, Tab through the rows to «Готово!», Space on
//   it, the box over the verdicts with the grade label still without its mark, the verdicts'
//   colours, the mark after OK with the focus on it, the entries closed;
// - the ten minutes running out in a hidden tab whose timers the browser slows (its throttling
//   left on) and the page's own timers held: graded at ten minutes by the worker's wake-up, once;
//   the time left red in the last minute;
// - in English: the separator is ".", and the instructions say so; ?lang=ru or ?lang=en in the
//   address: that language's separator, whatever the browser's;
// - the browser's dark colours: the verdicts readable (4.5:1 or more);
// - in a view as wide as the window and shorter: the page scrolls and the window keeps its size
//   (narrower views have it in one column: views.mjs);
// - without WebAssembly or TextEncoder, with the logic's file missing or cut, the style sheet
//   missing, under a content policy that forbids WebAssembly: a Russian message; the page's
//   script missing or cut: the markup's own word that loading failed, «Начать» unavailable;
//   under the policy the page asks for, the test runs, compiled as it downloads
//   (instantiateStreaming), the logic downloaded once;
// - «Начать» pressed before the logic has come starts the test once it has;
// - a paste of 200,000 characters into an answer field is cut to 40;
// - the site's files: each named after its content (but index.html and service-worker.js), each
//   listed in build.json with its SHA-256 and size.
//
//     node tests/web/pupil_run.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite, problems, startAndAnswerTheFirstRow } from './sheet.mjs';
import {
  click, launchChromium, layoutColour, pressKeypadDecimal, runCases, useLanguage, waitFor,
  windowState,
} from './page.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

const WIDTH = 553, HEIGHT = 489;
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function newPage(browser, language = 'ru-RU') {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, language);
  const problemsSeen = [];
  page.on('pageerror', (error) => problemsSeen.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problemsSeen.push(`console: ${message.text()}`);
  });
  page.problems = problemsSeen;
  return page;
}

async function screenshot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, `${name}.png`) });
}

// The contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// --- the whole test, in Russian --------------------------------------------------------------

async function russianRun(browser, server) {
  const page = await newPage(browser);
  const streamed = [];
  const logicAsked = [];
  page.on('request', (r) => { if (/\.wasm$/.test(r.url())) logicAsked.push(r.resourceType()); });
  await page.evaluateOnNewDocument(() => {
    const real = WebAssembly.instantiateStreaming;
    window.streamedCalls = 0;
    WebAssembly.instantiateStreaming = (...args) => {
      window.streamedCalls += 1;
      return real.apply(WebAssembly, args);
    };
  });
  let state = await openSite(page, server);
  assert.equal(await page.title(), 'Деление десятичных дробей');
  assert.equal(await page.$eval('html', (h) => h.lang), 'ru');
  assert.equal(await page.evaluate(() => window.streamedCalls), 1,
               'the logic compiles as it downloads');
  assert.equal(logicAsked.length, 1,
               `the logic is downloaded once, the script taking what the markup asked for (${logicAsked})`);
  void streamed;
  assert.equal(state.separatorLabel, 'разделитель символ ","');
  assert.deepEqual(await page.$eval('#Form1', (f) => {
    const r = f.getBoundingClientRect();
    return [r.width, r.height];
  }), [WIDTH, HEIGHT], 'a desktop browser shows the window at its own size (not a tablet\'s)');
  assert.ok(!state.panel && !state.done && state.gradeLabel === null && state.timeLeft === null,
            'before «Начать» only the title, the instructions and «Начать» show');
  assert.ok(state.rows.every((r) => r.dividend === '' && r.divisor === ''),
            'no problem is in the page before the start');
  await screenshot(page, 'start');

  await click(page, 'Button1');
  state = await waitFor(page, 'the ten problems', (s) => s.panel && s);
  assert.equal(state.focus, 'Edit1', 'the focus is on row 1 after «Начать»');
  assert.ok(!state.started && state.done, '«Начать» gives way to «Готово!»');
  assert.match(state.timeLeft, /^Осталось: (10:00|9:5\d)$/);
  assert.equal(await page.$eval('#TimeLeft', (t) => t.getAttribute('role')), 'timer');
  const sheet = problems(state);
  assert.ok(sheet.every((p) => p.answer !== null), 'every quotient ends');

  // Rows 1 to 8 right (the first of them with a separator through the keypad's decimal key,
  // which a Russian layout sends as "," and an English one as "."), row 9 with "." for "," and
  // row 10 empty: mark 3.
  const keypadRow = sheet.slice(0, 8).findIndex((p) => p.answer.includes(','));
  for (let i = 0; i < 8; ++i) {
    const answer = sheet[i].answer;
    if (i === keypadRow) {
      const [whole, fraction] = answer.split(',');
      await page.keyboard.type(whole);
      await pressKeypadDecimal(page, '.');
      await page.keyboard.type(fraction);
    } else {
      await page.keyboard.type(answer);
    }
    if (i === 4) {
      // Enter and Esc in a field press nothing; a character that draws nothing is refused.
      await page.keyboard.press('Enter');
      await page.keyboard.press('Escape');
      await page.keyboard.sendCharacter('\u200b');
      await page.keyboard.sendCharacter('\u00ad');
    }
    await page.keyboard.press('Tab');
  }
  await page.keyboard.type(sheet[8].answer.includes(',') ? sheet[8].answer.replace(',', '.')
                                                         : `${sheet[8].answer}.0`);
  await page.keyboard.press('Tab');
  state = await windowState(page);
  assert.equal(state.focus, 'Edit10', 'Tab goes through the rows in order');
  assert.equal(state.box, null, 'nothing graded yet');
  assert.equal(state.rows[4].entry, sheet[4].answer, 'what draws nothing was refused');
  if (keypadRow >= 0) {
    assert.equal(state.rows[keypadRow].entry, sheet[keypadRow].answer, 'the keypad typed the separator');
  }
  await page.keyboard.press('Tab');
  assert.equal((await windowState(page)).focus, 'Button2', 'then to «Готово!»');
  await screenshot(page, 'answered');
  await page.keyboard.press('Space');

  state = await waitFor(page, 'the mark\'s box', (s) => s.box && s);
  assert.equal(state.box, 'Ваша оценка 3');
  assert.equal(state.gradeLabel, 'Оценка  : ', 'behind the box, the grade label has no mark');
  assert.ok(!state.done, '«Готово!» is gone');
  const green = await layoutColour(page, 'green'), red = await layoutColour(page, 'red');
  state.rows.forEach((row, i) => {
    assert.equal(row.answer, sheet[i].answer, `row ${i + 1} shows its quotient`);
    assert.equal(row.verdict, i < 8 ? 'Верно!' : 'Ошибка!', `row ${i + 1}'s verdict`);
    assert.equal(row.verdictColour, i < 8 ? green : red);
  });
  await screenshot(page, 'box');
  await page.keyboard.press('Enter');
  // The mark joins the grade label once the box has closed.
  state = await waitFor(page, 'the mark after the box',
                        (s) => !s.box && s.gradeLabel === 'Оценка  : 3' && s);
  assert.equal(state.focus, 'Label77', 'the focus is on the mark after the box');
  assert.ok(state.rows.every((r) => r.disabled), 'the entries are closed');
  await page.focus('#Edit10');
  await page.keyboard.type('7');
  assert.equal((await windowState(page)).rows[9].entry, '', 'typing after grading does nothing');
  assert.equal(state.timeLeft, null, 'the time left is gone');
  await screenshot(page, 'graded');
  assert.deepEqual(page.problems, []);
  await page.close();
}

// --- the ten minutes in a hidden tab ----------------------------------------------------------

// The page's clock runs on at will, and its own timers are held while `hold` is on, as a
// browser's that lets a hidden tab's timers run once a minute. The worker's are its own.
function scriptedClock() {
  const realNow = performance.now.bind(performance);
  const realDate = Date.now;
  let ahead = 0;
  performance.now = () => realNow() + ahead;
  Date.now = () => realDate() + ahead;
  let holding = false;
  const held = [];
  for (const name of ['setTimeout', 'setInterval']) {
    const real = window[name].bind(window);
    window[name] = (callback, ms, ...args) => real(() => {
      if (holding) held.push(() => callback(...args)); else callback(...args);
    }, ms);
  }
  window.clock = {
    advance(ms) { ahead += ms; },
    hold() { holding = true; },
    release() { holding = false; held.splice(0).forEach((run) => run()); },
  };
}

async function waitForHidden(page) {
  const until = Date.now() + 5000;
  while ((await page.evaluate(() => document.visibilityState)) !== 'hidden') {
    if (Date.now() > until) throw new Error('the page did not become hidden behind another tab');
    await sleep(50);
  }
}

async function hiddenTimeOut(_, server) {
  const browser = await launchChromium([], { throttle: true });
  try {
    const page = await newPage(browser);
    await page.evaluateOnNewDocument(scriptedClock);
    await startAndAnswerTheFirstRow(page, server);

    // The last minute: the time left in red.
    await page.evaluate(() => window.clock.advance(9 * 60 * 1000 + 30 * 1000));
    let state = await waitFor(page, 'the last minute', (s) => /^Осталось: 0:[23]\d$/.test(s.timeLeft) && s);
    assert.equal(state.timeLeftColour, await layoutColour(page, 'red'), 'red in the last minute');

    const other = await browser.newPage();
    await other.bringToFront();
    await waitForHidden(page);
    await page.evaluate(() => window.clock.hold());
    await page.evaluate(() => window.clock.advance(30 * 1000 - 3000));
    const shifted = Date.now();
    await sleep(1500);
    state = await windowState(page);
    assert.ok(!state.box && state.done, 'not graded before the ten minutes are up');
    state = await waitFor(page, 'grading at ten minutes in the hidden tab', (s) => s.box && s, 4000);
    const late = Date.now() - shifted - 3000;
    assert.ok(late < 1000, `graded ${late} ms after the ten minutes`);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    assert.equal(state.box, 'Ваша оценка 2');
    assert.equal(state.rows[0].verdict, 'Верно!');

    // Another ten minutes and the held timers: still one grading.
    await page.evaluate(() => window.clock.advance(10 * 60 * 1000));
    await page.evaluate(() => window.clock.release());
    await sleep(1000);
    await page.bringToFront();
    await page.keyboard.press('Enter');
    state = await waitFor(page, 'the mark after the box', (s) => !s.box && s);
    await sleep(1500);
    state = await windowState(page);
    assert.equal(state.box, null, 'no second box');
    assert.equal(state.gradeLabel, 'Оценка  : 2', 'the mark once');
    await other.close();
    await page.close();
  } finally {
    await browser.close();
  }
}

// --- the separator ------------------------------------------------------------------------------

async function separatorOf(browser, server, language, query, expected) {
  const page = await newPage(browser, language);
  let state = await openSite(page, server, query);
  assert.equal(state.separatorLabel, `разделитель символ "${expected}"`,
               `${language} ${query}: the instructions name "${expected}"`);
  await click(page, 'Button1');
  state = await waitFor(page, 'the ten problems', (s) => s.panel && s);
  const other = expected === ',' ? '.' : ',';
  assert.ok(state.rows.some((r) => `${r.dividend}${r.divisor}`.includes(expected)) &&
            state.rows.every((r) => !`${r.dividend}${r.divisor}`.includes(other)),
            `the problems are written with "${expected}"`);
  // The keypad's decimal key types the separator, whatever the layout sends, where the caret is:
  // here put in last, between the digits typed first.
  await page.keyboard.type('15');
  await page.keyboard.press('ArrowLeft');
  await pressKeypadDecimal(page, other);
  assert.equal((await windowState(page)).rows[0].entry, `1${expected}5`);
  // Behind the box the field shows what the test graded: the separator reached it.
  await click(page, 'Button2');
  state = await waitFor(page, 'the box', (s) => s.box && s);
  assert.equal(state.rows[0].entry, `1${expected}5`, 'the test graded what the keypad typed');
  await page.close();
}

async function separators(browser, server) {
  await separatorOf(browser, server, 'en-US', '', '.');
  await separatorOf(browser, server, 'en-US', '?lang=ru', ',');
  await separatorOf(browser, server, 'ru-RU', '?lang=en', '.');
}

// --- the browser's dark colours -----------------------------------------------------------------

async function darkColours(browser, server) {
  const page = await newPage(browser);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  await startAndAnswerTheFirstRow(page, server);
  await click(page, 'Button2');
  await waitFor(page, 'the box', (s) => s.box && s);
  const background = await page.$eval('#Form1', (f) => getComputedStyle(f).backgroundColor);
  const text = await page.$eval('#Label4', (l) => getComputedStyle(l).color);
  const state = await windowState(page);
  assert.ok(contrast(text, background) >= 7, `the text on a dark window (${text} on ${background})`);
  assert.ok(contrast(background, 'rgb(255, 255, 255)') > 10, `the window is dark (${background})`);
  const right = state.rows[0].verdictColour, wrong = state.rows[1].verdictColour;
  assert.ok(contrast(right, background) >= 4.5, `«Верно!» ${right} on ${background}`);
  assert.ok(contrast(wrong, background) >= 4.5, `«Ошибка!» ${wrong} on ${background}`);
  await screenshot(page, 'dark');
  await page.close();
}

// --- a view smaller than the window -------------------------------------------------------------

async function smallView(browser, server) {
  const page = await newPage(browser);
  await page.setViewport({ width: WIDTH, height: 300 });
  await openSite(page, server);
  const size = await page.$eval('#Form1', (f) => [f.offsetWidth, f.offsetHeight]);
  assert.deepEqual(size, [WIDTH, HEIGHT], 'the window keeps its size');
  const scale = await page.$eval('#Form1', (f) => f.getBoundingClientRect().width / f.offsetWidth);
  assert.equal(scale, 1, 'the window at 1 ×');
  await page.evaluate(() => window.scrollTo(10000, 10000));
  const scrolled = await page.evaluate(() => [scrollX, scrollY]);
  assert.ok(scrolled[1] >= HEIGHT - 300, `the page scrolls to the window's bottom (${scrolled})`);
  await page.close();
}

// --- what the page says where it cannot run -------------------------------------------------------

async function cannotRun(browser, site, { before = null, serve = {}, expected }) {
  const server = await serveSite(site, 0, null, serve);
  try {
    const page = await browser.newPage();
    if (before) await page.evaluateOnNewDocument(before);
    const requested = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const problem = await page.waitForFunction(
      () => !document.getElementById('problem').hidden &&
        document.getElementById('problem').textContent, { timeout: 10000 })
      .then((h) => h.jsonValue());
    assert.match(problem, expected);
    assert.equal(await page.$eval('#problem', (p) => p.getAttribute('role')), 'alert',
                 'a screen reader is told at once');
    assert.ok(await page.$eval('#Form1', (f) => f.hidden), 'the window is not left half working');
    await page.close();
    return requested;
  } finally {
    server.close();
  }
}

async function unableBrowsers(browser) {
  const site = options.site;
  const tooOld = /^Этот браузер не может показать тест: он не умеет запускать WebAssembly\. Откройте/;
  // The markup asks for the logic as soon as it is read, before the script can know that the
  // browser cannot run it; the script never asks for it again.
  const once = (requested) => requested.filter((p) => p.endsWith('.wasm')).length <= 1;
  let requested = await cannotRun(browser, site, {
    before: () => { delete window.WebAssembly; }, expected: tooOld });
  assert.ok(once(requested), `the logic is downloaded once at most (${requested})`);
  // Edge before 79: WebAssembly, but no TextEncoder.
  requested = await cannotRun(browser, site, {
    before: () => { delete window.TextEncoder; },
    expected: /^Этот браузер не может показать тест\. Откройте страницу в другом браузере/ });
  assert.ok(once(requested), `the logic is downloaded once at most (${requested})`);
  const notLoaded = /^Не удалось загрузить тест\. Проверьте подключение к сети и обновите страницу\.$/;
  await cannotRun(browser, site, { serve: { missing: /\.wasm$/ }, expected: notLoaded });
  // A logic file cut on its way is the loading's fault, not the browser's.
  await cannotRun(browser, site, { serve: { cut: /\.wasm$/ }, expected: notLoaded });
  await cannotRun(browser, site, { serve: { missing: /\.css$/ }, expected: notLoaded });
  await cannotRun(browser, site, {
    serve: { headers: { 'Content-Security-Policy': "default-src 'self'" } },
    expected: /^Настройки сайта .*WebAssembly запрещён/ });
  // The page's script missing (a new index.html copied before its script) or cut: the markup
  // itself says so, and «Начать» shows as unavailable.
  await markupSaysNotLoaded(browser, site, { missing: /^\/page-.*\.js$/ });
  await markupSaysNotLoaded(browser, site, { cut: /^\/page-.*\.js$/ });
}

// Where the page's script never runs, the markup's own word comes after a while, in sight, and
// «Начать» is unavailable (a screen reader says so) rather than dead.
async function markupSaysNotLoaded(browser, site, serve) {
  const server = await serveSite(site, 0, null, serve);
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const said = await page.waitForFunction(() => {
      const word = document.getElementById('LoadFailed');
      return word && word.checkVisibility({ visibilityProperty: true }) &&
        word.getBoundingClientRect().height > 0 && word.textContent;
    }, { timeout: 30000 }).then((h) => h.jsonValue()).catch(async (error) => {
      throw new Error(`no word of the failed load (${JSON.stringify(serve)}): ${error.message}; ` +
                      `the page shows: ${await page.evaluate(() => document.body.innerText)}`);
    });
    assert.match(said.replace(/\s+/g, ' '),
                 /^Не удалось загрузить тест\. Проверьте подключение к сети и обновите страницу\.$/);
    assert.equal(await page.$eval('#LoadFailed', (p) => p.getAttribute('role')), 'alert');
    assert.ok(await page.$eval('#Button1', (b) => b.disabled), '«Начать» is unavailable');
    const find = (node) => (node.role === 'button' && node.name === 'Начать' ? node
      : (node.children ?? []).map(find).find(Boolean));
    const button = find(await page.accessibility.snapshot());
    assert.ok(button?.disabled, `a screen reader hears «Начать» unavailable: ${JSON.stringify(button)}`);
    await page.close();
  } finally {
    server.close();
  }
}

// «Начать» pressed as soon as it can be, before the logic has come (its file held back): the
// press starts the test once the logic is ready, and the focus goes to row 1.
async function earlyPress(browser) {
  const server = await serveSite(options.site, 0, null, { slow: /\.wasm$/, slowMs: 4000 });
  try {
    const page = await newPage(browser);
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => !document.getElementById('Button1').disabled,
                               { timeout: 20000 });
    const before = await windowState(page);
    assert.ok(!before.ready, 'the logic is still on its way when «Начать» is pressed');
    await page.focus('#Button1');
    await page.keyboard.press('Enter');
    const state = await waitFor(page, 'the ten problems after the early press',
                                (s) => s.ready && s.panel && s.rows.every((r) => r.dividend) && s);
    assert.equal(state.focus, 'Edit1', 'the focus is on row 1');
    assert.match(state.timeLeft, /^Осталось: (10:00|9:5\d)$/);
    assert.deepEqual(page.problems, []);
    await page.close();
  } finally {
    server.close();
  }
}

// An answer field takes no more than any real answer needs: a long paste is cut, and the running
// record stays small.
async function longPaste(browser, server) {
  const page = await newPage(browser);
  await openSite(page, server);
  await click(page, 'Button1');
  await waitFor(page, 'the ten problems', (s) => s.panel && s.focus === 'Edit1' && s);
  const session = await page.createCDPSession();
  await session.send('Input.insertText', { text: '1'.repeat(200000) });
  await session.detach();
  const state = await waitFor(page, 'the pasted answer', (s) => s.rows[0].entry && s);
  assert.equal(state.rows[0].entry, '1'.repeat(40), 'the paste is cut to 40 characters');
  const recordSize = await page.evaluate(() => {
    const key = Object.keys(sessionStorage).find((k) => /record/.test(k));
    return key ? sessionStorage.getItem(key).length : -1;
  });
  assert.ok(recordSize > 0 && recordSize < 4000, `the running record is small (${recordSize})`);
  await page.close();
}

// The policy the page asks for (docs/web.md): nothing refused, the test runs.
async function underThePolicy(browser) {
  const server = await serveSite(options.site, 0, null,
                                 { headers: { 'Content-Security-Policy': POLICY } });
  try {
    const page = await newPage(browser);
    await page.evaluateOnNewDocument(() => {
      window.refused = [];
      document.addEventListener('securitypolicyviolation',
                                (e) => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    const state = await startAndAnswerTheFirstRow(page, server);
    assert.ok(state.rows[0].entry, 'the test runs');
    await click(page, 'Button2');
    await waitFor(page, 'the box', (s) => s.box && s);
    assert.deepEqual(await page.evaluate(() => window.refused), []);
    assert.deepEqual(page.problems, []);
    await page.close();
  } finally {
    server.close();
  }
}

// --- the site's files --------------------------------------------------------------------------

// Every file but index.html and service-worker.js is named after its content, so that no browser
// or cache can mix two builds; build.json lists every file with its SHA-256 and size.
async function siteFiles() {
  const site = options.site;
  const build = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
  const listed = new Set(build.files.map((f) => f.name));
  for (const name of readdirSync(site)) {
    if (name !== 'build.json' && !name.endsWith('.gz')) assert.ok(listed.has(name), `${name} is in build.json`);
  }
  for (const file of build.files) {
    const data = readFileSync(join(site, file.name));
    const sum = createHash('sha256').update(data).digest('hex');
    assert.equal(file.sha256, sum, `${file.name}'s SHA-256 in build.json`);
    assert.equal(file.bytes, data.length, `${file.name}'s size in build.json`);
    if (file.name === 'index.html' || file.name === 'service-worker.js') continue;
    const named = (file.name.match(/[0-9a-f]{8,}/g) ?? []).some((hex) => sum.startsWith(hex));
    assert.ok(named, `${file.name} is named after its content (${sum.slice(0, 12)}…)`);
  }
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a whole test in Russian', russianRun],
                               ['the time-out in a hidden tab', hiddenTimeOut],
                               ['the separator of the language', separators],
                               ['the browser\'s dark colours', darkColours],
                               ['a view smaller than the window', smallView],
                               ['where the page cannot run', unableBrowsers],
                               ['«Начать» pressed before the logic has come', earlyPress],
                               ['a long paste into an answer field', longPaste],
                               ['under the content policy', underThePolicy],
                               ['the site\'s files', siteFiles]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
