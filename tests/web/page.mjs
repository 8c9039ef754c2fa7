// What the browser tests share: Chromium as installed, the page's window read through its text
// list (#window-text), real clicks, taps and keys on its window, and the pixels of a screenshot.
import puppeteer from 'puppeteer-core';
import { inflateSync } from 'node:zlib';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Headless Chromium with a profile of its own, and `more` switches. WebGL comes from SwiftShader,
// as a machine without a GPU has it; the sandbox is left out only where Chromium refuses it, as
// root.
export async function launchChromium(more = []) {
  const profile = mkdtempSync(join(tmpdir(), 'ddt-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--lang=ru-RU',
                '--disable-background-networking', '--no-first-run', '--mute-audio', ...more];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: profile, args,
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

// The browser's language as the page sees it; Emscripten gives the program its first entry
// as LANG (ru-RU → ru_RU.UTF-8).
export async function useLanguage(page, language) {
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, 'languages', { get: () => [l] });
    Object.defineProperty(navigator, 'language', { get: () => l });
  }, language);
}

// The window's texts: [{kind, left, top, width, height, text}], in the order the list has them.
export async function windowTexts(page) {
  return page.$$eval('#window-text li', (items) => items.map((item) => ({
    kind: item.dataset.kind,
    left: Number(item.dataset.left),
    top: Number(item.dataset.top),
    width: Number(item.dataset.width),
    height: Number(item.dataset.height),
    text: item.textContent,
  })));
}

// Polls until `found` returns something for the window's texts; fails with `what` and the
// texts last seen when `ms` pass first.
export async function waitFor(page, what, found, ms = 20000) {
  const until = Date.now() + ms;
  let texts = [];
  for (;;) {
    texts = await windowTexts(page);
    const result = found(texts);
    if (result) return result;
    if (Date.now() > until) {
      throw new Error(`${what} did not come within ${ms} ms; the window showed:\n` +
                      texts.map((t) => `  ${t.kind} ${t.text}`).join('\n'));
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const item = (texts, kind, text) =>
  texts.find((t) => t.kind === kind && (text instanceof RegExp ? text.test(t.text) : t.text === text));

// The middle of a control in the page's CSS pixels: the window's own pixels (as its list gives
// them), scaled as the page shows the window and placed where it is.
export async function centreOf(page, control) {
  const screen = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    const window = document.querySelector('#window-text li[data-kind=window]');
    return { x: r.left, y: r.top, scale: window ? r.width / Number(window.dataset.width) : 1 };
  });
  return { x: screen.x + (control.left + control.width / 2) * screen.scale,
           y: screen.y + (control.top + control.height / 2) * screen.scale };
}

// A real mouse click in the middle of a control, through the window's element.
export async function click(page, control) {
  const { x, y } = await centreOf(page, control);
  await page.mouse.click(x, y);
}

// A finger's tap in the middle of a control (the page needs touch emulation on), the page
// scrolled first where the control is out of the view.
export async function tap(page, control) {
  let { x, y } = await centreOf(page, control);
  const view = await page.evaluate(() => [innerWidth, innerHeight]);
  if (x < 0 || y < 0 || x >= view[0] || y >= view[1]) {
    await page.evaluate((dx, dy) => window.scrollBy(dx, dy),
                        x < 0 || x >= view[0] ? x - view[0] / 2 : 0,
                        y < 0 || y >= view[1] ? y - view[1] / 2 : 0);
    ({ x, y } = await centreOf(page, control));
  }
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

// The pixels of a control's rectangle in a decoded screenshot of the page.
export function pixelsOf(image, control) {
  const found = [];
  for (let y = control.top; y < control.top + control.height; ++y) {
    for (let x = control.left; x < control.left + control.width; ++x) {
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
