// The page without a connection, in headless Chromium: after a first visit, a repeat visit
// downloads nothing the browser has, and a reload offline loads the page and runs the test (the
// language in the address too). The server's validators answer a file the browser has with 304.
// A new build's worker replaces the old one's cache.
//
//     node tests/web/offline.mjs --site build-web/site
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { click, item, launchChromium, runCases, useLanguage, waitFor } from './page.mjs';
import { rows, started } from './sheet.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');

// A copy of the site, which the last check changes as a new build would.
const site = mkdtempSync(join(tmpdir(), 'ddt-site-'));
cpSync(options.site, site, { recursive: true });
const served = [];
const server = await serveSite(site, 0, (path, bytes, status) => served.push({ path, bytes, status }));
const origin = `http://127.0.0.1:${server.address().port}`;

const cacheNames = (page) => page.evaluate(() => caches.keys());

async function validators() {
  const first = await fetch(`${origin}/decimal-division-test.wasm`,
                            { headers: { 'Accept-Encoding': 'gzip' } });
  await first.arrayBuffer();
  const tag = first.headers.get('etag');
  assert.ok(tag, 'the server sends an ETag');
  assert.ok(first.headers.get('last-modified'), 'and a Last-Modified');
  const again = await fetch(`${origin}/decimal-division-test.wasm`,
                            { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': tag } });
  assert.equal(again.status, 304, 'a file the browser has comes back as 304');
  assert.equal((await again.arrayBuffer()).byteLength, 0);
  const since = await fetch(`${origin}/index.html`, {
    headers: { 'If-Modified-Since': first.headers.get('last-modified') },
  });
  assert.equal(since.status, 304, 'and so for If-Modified-Since');
}

async function offlineRun(browser) {
  served.length = 0;
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, 'ru-RU');
  await page.goto(`${origin}/`);
  await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const until = Date.now() + 10000;
  while ((await cacheNames(page)).length === 0) {
    assert.ok(Date.now() < until, 'the site is cached within ten seconds');
    await new Promise((r) => setTimeout(r, 100));
  }
  const [cache] = await cacheNames(page);
  assert.match(cache, /^decimal-division-test-[0-9a-f]{12}$/, 'one cache, named by the build');
  // The worker took the program's files with the server's validators: nothing twice in full.
  const full = served.filter((s) => s.status === 200).map((s) => s.path);
  assert.equal(full.filter((p) => p.endsWith('.wasm')).length, 1,
               `the program was downloaded once (${JSON.stringify(served)})`);

  // A repeat visit: nothing comes from the server.
  served.length = 0;
  await page.reload();
  await waitFor(page, 'the window on a repeat visit', (t) => started(t) && t);
  assert.deepEqual(served.filter((s) => s.status === 200), [], 'a repeat visit downloads nothing');

  // Offline: the page loads from the cache, in the address's language too, and the test runs.
  await page.close();
  for (const [query, separator] of [['', ','], ['?lang=en', '.']]) {
    const offline = await browser.newPage();
    await useLanguage(offline, 'ru-RU');
    await offline.setOfflineMode(true);
    await offline.goto(`${origin}/${query}`);
    let texts = await waitFor(offline, `the window offline ${query}`, (t) => started(t) && t);
    assert.ok(item(texts, 'label', `разделитель символ "${separator}"`), `offline ${query}`);
    await click(offline, started(texts));
    await waitFor(offline, 'the problems offline', (t) => rows(t).length === 10);
    await offline.close();
  }
  return cache;
}

async function newBuild(browser, oldCache) {
  // A new build: the site's files change, and with them the worker's cache name.
  const worker = join(site, 'service-worker.js');
  writeFileSync(worker, readFileSync(worker, 'utf8').replace(/decimal-division-test-[0-9a-f]{12}/,
                                                              'decimal-division-test-0123456789ab'));
  rmSync(`${worker}.gz`, { force: true });
  const page = await browser.newPage();
  await page.goto(`${origin}/`);
  await waitFor(page, 'the window with the new build', (t) => started(t) && t);
  const until = Date.now() + 10000;
  let names = [];
  for (;;) {
    names = await cacheNames(page);
    if (names.length === 1 && names[0] !== oldCache) break;
    assert.ok(Date.now() < until, `the new build's cache replaces the old one (${names})`);
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(names, ['decimal-division-test-0123456789ab']);
  await page.close();
}

const browser = await launchChromium();
let cache = null;
const failed = await runCases([['the server\'s validators', validators],
                               ['a repeat visit and a reload offline', async () => {
                                 cache = await offlineRun(browser);
                               }],
                               ['a new build replaces the cache', () => newBuild(browser, cache)]]);
await browser.close();
server.close();
rmSync(site, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
