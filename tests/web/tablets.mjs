// A pupil's test by touch on emulated tablets, in headless Chromium, each held upright and
// turned: the window fills the view's width (or its height, where that is less: a landscape
// Chromebook shows rows 6 to 10 and «Готово!» with no scrolling), never below its own size; a
// tap on an answer field gives the browser a field that asks for the decimal keyboard, and each
// way an on-screen keyboard types "12,5" (at once, key by key, Android's keys, a growing
// composition) leaves exactly that in the field, and is what the test grades. Then the test by
// touch alone, the box's OK included: the box scaled with the window and over it. A second tap
// where «Готово!» was (150, 400 and 1000 ms after the first) and a tap on OK at once do not close
// the box; the on-screen keyboard opening (the view shorter, as wide) leaves the window's scale
// as it is. On a phone the window is at 1 ×. Prints what each way of typing left.
//
//     node tests/web/tablets.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import {
  centreOf, launchChromium, runCases, tap, useLanguage, waitFor, windowState,
} from './page.mjs';
import { problems } from './sheet.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, screenshots: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');
const shots = options.screenshots;
if (shots) mkdirSync(shots, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  // The box as large as the window is scaled, over it and in the view.
  const placed = await page.evaluate(() => {
    const rect = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height };
    };
    return { box: rect('MessageBox'), ok: rect('MessageOk'), window: rect('Form1'),
             view: { left: 0, top: 0, right: innerWidth, bottom: innerHeight } };
  });
  assert.ok(Math.abs(placed.ok.width - 75 * scale) < 1.5 && Math.abs(placed.ok.height - 25 * scale) < 1.5,
            `${device.name}: OK ${placed.ok.width} × ${placed.ok.height} with the window at ${scale.toFixed(3)} ×`);
  for (const area of ['window', 'view']) {
    const a = placed[area], b = placed.box;
    assert.ok(b.left >= a.left - 1 && b.top >= a.top - 1 && b.right <= a.right + 1 && b.bottom <= a.bottom + 1,
              `${device.name}: the box in the ${area} ${JSON.stringify(placed)}`);
  }
  // A tap once the pupil has seen the box.
  await sleep(1000);
  await tap(page, 'MessageOk');
  await waitFor(page, 'the mark', (s) => !s.box && /^Оценка {2}: \d$/.test(s.gradeLabel) && s);
  assert.deepEqual(page.problems, []);
  table.push({ device: device.name, scale: scale.toFixed(2), box: placed.box.width.toFixed(0),
               ...results });
  await page.close();
}

// A pupil who taps «Готово!» twice: the second tap, `delay` ms after the first, lands where
// «Готово!» was, and a tap on OK at once; neither closes the box, a tap on OK later does. The tap
// on OK must come within 0.7 s of the box opening to try that moment: where a busy machine makes
// it later, the pupil's test is taken again, up to five times.
async function doubleTap(browser, server, device, delay) {
  const tries = [];
  for (let attempt = 1; attempt <= 5; ++attempt) {
    const late = await doubleTapOnce(browser, server, device, delay);
    if (!late) return;
    tries.push(late);
  }
  assert.fail(`${device.name}: the taps in the box came too late to try the moment after it ` +
              `opened, in five tests: ${tries.join('; ')}`);
}

// One such test; what came too late, or nothing where the box stood the taps.
async function doubleTapOnce(browser, server, device, delay) {
  const page = await openOn(browser, server, device);
  await waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s);
  await tap(page, 'Button1');
  await waitFor(page, 'the problems', (s) => s.panel && s.done && s);
  const done = await centreOf(page, 'Button2');
  await page.evaluate(() => {
    window.seenPresses = [];
    document.addEventListener('pointerdown', (e) => window.seenPresses.push(
      { on: e.target.id, boxOpenFor: window.boxOpenedAt ? e.timeStamp - window.boxOpenedAt : null }), true);
    new MutationObserver(() => {
      if (document.getElementById('MessageBox').open && !window.boxOpenedAt) {
        window.boxOpenedAt = performance.now();
      }
    }).observe(document.getElementById('MessageBox'), { attributes: true });
  });
  const first = Date.now();
  await page.touchscreen.tap(done.x, done.y);
  await waitFor(page, 'the box', (s) => s.box && s);
  if (delay > 300) {
    await tap(page, 'MessageOk');
  }
  await sleep(Math.max(0, first + delay - Date.now()));
  await page.touchscreen.tap(done.x, done.y);
  if (delay <= 300) {
    await tap(page, 'MessageOk');
  }
  await sleep(200);
  const presses = await page.evaluate(() => window.seenPresses);
  const after = presses.filter((p) => p.boxOpenFor !== null)
    .map((p) => `${p.on} ${Math.round(p.boxOpenFor)} ms`);
  const onOk = presses.find((p) => p.on === 'MessageOk');
  assert.ok(after.length === 2 && onOk, `${device.name}: the taps in the box: ${after}`);
  if (onOk.boxOpenFor >= 700) {
    await page.close();
    return after.join(', ');
  }
  const state = await windowState(page);
  // Closing it puts the mark on the grade label at once.
  assert.ok(state.box === 'Ваша оценка 2' && state.gradeLabel === 'Оценка  : ',
            `${device.name}: the box closed by taps after it opened: ${after}`);
  await sleep(1000);
  await tap(page, 'MessageOk');
  await waitFor(page, 'the mark after a tap on OK', (s) => !s.box && s.gradeLabel === 'Оценка  : 2' && s);
  assert.deepEqual(page.problems, []);
  await page.close();
  return null;
}

// The on-screen keyboard opening in a field: the view as wide, 380 px shorter; the window keeps
// its scale, and takes it again when the keyboard closes. Turned, it fits the new view.
async function keyboardOpens(browser, server, device) {
  const page = await openOn(browser, server, device);
  await waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s);
  await tap(page, 'Button1');
  await waitFor(page, 'the problems', (s) => s.panel && s);
  await tap(page, 'Edit1');
  const scaleIn = async (width, height) => {
    await page.setViewport({ width, height, deviceScaleFactor: device.ratio,
                             isMobile: device.mobile, hasTouch: true });
    await page.waitForFunction((w, h) => document.documentElement.clientWidth === w &&
                               document.documentElement.clientHeight === h, { timeout: 10000 },
                               width, height);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const box = await windowBox(page);
    return box.width / box.own;
  };
  const before = await scaleIn(device.width, device.height);
  const typing = await scaleIn(device.width, device.height - 380);
  assert.ok(Math.abs(typing - before) < 0.01,
            `the window at ${before.toFixed(3)} × jumps to ${typing.toFixed(3)} × as the keyboard opens`);
  const after = await scaleIn(device.width, device.height);
  assert.ok(Math.abs(after - before) < 0.01, `after the keyboard: ${after.toFixed(3)} ×`);
  const turned = await scaleIn(device.height, device.width);
  const fits = Math.min(device.height / 553, device.width / 489);
  assert.ok(Math.abs(turned - Math.max(1, fits)) < 0.02, `turned: ${turned.toFixed(3)} ×, room for ${fits.toFixed(3)} ×`);
  await page.close();
}

// A phone narrower than the window: the window at 1 ×, in one column (views.mjs).
async function phone(browser, server) {
  const device = { name: 'phone', width: 390, height: 844, ratio: 3, mobile: true,
                   agent: DEVICES[0].agent.replace('SM-X200', 'Pixel 7') };
  const page = await openOn(browser, server, device);
  await waitFor(page, 'the window', (s) => s.ready && s);
  const box = await windowBox(page);
  assert.equal(box.width, box.own, 'the window at 1 ×');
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
const uprightAndroid = DEVICES[0];
for (const delay of [150, 400, 1000]) {
  cases.push([`a second tap ${delay} ms after «Готово!»`,
              () => doubleTap(browser, server, uprightAndroid, delay)]);
}
cases.push(['the keyboard opening on a turned Android tablet', () => keyboardOpens(browser, server,
  { ...uprightAndroid, width: uprightAndroid.height, height: uprightAndroid.width })]);
cases.push(['a phone', () => phone(browser, server)]);
const failed = await runCases(cases);
console.table(table);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
