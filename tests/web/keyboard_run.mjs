// A whole test by keyboard alone, in Firefox ESR as Debian installs it (driven by the pinned
// puppeteer-core through WebDriver BiDi; no browser is downloaded), in Chromium or in WebKitGTK
// (Debian's MiniBrowser through WebKitWebDriver, tests/web/webkit.mjs), the site
// served by a real web server or the suite's own: Tab to «Начать», Enter, the ten answers typed (nine right, one
// wrong), Tab to «Готово!», Enter, the mark's box, Enter on its OK, the mark on the window and
// each row's verdict in its colour beside the right quotient. With --without, the features it
// names (tests/web/without.mjs) are taken from the browser before the page's script runs, as
// older browsers lack them.
// Then, in Chromium and Firefox with every feature:
// - a control on its way out takes no focus in its last second: Shift+Tab at once after Enter on
//   «Начать», Tab at once after Enter on the box's OK;
// - a folder whose logic file is cut, or whose page's script is missing or cut: the page says
//   that loading failed (its script, or its markup where the script never runs).
//
//     node tests/web/keyboard_run.mjs --site build-web/site [--server node|nginx|apache]
//         [--browser firefox|chromium|webkit] [--without dialog,locks,...]
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { layoutColour, runCases } from './page.mjs';
import { startServer } from './servers.mjs';
import {
  ROWS, launchChromium, launchFirefox, markFor, quotientText, readWindow, separatorShown, until, useLanguage, waitForStart,
  closeBrowser,
} from './site.mjs';
import { launchWebKit } from './webkit.mjs';
import { asScript, removeBeforeLoad } from './without.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, server: { type: 'string', default: 'node' },
             browser: { type: 'string', default: 'firefox' }, without: { type: 'string', default: '' } },
});
const without = options.without.split(',').filter(Boolean);
assert.ok(options.site, '--site DIR is needed');

const focused = (page) => page.evaluate(() => document.activeElement?.id ?? null);
const colour = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).color, id);

async function press(page, key, expected, what) {
  await page.keyboard.press(key);
  const now = await until(`the focus on ${expected} after ${what}`, async () => {
    const id = await focused(page);
    return id === expected && id;
  }, 10000).catch(async (error) => {
    throw new Error(`${error.message}; the focus is on ${await focused(page)}`);
  });
  return now;
}

async function keyboardRun(server) {
  const launch = { firefox: launchFirefox, chromium: launchChromium, webkit: launchWebKit }[options.browser];
  assert.ok(launch, `no browser ${options.browser}`);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    if (options.browser === 'chromium') await useLanguage(page, 'ru-RU');
    if (options.browser !== 'webkit') await removeBeforeLoad(page, without);
    await page.goto(`${server.origin}/`);
    await waitForStart(page);
    const separator = await separatorShown(page);
    assert.equal(separator, ',', 'a Russian browser writes the test with ","');
    await press(page, 'Tab', 'Button1', 'the first Tab');
    await press(page, 'Enter', 'Edit1', 'Enter on «Начать»');
    const ids = ROWS.flatMap((r) => [r.dividend, r.divisor]);
    const sheet = await readWindow(page, ids);
    const right = ROWS.map((r) => quotientText(sheet[r.dividend].text.trim(), sheet[r.divisor].text.trim(), separator));
    assert.ok(right.every(Boolean), `every problem has an exact quotient: ${JSON.stringify(sheet)}`);
    // Nine right; the last with a digit too many.
    const typed = right.map((q, i) => (i === 9 ? `${q}1` : q));
    for (let i = 0; i < 10; ++i) {
      if (i > 0) await press(page, 'Tab', ROWS[i].entry, `Tab from row ${i}`);
      await page.keyboard.type(typed[i]);
      const { [ROWS[i].entry]: entry } = await readWindow(page, [ROWS[i].entry]);
      assert.equal(entry.text, typed[i], `row ${i + 1} holds what was typed`);
    }
    await press(page, 'Tab', 'Button2', 'Tab from row 10');
    await press(page, 'Enter', 'MessageOk', 'Enter on «Готово!»');
    const mark = markFor(9);
    const box = await readWindow(page, ['MessageBox', 'MessageText']);
    assert.ok(box.MessageBox.shown, 'the mark\'s box is open');
    assert.equal(box.MessageText.text.trim(), `Ваша оценка ${mark}`);
    // The box closed, the focus is on the grade label, which has the mark.
    await press(page, 'Enter', 'Label77', 'Enter on OK');
    const graded = await until('the mark on the window', async () => {
      const seen = await readWindow(page, ['MessageBox', 'Label77']);
      return !seen.MessageBox.shown && seen.Label77.shown && seen.Label77.text !== 'Оценка  : ' && seen;
    }, 10000);
    assert.equal(graded.Label77.text, `Оценка  : ${mark}`);
    const verdicts = await readWindow(page, ROWS.flatMap((r) => [r.verdict, r.answer]));
    const green = await layoutColour(page, 'green'), red = await layoutColour(page, 'red');
    for (let i = 0; i < 10; ++i) {
      const verdict = verdicts[ROWS[i].verdict];
      assert.ok(verdict.shown && verdicts[ROWS[i].answer].shown, `row ${i + 1}'s verdict and answer show`);
      assert.equal(verdict.text.trim(), i === 9 ? 'Ошибка!' : 'Верно!', `row ${i + 1}'s verdict`);
      assert.equal(await colour(page, ROWS[i].verdict), i === 9 ? red : green, `row ${i + 1}'s colour`);
      assert.equal(verdicts[ROWS[i].answer].text.trim(), right[i], `row ${i + 1}'s quotient`);
    }
    if (without.includes('dialog')) {
      assert.equal(await page.evaluate(() => document.getElementById('MessageBox').tagName), 'X-DIALOG',
                   'the box is the page\'s own');
    }
    console.log(`  ${(await browser.version())}${without.length ? ` without ${without.join(', ')}` : ''}: typed ${typed.join(' ')}; the mark ${mark}`);
  } finally {
    await closeBrowser(browser);
  }
}

const launch = () => (options.browser === 'firefox' ? launchFirefox() : launchChromium());

// What has the focus right after `key`, while the control that had it is on its way out.
async function focusAtOnce(page, key) {
  await page.keyboard.press(key);
  return focused(page);
}

async function leavingControls(server) {
  const browser = await launch();
  try {
    // The box's OK: Tab at once after Enter on it.
    let page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    await waitForStart(page);
    await press(page, 'Tab', 'Button1', 'the first Tab');
    await press(page, 'Enter', 'Edit1', 'Enter on «Начать»');
    for (let i = 1; i < 10; ++i) await press(page, 'Tab', ROWS[i].entry, `Tab from row ${i}`);
    await press(page, 'Tab', 'Button2', 'Tab from row 10');
    await press(page, 'Enter', 'MessageOk', 'Enter on «Готово!»');
    await press(page, 'Enter', 'Label77', 'Enter on OK');
    const next = await focusAtOnce(page, 'Tab');
    assert.notEqual(next, 'MessageOk', 'Tab at once after OK lands on it, unseen');
    await page.close();
    // «Начать»: Shift+Tab at once after Enter on it (last: the focus then leaves the page).
    page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    await waitForStart(page);
    await press(page, 'Tab', 'Button1', 'the first Tab');
    await press(page, 'Enter', 'Edit1', 'Enter on «Начать»');
    await page.keyboard.down('Shift');
    const back = await focusAtOnce(page, 'Tab');
    await page.keyboard.up('Shift');
    assert.notEqual(back, 'Button1', 'Shift+Tab at once after Enter on «Начать» lands on it, unseen');
    await page.close();
  } finally {
    await closeBrowser(browser);
  }
}

// Copies of the site beside it: the logic cut in half, the page's script missing, the script
// cut in half (each with a gzipped copy of what it holds, for nginx).
function brokenCopies(from, root) {
  const cut = (dir, pattern) => {
    const name = readdirSync(dir).find((n) => pattern.test(n));
    const data = readFileSync(join(dir, name));
    writeFileSync(join(dir, name), data.subarray(0, data.length >> 1));
    writeFileSync(join(dir, `${name}.gz`), gzipSync(data.subarray(0, data.length >> 1)));
  };
  const copies = {};
  for (const [folder, change] of [
    ['cut-logic', (dir) => cut(dir, /^logic-.*\.wasm$/)],
    ['no-script', (dir) => readdirSync(dir).filter((n) => /^page-.*\.js/.test(n))
      .forEach((n) => rmSync(join(dir, n)))],
    ['cut-script', (dir) => cut(dir, /^page-.*\.js$/)],
  ]) {
    const dir = join(root, folder);
    mkdirSync(dir);
    for (const name of readdirSync(from)) cpSync(join(from, name), join(dir, name));
    change(dir);
    copies[folder] = `/${folder}/`;
  }
  return copies;
}

async function failedLoads(server, copies) {
  const browser = await launch();
  try {
    for (const [what, path] of Object.entries(copies)) {
      const page = await browser.newPage();
      await page.goto(`${server.origin}${path}`);
      const said = await until(`the page with its ${what} to say that loading failed`, () => page.evaluate(() => {
        const markup = document.getElementById('LoadFailed');
        const problem = document.getElementById('problem');
        if (markup && markup.checkVisibility({ visibilityProperty: true })) return markup.textContent;
        return problem && !problem.hidden && problem.textContent;
      }), 30000);
      assert.match(said.replace(/\s+/g, ' '),
                   /^Не удалось загрузить тест\. Проверьте подключение к сети и обновите страницу\.$/,
                   `${what}: ${said}`);
      await page.close();
    }
  } finally {
    await closeBrowser(browser);
  }
}

// The site as a school would copy it, in a folder every server's user may read.
const site = mkdtempSync(join(tmpdir(), 'ddt-keyboard-'));
cpSync(options.site, site, { recursive: true });
// WebDriver has no script before the page's: the removers go into the page as its first script.
if (options.browser === 'webkit' && without.length) {
  writeFileSync(join(site, 'without-features.js'), asScript(without));
  const index = readFileSync(join(site, 'index.html'), 'utf8');
  const changed = index.replace('<script ', '<script src="without-features.js"></script>\n<script ');
  writeFileSync(join(site, 'index.html'), changed);
  writeFileSync(join(site, 'index.html.gz'), gzipSync(changed));
}
const copies = brokenCopies(options.site, site);
const server = await startServer(options.server, site);
const cases = [[`a whole test by keyboard in ${options.browser} (${options.server})` +
                `${without.length ? ` without ${without.join(', ')}` : ''}`, () => keyboardRun(server)]];
if (options.browser !== 'webkit' && !without.length) {
  cases.push([`no focus on a control on its way out in ${options.browser}`, () => leavingControls(server)],
             [`a cut logic, a missing or cut script in ${options.browser}`, () => failedLoads(server, copies)]);
}
const failed = await runCases(cases);
await server.close();
rmSync(site, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
