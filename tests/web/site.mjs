// What the offline, deployment and second-browser suites share: the built site as its
// build.json lists it, new builds made from it as a school's next copy would be, the page's
// window read through its elements (their ids are the window's control names), and what the
// page's service worker keeps.
import puppeteer from 'puppeteer-core';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

// Chromium, the browser's language and the quotients as the page's own suites have them.
export { CHROMIUM, launchChromium, useLanguage } from './page.mjs';
export { quotientText } from './sheet.mjs';

export const FIREFOX = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

// The rows' controls: [number, dividend, divisor, entry, verdict, answer] label numbers.
export const ROWS = [
  [7, 8, 10, 1, 13, 12], [14, 15, 17, 2, 19, 20], [21, 22, 23, 3, 26, 27],
  [28, 29, 31, 4, 33, 34], [35, 36, 38, 5, 40, 41], [42, 43, 45, 6, 47, 48],
  [49, 50, 52, 7, 54, 55], [56, 57, 59, 8, 61, 62], [63, 64, 66, 9, 68, 69],
  [70, 71, 73, 10, 75, 76],
].map(([number, dividend, divisor, entry, verdict, answer]) => ({
  number: `Label${number}`, dividend: `Label${dividend}`, divisor: `Label${divisor}`,
  entry: `Edit${entry}`, verdict: `Label${verdict}`, answer: `Label${answer}`,
}));

// Closes the browser; Chromium is ended if it has not ended by itself a second later.
export async function closeBrowser(browser) {
  const child = browser.process();
  const ended = child ? new Promise((r) => child.once('exit', r)) : Promise.resolve();
  await Promise.race([browser.close(), new Promise((r) => setTimeout(r, 1000))]);
  if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  await ended;
}

// Headless Firefox ESR as installed, through WebDriver BiDi, with `prefs` beside its own.
export async function launchFirefox(prefs = {}) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: true,
    extraPrefsFirefox: { 'intl.accept_languages': 'ru-RU, ru', 'intl.locale.requested': 'ru',
                         ...prefs },
  });
}

// Waits until `probe()` (in node) gives something; fails with `what` and the last value.
export async function until(what, probe, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error.message;
    }
    if (Date.now() > end) {
      throw new Error(`${what} did not come within ${ms} ms (last seen: ${JSON.stringify(last)})`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The text of each element of `ids`, and whether it is shown.
export function readWindow(page, ids) {
  return page.evaluate((names) => Object.fromEntries(names.map((id) => {
    const element = document.getElementById(id);
    return [id, element ? {
      text: element.tagName === 'INPUT' ? element.value : element.textContent,
      shown: element.checkVisibility ? element.checkVisibility() : element.offsetParent !== null,
    } : null];
  })), ids);
}

const NUMBER = /^\d+([,.]\d+)?$/;

// For evaluateOnNewDocument: notes the page's first registration of its worker, whether the
// page had started then (as waitForStart sees it) and what it had loaded by then, and what became of the worker it installed:
// window.worker is 'activated' or 'redundant' (its installation failed) once settled.
// (The second registration, for the folder's address without its final "/", is left alone.)
export function noteRegistration() {
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    if (args[1]?.scope) return register.apply(this, args);
    if (window.registeredAfterStart === undefined) {
      window.loadedBeforeRegistration = [location.pathname,
        ...performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)];
      const form = document.getElementById('Form1');
      window.registeredAfterStart = !!form && !form.hasAttribute('aria-busy') &&
        !!document.getElementById('Button1')?.checkVisibility();
    }
    const registering = register.apply(this, args);
    registering.then((registration) => {
      const worker = registration.installing || registration.waiting;
      if (!worker) {
        window.worker = registration.active ? 'activated' : 'none';
        return;
      }
      const settle = () => {
        if (worker.state === 'activated' || worker.state === 'redundant') window.worker = worker.state;
      };
      worker.addEventListener('statechange', settle);
      settle();
    }, () => { window.worker = 'refused'; });
    return registering;
  };
}

// The page has started once the logic has made the sheet: the window is no longer marked busy
// (aria-busy, which the page's markup carries until then) and shows «Начать» or the rows.
export const STARTED = () => {
  const window = document.getElementById('Form1');
  const shown = (id) => document.getElementById(id)?.checkVisibility?.() ?? false;
  return !!window && !window.hasAttribute('aria-busy') && (shown('Button1') || shown('GroupBox1'));
};

export async function waitForStart(page, what = 'the page to start') {
  return until(what, async () => {
    const seen = await readWindow(page, ['problem']);
    if (seen.problem?.shown && seen.problem.text.trim()) throw new Error(`the page says: ${seen.problem.text}`);
    return page.evaluate(STARTED);
  });
}

// «Начать», then «Готово!» with every field empty: the box gives the mark 2.
export async function runEmptyTest(page) {
  const ready = await waitForStart(page);
  await page.click('#Button1');
  await until('the rows after «Начать»', async () => (await readWindow(page, ['Edit10']))
    .Edit10?.shown);
  await until('«Готово!» to show', async () => (await readWindow(page, ['Button2'])).Button2?.shown);
  await page.click('#Button2');
  const box = await until('the mark\'s box', async () => {
    const seen = await readWindow(page, ['MessageBox', 'MessageText']);
    return seen.MessageBox?.shown && seen.MessageText.text.trim();
  });
  if (box !== 'Ваша оценка 2') throw new Error(`the box said «${box}», not «Ваша оценка 2»`);
  return ready;
}

// The separator the instructions name: «разделитель символ ","».
export async function separatorShown(page) {
  const { Label78: label } = await readWindow(page, ['Label78']);
  const found = /символ\s*"(.)"/.exec(label?.text ?? '');
  return found && found[1];
}

const sha256 = (data) => createHash('sha256').update(data).digest('hex');

// The site's files as build.json lists them, [{name, sha256, size}], but for the worker's own
// script, which the browser keeps.
export function listedFiles(site) {
  const manifest = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
  return manifest.files.map((f) => ({ name: f.name, sha256: f.sha256, size: f.bytes }))
    .filter((f) => !/\.gz$|^(service-worker\.js|build\.json)$/.test(f.name));
}

// Writes a file of a site and its build.json entry: what a build step would have made.
function writeListed(site, name, data) {
  mkdirSync(dirname(join(site, name)), { recursive: true });
  writeFileSync(join(site, name), data);
  writeFileSync(join(site, `${name}.gz`), gzipSync(data, { level: 9 }));
  const manifest = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
  const row = { name, sha256: sha256(data), bytes: data.length };
  const at = manifest.files.findIndex((f) => f.name === name);
  if (at >= 0) manifest.files[at] = row; else manifest.files.push(row);
  writeFileSync(join(site, 'build.json'), JSON.stringify(manifest, null, 1));
  writeFileSync(join(site, 'build.json.gz'), gzipSync(readFileSync(join(site, 'build.json'))));
}

// A build made from the site, as the next build would differ from it: its page marked with
// `tag` (a comment in its body), and one more file the page never loads but the offline copy
// must hold (as the faces, loaded only when drawn), `late.<hash>.bin`, of `size` bytes.
export function makeBuild(from, to, tag, size = 200000) {
  rmSync(to, { recursive: true, force: true });
  cpSync(from, to, { recursive: true });
  const page = readFileSync(join(to, 'index.html'), 'utf8')
    .replace(/<\/body>/i, `<!-- build ${tag} --></body>`);
  writeListed(to, 'index.html', Buffer.from(page));
  const late = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) late[i] = (i * 7 + tag.charCodeAt(0) * 13 + (i >> 8)) & 0xff;
  const name = `late.${sha256(late).slice(0, 12)}.bin`;
  writeListed(to, name, late);
  return { dir: to, tag, late: name, files: listedFiles(to) };
}

// A next build as the site's own build would make it, every file that changes under a new name:
// its logic (a custom section more, named `tag`), its style sheet and its script (which name the
// new logic and its size) under new hashed names, the page naming them, build.json listing
// them. Without a late file; `tag` shows in the page as makeBuild's does.
export function makeRenamedBuild(from, to, tag) {
  rmSync(to, { recursive: true, force: true });
  cpSync(from, to, { recursive: true });
  const find = (pattern) => readdirSync(to).find((n) => pattern.test(n));
  const renamed = {};
  const rename = (pattern, change) => {
    const old = find(pattern);
    const data = change(readFileSync(join(to, old)));
    const [, stem, ext] = /^(.*)-[0-9a-f]{12}(\.\w+)$/.exec(old);
    const name = `${stem}-${sha256(data).slice(0, 12)}${ext}`;
    rmSync(join(to, old));
    rmSync(join(to, `${old}.gz`), { force: true });
    writeFileSync(join(to, name), data);
    writeFileSync(join(to, `${name}.gz`), gzipSync(data, { level: 9 }));
    renamed[old] = name;
    return { old, name, data };
  };
  const label = Buffer.from(tag);
  const logic = rename(/^logic-.*\.wasm$/, (data) => Buffer.concat([
    data, Buffer.from([0, label.length + 5, 4]), Buffer.from('next'), label]));
  rename(/^window-.*\.css$/, (data) => Buffer.concat([data, Buffer.from(`/* build ${tag} */\n`)]));
  rename(/^page-.*\.js$/, (data) => Buffer.from(`${data.toString()
    .split(logic.old).join(logic.name)
    .replace(/LOGIC_BYTES = Number\("\d+"\)/, `LOGIC_BYTES = Number("${logic.data.length}")`)}// build ${tag}\n`));
  let page = readFileSync(join(to, 'index.html'), 'utf8');
  for (const [old, name] of Object.entries(renamed)) page = page.split(old).join(name);
  page = page.replace(/<\/body>/i, `<!-- build ${tag} --></body>`);
  writeFileSync(join(to, 'index.html'), page);
  writeFileSync(join(to, 'index.html.gz'), gzipSync(Buffer.from(page), { level: 9 }));
  const files = readdirSync(to).filter((n) => !/\.gz$|^build\.json$/.test(n)).map((name) => {
    const data = readFileSync(join(to, name));
    return { name, sha256: sha256(data), bytes: data.length };
  });
  writeFileSync(join(to, 'build.json'), `${JSON.stringify({ files }, null, 1)}\n`);
  writeFileSync(join(to, 'build.json.gz'), gzipSync(readFileSync(join(to, 'build.json'))));
  return { dir: to, tag, renamed, files: listedFiles(to) };
}

// Which build the page in the tab shows (the tag of makeBuild).
export const buildShown = (page) => page.evaluate(() => {
  const found = /<!-- build (\S+) -->/.exec(document.body.innerHTML);
  return found ? found[1] : null;
});

// What the page's worker keeps for the page's folder: the caches of its scope and the files
// of the build it serves, with their bytes.
export const kept = (page) => page.evaluate(async () => {
  const scope = new URL('./', location.href).href;
  const prefix = `decimal-division-test ${scope} `;
  const names = (await caches.keys()).filter((n) => n.startsWith(prefix));
  const stateCache = await caches.open(`${prefix}state`);
  const state = await stateCache.match(`${scope}build-state`);
  const current = state ? (await state.json()).current : null;
  const files = {};
  if (current && names.includes(prefix + current)) {
    const cache = await caches.open(prefix + current);
    for (const request of await cache.keys()) {
      files[request.url.slice(scope.length)] = (await (await cache.match(request)).arrayBuffer()).byteLength;
    }
  }
  return { names: names.map((n) => n.slice(prefix.length)), current, files };
});

// Waits until the worker serves a build holding every file of `build` at its size.
export async function waitForKept(page, build, what) {
  return until(what, async () => {
    const found = await kept(page);
    return build.files.every((f) => found.files[f.name] === f.size) && found;
  });
}

export const MARKS = { 10: 5, 9: 4, 8: 3 };
export const markFor = (right) => MARKS[right] ?? 2;
