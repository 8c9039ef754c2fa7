// A pupil's test by touch on emulated tablets, in headless Chromium: a tap on an answer field
// must give the browser an editable element that asks for the decimal keyboard, and each way
// an on-screen keyboard types "12,5" (at once, key by key, as a growing composition) must
// leave exactly that in the field. Then a whole test by touch alone, the box's OK included.
// The window fills the tablets' width; on a phone it keeps its size and a drag pans the page.
// Prints, per device, what each way of typing left in the field.
//
//     node tests/web/tablets.mjs --site build-web/site [--screenshots DIR]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { item, launchChromium, tap, useLanguage, waitFor, windowTexts } from './page.mjs';
import { boxOf, quotientText, rows, started } from './sheet.mjs';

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
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.problems = problems;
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
  return { tag: e ? e.tagName : '', inputMode: e ? e.inputMode : '',
           editable: !!e && (e.tagName === 'INPUT' || e.isContentEditable) };
});

async function touchRun(browser, server, device, table, scales) {
  const page = await openOn(browser, server, device);
  const cdp = await page.createCDPSession();
  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  // The window fills the view's width: its fields and buttons grow with it.
  const shown = await page.$eval('#screen', (s) => s.getBoundingClientRect().width);
  const view = await page.evaluate(() => document.documentElement.clientWidth);
  const scale = shown / item(texts, 'window', '').width;
  assert.ok(shown <= view && shown > view - 6, `${device.name}: the window is ${shown} px wide ` +
            `in a view of ${view} px`);
  const button = started(texts);
  assert.ok(button.height * scale >= 30, `${device.name}: «Начать» is ${button.height * scale} px tall`);
  scales[device.name] = scale.toFixed(2);
  await tap(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);

  // Each way of typing in a field of its own, tapped first.
  const ways = Object.keys(WAYS);
  const left = {};
  for (const [i, way] of ways.entries()) {
    const row = rows(texts)[i];
    await tap(page, row.control);
    const element = await focused(page);
    assert.ok(element.editable, `${device.name}: a tap on field ${i + 1} focuses an editable ` +
              `element (found ${element.tag})`);
    assert.equal(element.inputMode, 'decimal', `${device.name}: the decimal keyboard is asked for`);
    await WAYS[way](cdp, '12,5');
    // The page's list follows the window four times a second: what the field holds once it
    // shows "12,5", or after two seconds.
    texts = await waitFor(page, `"12,5" in field ${i + 1}`,
                          (t) => rows(t)[i]?.entry === '12,5' && t, 2000)
      .catch(() => windowTexts(page));
    left[way] = rows(texts)[i].entry;
  }
  table.push({ device: device.name, ...left });
  for (const way of ways) {
    assert.equal(left[way], '12,5', `${device.name}: "12,5" typed ${way} left "${left[way]}"`);
  }
  if (shots) {
    await page.screenshot({ path: join(shots, `typed-${device.name.replace(/ /g, '-')}.png`) });
  }

  // The rest of the test by touch alone: the other fields right, «Готово!», the box's OK.
  const problems = rows(texts);
  for (let i = ways.length; i < 10; ++i) {
    await tap(page, problems[i].control);
    await WAYS['at once'](cdp, quotientText(problems[i].dividend, problems[i].divisor, ','));
  }
  texts = await waitFor(page, 'the answers', (t) => rows(t).every((r, i) => i < ways.length ||
    r.entry === quotientText(r.dividend, r.divisor, ',')) && t);
  await tap(page, item(texts, 'button', 'Готово!'));
  texts = await waitFor(page, 'the mark\'s box', (t) => boxOf(t) && t);
  const boxMark = boxOf(texts).inside.find((t) => /^Ваша оценка \d$/.test(t.text));
  assert.ok(boxMark, 'the box gives a mark');
  await tap(page, item(boxOf(texts).inside, 'button', 'OK'));
  await waitFor(page, 'the mark on the window, the box closed by a tap', (t) =>
    !boxOf(t) && item(t, 'label', `Оценка  : ${boxMark.text.slice(-1)}`));
  assert.deepEqual(page.problems, []);
  await cdp.detach();
  await page.close();
}

// A phone's view is narrower than the window: the window keeps its size, and a drag on it pans
// the page (a pinch zooms it).
async function phone(browser, server) {
  const device = {
    name: 'phone', width: 360, height: 640, ratio: 3, mobile: true,
    agent: DEVICES[0].agent.replace('SM-X200', 'SM-A145F').replace(' Safari', ' Mobile Safari'),
  };
  const page = await openOn(browser, server, device);
  const texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  const shown = await page.$eval('#screen', (s) => s.getBoundingClientRect().width);
  assert.equal(shown, item(texts, 'window', '').width, 'the window keeps its own size');
  if (shots) await page.screenshot({ path: join(shots, 'phone.png') });
  // Headless Chromium's emulated touches do not pan a page: what is checked is that none of
  // the window's elements keeps a drag or a pinch from the browser, as Qt's own style would.
  const kept = await page.evaluate(() => {
    const root = document.querySelector('#screen > div').shadowRoot;
    return Array.from(root.querySelectorAll('div')).map((d) => getComputedStyle(d).touchAction)
      .filter((action) => action !== 'manipulation' && action !== 'auto');
  });
  assert.deepEqual(kept, [], 'every element of the window lets a drag pan and a pinch zoom');
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const table = [];
const scales = {};
let failed = false;
for (const device of DEVICES) {
  const start = Date.now();
  try {
    await touchRun(browser, server, device, table, scales);
    console.log(`ok: a test by touch on the ${device.name} ` +
                `(${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed = true;
    console.log(`FAILED: a test by touch on the ${device.name}\n${error.stack}`);
  }
}
try {
  await phone(browser, server);
  console.log('ok: a phone keeps the window\'s size and lets a drag pan');
} catch (error) {
  failed = true;
  console.log(`FAILED: a phone keeps the window\'s size and lets a drag pan\n${error.stack}`);
}
console.log(`The window's scale: ${JSON.stringify(scales)}`);
console.log('What "12,5" left in the field, per device and way of typing:');
console.table(table);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
