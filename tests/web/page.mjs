// What the browser tests share: Chromium as installed, the page's window read from its elements,
// real clicks, taps and keys on it, and the pixels of a screenshot.
import puppeteer from 'puppeteer-core';
import { inflateSync } from 'node:zlib';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Headless Chromium with a profile of its own, and `more` switches; the sandbox is left out only
// where Chromium refuses it, as root. Puppeteer switches off the browser's slowing of hidden
// tabs' timers; `throttle` leaves it on, as a pupil's browser has it.
export async function launchChromium(more = [], { throttle = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'ddt-chromium-'));
  const args = ['--lang=ru-RU', '--disable-background-networking', '--no-first-run',
                '--mute-audio', ...more];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: profile, args,
    ignoreDefaultArgs: throttle ? ['--disable-background-timer-throttling',
                                   '--disable-renderer-backgrounding',
                                   '--disable-backgrounding-occluded-windows'] : [],
  });
  browser.once('disconnected', () => {
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch {
      // Chromium's last writes may outlive it for a moment; the folder is a temporary one.
    }
  });
  return browser;
}

// The browser's language as the page sees it.
export async function useLanguage(page, language) {
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, 'languages', { get: () => [l], configurable: true });
    Object.defineProperty(navigator, 'language', { get: () => l, configurable: true });
  }, language);
}

// The window as the page shows it, read from its elements (ids are the window's control names):
// what is shown, the rows' texts and colours, the box, the grade label and the time left.
export async function windowState(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    // A control on its way out stays a moment in the accessibility tree, out of sight.
    const shown = (e) => !!e && !e.hidden && e.getClientRects().length > 0 &&
      getComputedStyle(e).visibility !== 'hidden' && getComputedStyle(e).opacity !== '0';
    const group = $('GroupBox1');
    const rows = [...group.querySelectorAll('.row')].map((row) => {
      const cells = [...row.querySelectorAll('.cell')];
      const entry = row.querySelector('input');
      return {
        number: cells[0].textContent, dividend: cells[1].textContent,
        divisor: cells[3].textContent, entry: entry.value, entryId: entry.id,
        verdict: cells[5].textContent, verdictColour: getComputedStyle(cells[5]).color,
        answer: cells[6].textContent, disabled: entry.matches(':disabled'),
      };
    });
    const box = $('MessageBox');
    return {
      started: shown($('Button1')),
      panel: shown(group),
      done: shown($('Button2')),
      rows,
      box: box.open ? $('MessageText').textContent : null,
      gradeLabel: shown($('Label77')) ? $('Label77').textContent : null,
      timeLeft: shown($('TimeLeft')) ? $('TimeLeft').textContent : null,
      timeLeftColour: getComputedStyle($('TimeLeft')).color,
      announcer: $('TimeLeftAnnouncer').textContent,
      separatorLabel: $('Label78').textContent,
      notice: $('Notice').textContent,
      problem: $('problem').hidden ? null : $('problem').textContent,
      focus: document.activeElement ? document.activeElement.id : '',
      // The page has loaded its logic and shows its test.
      ready: !$('Form1').hasAttribute('aria-busy'),
    };
  });
}

// The verdicts' colour `name` ('green' or 'red') as the page's style sheet has it from the
// window's layout (its --green and --red, which tests/web/layout.mjs compares with the layout).
export async function layoutColour(page, name) {
  return page.evaluate((n) => {
    const probe = document.createElement('span');
    probe.style.color = `var(--${n})`;
    document.getElementById('Form1').append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, name);
}

// Polls until `found` returns something for the window's state; fails with `what` and the
// state last seen when `ms` pass first.
export async function waitFor(page, what, found, ms = 20000) {
  const until = Date.now() + ms;
  let state = null;
  for (;;) {
    state = await windowState(page);
    const result = found(state);
    if (result) return result;
    if (Date.now() > until) {
      throw new Error(`${what} did not come within ${ms} ms; the window showed:\n` +
                      JSON.stringify(state, null, 1));
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The middle of an element in the page's CSS pixels, the page scrolled first where it is out
// of the view.
export async function centreOf(page, id) {
  return page.evaluate((id) => {
    const element = document.getElementById(id);
    let r = element.getBoundingClientRect();
    if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) {
      element.scrollIntoView({ block: 'center', inline: 'center' });
      r = element.getBoundingClientRect();
    }
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
}

// A real mouse click in the middle of an element.
export async function click(page, id) {
  const { x, y } = await centreOf(page, id);
  await page.mouse.click(x, y);
}

// A finger's tap in the middle of an element (the page needs touch emulation on).
export async function tap(page, id) {
  const { x, y } = await centreOf(page, id);
  await page.touchscreen.tap(x, y);
}

// The numeric keypad's decimal key with Num Lock on, as the keyboard layout sends it: "." on an
// English layout, "," on a Russian one. (Puppeteer's own NumpadDecimal is the key with Num
// Lock off, which deletes.)
export async function pressKeypadDecimal(page, key) {
  const session = await page.createCDPSession();
  const event = {
    key, code: 'NumpadDecimal', windowsVirtualKeyCode: 110, location: 3, isKeypad: true,
  };
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', text: key, ...event });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await session.detach();
}

// The RGBA pixels of a PNG screenshot (8-bit, not interlaced, as Chromium writes them).
export function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, colourType = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG format');
      colourType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colourType];
  if (!channels) throw new Error(`unexpected PNG colour type ${colourType}`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) {
        pixels[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
      }
    }
    previous = line;
  }
  return { width, height, pixels };
}

// The pixels of a rectangle ({left, top, width, height} in device pixels) of a decoded
// screenshot.
export function pixelsOf(image, box) {
  const found = [];
  for (let y = Math.round(box.top); y < Math.round(box.top + box.height); ++y) {
    for (let x = Math.round(box.left); x < Math.round(box.left + box.width); ++x) {
      const i = (y * image.width + x) * 4;
      found.push([image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]]);
    }
  }
  return found;
}

// Runs each named case in turn, printing "ok" or "FAILED" with its time, whatever the others
// did, and tells whether any failed. Each case is called with the arguments given.
export async function runCases(cases, ...args) {
  let failed = false;
  for (const [name, run] of cases) {
    const start = Date.now();
    try {
      await run(...args);
      console.log(`ok: ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed = true;
      console.log(`FAILED: ${name}\n${error.stack}`);
    }
  }
  return failed;
}
