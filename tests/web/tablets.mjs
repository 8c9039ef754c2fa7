// A pupil's test by touch on emulated tablets, in headless Chromium, each held upright and
// turned: the window fills the view's width (or its height, where that is less: a landscape
// Chromebook shows rows 6 to 10 and «Готово!» with no scrolling), never below its own size; a
// tap on an answer field gives the browser a field that asks for the decimal keyboard, and each
// way an on-screen keyboard types "12,5" (at once, key by key, Android's keys, a growing
// composition) leaves exactly that in the field, and is what the test grades. Then the test by
// touch alone, the box's OK included. On a phone the window keeps its size. Prints what each way
// of typing left.
//
//     node tests/web/tablets.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { launchChromium, runCases, tap, useLanguage, waitFor, windowState } from './page.mjs';
import { problems } from './sheet.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

// The devices a school has, as Chromium's emulation makes them: the view, its pixel ratio, the
// browser's name for itself and whether it counts as a phone or tablet browser.
const DEVICES = [
  {
    name: 'Android tablet',
    width: 800, height: 1280, ratio: 2, mobile: true,
    agent: 'Mozilla/5.0 (Linux; Android 13; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0.0.0 Safari/537.36',
  },
  {
    name: 'iPad',
    width: 820, height: 1180, ratio: 2, mobile: true,
    agent: 'Mozilla/5.0 (iPad; CPU OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like ' +
      'Gecko) Version/17.2 Mobile/15E148 Safari/604.1',
  },
  {
    // iPadOS asks for desktop pages by default: it calls itself a Mac, with a touch screen.
    name: 'iPad in desktop mode',
    width: 1180, height: 820, ratio: 2, mobile: false,
    agent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like ' +
      'Gecko) Version/17.2 Safari/605.1.15',
  },
  {
    name: 'touch Chromebook',
    width: 1366, height: 768, ratio: 1.25, mobile: false,
    agent: 'Mozilla/5.0 (X11; CrOS x86_64 15633.69.0) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0.0.0 Safari/537.36',
  },
];

// Ways an on-screen keyboard sends text to the focused element, through the DevTools protocol.
const WAYS = {
  // A suggestion, a paste or a keyboard that sends a word at once.
  'at once': async (cdp, text) => {
    await cdp.send('Input.insertText', { text });
  },
  // Key events that carry only their text, as iPadOS's keyboard sends them.
  'key by key': async (cdp, text) => {
    for (const ch of text) {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch,
                                                 unmodifiedText: ch });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
    }
  },
  // Android's keyboards: an "Unidentified" key (229) and then the character as input.
  'Android keys': async (cdp, text) => {
    for (const ch of text) {
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified',
                                                 windowsVirtualKeyCode: 229 });
      await cdp.send('Input.insertText', { text: ch });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified',
                                                 windowsVirtualKeyCode: 229 });
    }
  },
  // A composition that grows a character at a time and is then committed whole.
  'composition': async (cdp, text) => {
    for (let n = 1; n <= text.length; ++n) {
      await cdp.send('Input.imeSetComposition', { text: text.slice(0, n), selectionStart: n,
                                                  selectionEnd: n });
    }
    await cdp.send('Input.insertText', { text });
  },
};

async function openOn(browser, server, device) {
  const page = await browser.newPage();
  const seen = [];
  page.on('pageerror', (error) => seen.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') seen.push(`console: ${message.text()}`);
  });
  page.problems = seen;
  await page.setUserAgent(device.agent);
  await page.setViewport({ width: device.width, height: device.height,
                           deviceScaleFactor: device.ratio, isMobile: device.mobile,
                           hasTouch: true });
  await useLanguage(page, 'ru-RU');
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return page;
}

// What the focused element is, as the browser's keyboard would see it.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return { id: e ? e.id : '', inputMode: e ? e.inputMode : '',
           editable: !!e && (e.tagName === 'INPUT' || e.isContentEditable) };
});

// Where the window stands in the view, in CSS pixels.
const windowBox = (page) => page.evaluate(() => {
  const f = document.getElementById('Form1');
  const r = f.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height, own: f.offsetWidth,
           ownHeight: f.offsetHeight, view: document.documentElement.clientWidth,
           viewHeight: document.documentElement.clientHeight };
});

async function touchRun(browser, server, device, table) {
  const page = await openOn(browser, server, device);
  const cdp = await page.createCDPSession();
  await waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s);
  // The window fills the view's width, or its height where that is less, never below its own
  // size: its fields and buttons grow with it.
  const box = await windowBox(page);
  const scale = box.width / box.own;
  const fits = Math.min(box.view / box.own, box.viewHeight / box.ownHeight);
  assert.ok(scale >= 1, `${device.name}: never below its own size (${scale})`);
  assert.ok(Math.abs(scale - Math.max(1, fits)) < 0.02,
            `${device.name}: the window at ${scale.toFixed(3)} ×, the view has room for ${fits.toFixed(3)} ×`);
  if (fits >= 1) {
    assert.ok(box.top + box.height <= box.viewHeight + 1 && box.left + box.width <= box.view + 1,
              `${device.name}: the whole window is in the view with no scrolling`);
  }
  await tap(page, 'Button1');
  let state = await waitFor(page, 'the problems', (s) => s.panel && s);
  const sheet = problems(state);
  const results = {};
  let row = 0;
  for (const [way, send] of Object.entries(WAYS)) {
    const id = `Edit${row + 1}`;
    await tap(page, id);
    const f = await focused(page);
    assert.ok(f.editable && f.id === id && f.inputMode === 'decimal',
              `${device.name}: a tap on ${id} gives a field for the decimal keyboard (${JSON.stringify(f)})`);
    await send(cdp, '12,5');
    state = await windowState(page);
    results[way] = state.rows[row].entry;
    assert.equal(state.rows[row].entry, '12,5', `${device.name}, ${way}: "12,5" lands as typed`);
    row += 1;
  }
  // The other rows right, by touch and the keyboard's text at once.
  for (; row < 10; ++row) {
    await tap(page, `Edit${row + 1}`);
    await cdp.send('Input.insertText', { text: sheet[row].answer });
  }
  if (shots) await page.screenshot({ path: join(shots, `tablet-${device.name.replace(/ /g, '-')}.png`) });
  await tap(page, 'Button2');
  state = await waitFor(page, 'the box', (s) => s.box && s);
  // Behind the box the fields show what the test graded: what each way typed reached it.
  Object.keys(WAYS).forEach((way, i) => {
    assert.equal(state.rows[i].entry, '12,5', `${device.name}, ${way}: "12,5" is what was graded`);
  });
  const right = 10 - Object.keys(WAYS).length +
    Object.keys(WAYS).filter((_, i) => sheet[i].answer === '12,5').length;
  assert.equal(state.box, `Ваша оценка ${right === 10 ? 5 : right === 9 ? 4 : right === 8 ? 3 : 2}`);
  await tap(page, 'MessageOk');
  await waitFor(page, 'the mark', (s) => !s.box && /^Оценка {2}: \d$/.test(s.gradeLabel) && s);
  assert.deepEqual(page.problems, []);
  table.push({ device: device.name, scale: scale.toFixed(2), ...results });
  await page.close();
}

// A phone narrower than the window: the window keeps its size, and the page pans to its right.
async function phone(browser, server) {
  const device = { name: 'phone', width: 390, height: 844, ratio: 3, mobile: true,
                   agent: DEVICES[0].agent.replace('SM-X200', 'Pixel 7') };
  const page = await openOn(browser, server, device);
  await waitFor(page, 'the window', (s) => s.ready && s);
  const box = await windowBox(page);
  assert.equal(box.width, box.own, 'the window keeps its size');
  await tap(page, 'Button1');
  await waitFor(page, 'the problems', (s) => s.panel && s);
  await tap(page, 'Edit3');
  assert.equal((await focused(page)).id, 'Edit3');
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const table = [];
const cases = DEVICES.flatMap((device) => [
  [`${device.name}`, () => touchRun(browser, server, device, table)],
  [`${device.name}, turned`, () => touchRun(browser, server,
    { ...device, name: `${device.name} turned`, width: device.height, height: device.width }, table)],
]);
cases.push(['a phone', () => phone(browser, server)]);
const failed = await runCases(cases);
console.table(table);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
