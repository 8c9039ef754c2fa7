// The page's window against the window's layout itself (layout.json, which make_page writes
// from ui/window_layout.h beside the page), in headless Chromium: every control's place, size,
// text, face and font size, the rows' cells, the window's size, the verdicts' colours and how
// long an announcement stays. A value of the layout that the page's style sheet or script
// restates, or that make_page writes wrong, shows here as the page differing from the layout.
//
//     node tests/web/layout.mjs --site build-web/site --layout build-web/page/layout.json
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite } from './sheet.mjs';
import { click, launchChromium, runCases, useLanguage, waitFor } from './page.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, layout: { type: 'string' } },
});
assert.ok(options.site && options.layout, '--site DIR and --layout FILE are needed');
const layout = JSON.parse(readFileSync(options.layout, 'utf8'));

// What the page shows of an element: its place in the window or the panel, its size, its text
// (a group box's: its legend's), the first face of its font and its font size.
async function drawn(page, id) {
  return page.$eval(`#${id}`, (e) => {
    const text = e.tagName === 'FIELDSET' ? e.querySelector('legend') : e;
    const style = getComputedStyle(text);
    // From the corner of the window or of the problems panel, as the desktop places them.
    const parent = e.parentElement.closest('#GroupBox1, #Form1');
    const box = e.getBoundingClientRect(), origin = parent.getBoundingClientRect();
    return {
      left: box.left - origin.left, top: box.top - origin.top,
      width: e.offsetWidth, height: e.offsetHeight,
      lineHeight: getComputedStyle(e).lineHeight,
      text: e.tagName === 'INPUT' ? e.value : text.textContent,
      face: style.fontFamily.split(',')[0].trim().replace(/"/g, ''),
      fontSize: style.fontSize,
    };
  });
}

const FACES = { serif: 'DDT Serif', sans: 'DDT Sans' };
const rgb = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;

// A control or cell of the layout against the page: a fixed-size one has the layout's size; a
// label, which sizes itself to its text, has the layout's height as its line's.
function compare(seen, control, fixedSize, text) {
  const where = `${control.name}: ${JSON.stringify(seen)}`;
  assert.equal(seen.left, control.box.left, `${where}: left`);
  assert.equal(seen.top, control.box.top, `${where}: top`);
  if (fixedSize) {
    assert.equal(seen.width, control.box.width, `${where}: width`);
    assert.equal(seen.height, control.box.height, `${where}: height`);
  } else {
    assert.equal(seen.lineHeight, `${control.box.height}px`, `${where}: line height`);
  }
  assert.equal(seen.face, FACES[control.font.face], `${where}: face`);
  assert.equal(seen.fontSize, `${control.font.pixelHeight}px`, `${where}: font size`);
  if (text !== undefined) assert.equal(seen.text, text, `${where}: text`);
}

async function openStarted(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await useLanguage(page, 'ru-RU');
  await openSite(page, server);
  return page;
}

async function theWindowsControls(browser, server) {
  const page = await openStarted(browser, server);
  const before = {};
  for (const control of layout.controls) before[control.name] = await drawn(page, control.name);
  await click(page, 'Button1');
  await waitFor(page, 'the ten problems', (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  const running = {};
  for (const control of layout.controls) running[control.name] = await drawn(page, control.name);
  // The grade label shows once the test is graded, still without its mark while the box is open.
  await click(page, 'Button2');
  await waitFor(page, 'the box with the mark', (s) => s.box && s);
  const graded = { Label77: await drawn(page, 'Label77') };
  for (const control of layout.controls) {
    // «Начать» is seen before it goes, the grade label once graded, the rest while the test
    // runs. The time left's text is the clock's, which its own suites read.
    const seen = (control.name === 'Button1' ? before : control.name === 'Label77' ? graded
      : running)[control.name];
    const fixedSize = control.kind === 'button' || control.kind === 'groupBox';
    compare(seen, control, fixedSize, control.kind === 'timeLeft' ? undefined : control.text);
  }
  const form = await page.$eval('#Form1', (f) => ({
    width: f.offsetWidth, height: f.offsetHeight,
    face: getComputedStyle(f).fontFamily.split(',')[0].trim().replace(/"/g, ''),
    fontSize: getComputedStyle(f).fontSize,
  }));
  assert.deepEqual(form, {
    width: layout.window.width, height: layout.window.height,
    face: FACES[layout.defaultFont.face], fontSize: `${layout.defaultFont.pixelHeight}px`,
  }, 'the window\'s size and font');
  await page.close();
}

async function theRowsCells(browser, server) {
  const page = await openStarted(browser, server);
  await click(page, 'Button1');
  await waitFor(page, 'the ten problems', (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  for (const cell of layout.cells) {
    const seen = await drawn(page, cell.name);
    const fixed = cell.name.startsWith('Edit');
    assert.equal(fixed, cell.entry, `${cell.name} is an entry exactly when the layout says so`);
    const column = layout.cells.filter((c) => c.row === cell.row).indexOf(cell);
    const text = [`${cell.row + 1}.`, undefined, layout.colonText, undefined, layout.equalsText,
                  '', '', ''][column];
    compare(seen, cell, fixed, text);
  }
  await page.close();
}

async function theVerdictsColoursAndTheAnnouncementsHold(browser, server) {
  const page = await openStarted(browser, server);
  const colours = await page.$eval('#Form1', (f) => ({
    green: getComputedStyle(f).getPropertyValue('--green').trim(),
    red: getComputedStyle(f).getPropertyValue('--red').trim(),
  }));
  const hex = (c) => `#${c.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
  assert.deepEqual(colours, { green: hex(layout.green), red: hex(layout.red) },
                   'the verdicts\' colours on a light background');
  // Every entry left empty: every verdict is «Ошибка!», in the layout's red.
  await click(page, 'Button1');
  await waitFor(page, 'the ten problems', (s) => s.panel && s);
  await click(page, 'Button2');
  const state = await waitFor(page, 'the box with the mark', (s) => s.box && s);
  for (const row of state.rows) {
    assert.equal(row.verdictColour, rgb(layout.red), `a wrong answer's verdict: ${row.verdict}`);
  }
  const hold = await page.$eval('#TimeLeftAnnouncer', (a) => a.getAttribute('data-hold'));
  assert.equal(Number(hold), layout.announcementHoldMilliseconds, 'an announcement\'s hold');
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
let failed;
try {
  failed = await runCases([
    ['the window\'s controls: places, sizes, texts, faces and font sizes', theWindowsControls],
    ['the rows\' cells: places, sizes, texts, faces and font sizes', theRowsCells],
    ['the verdicts\' colours and an announcement\'s hold',
     theVerdictsColoursAndTheAnnouncementsHold],
  ], browser, server);
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
