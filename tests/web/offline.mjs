// The page without a connection, in headless Chromium, against a real web server or the
// suite's own: the first visit keeps the whole build (the service worker registered only once
// the page has started, nothing downloaded twice), a repeat visit downloads 0 bytes, and with
// the server gone (stopped: nothing the page or its worker asks can reach it) the page loads
// and a whole test runs, in the address's language too (?lang=).
//
//     node tests/web/offline.mjs --site build-web/site [--server node|nginx|apache]
//         [--figures FILE] [--budget BYTES]
//
// --figures writes the first visit's and the repeat visit's bytes as JSON (scripts/bench);
// --budget fails a first visit that downloads more (the bodies the server sent, the worker's
// copy included).
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { runCases } from './page.mjs';
import { startServer } from './servers.mjs';
import {
  launchChromium, listedFiles, noteRegistration, runEmptyTest, separatorShown, useLanguage, waitForKept,
  waitForStart,
  closeBrowser,
} from './site.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, server: { type: 'string', default: 'node' },
             figures: { type: 'string' }, budget: { type: 'string' } },
});
assert.ok(options.site, '--site DIR is needed');

const root = mkdtempSync(join(tmpdir(), 'ddt-offline-'));
cpSync(options.site, root, { recursive: true });
const build = { files: listedFiles(root) };
const server = await startServer(options.server, root);
const { origin } = server;
const figures = {};

const sum = (requests) => requests.reduce((total, r) => total + r.bytes, 0);

async function firstVisit(browser) {
  const page = await browser.newPage();
  await useLanguage(page, 'ru-RU');
  await page.evaluateOnNewDocument(noteRegistration);
  server.requests();
  await page.goto(`${origin}/`);
  await waitForStart(page);
  await waitForKept(page, build, 'the whole build in the worker\'s keeping');
  assert.equal(await page.evaluate(() => window.registeredAfterStart), true,
               'the page registers its worker only once it has started');
  const requests = server.requests();
  figures.firstVisitBytes = sum(requests);
  figures.firstVisitRequests = requests.length;
  // The worker checks what the page has just loaded with the server (304), not downloading it
  // again. (What the browser fetches by itself, as the tab's icon, may cross the worker's own
  // fetch.)
  const loaded = await page.evaluate(() => window.loadedBeforeRegistration);
  for (const file of build.files) {
    const paths = file.name === 'index.html' ? ['/', '/index.html'] : [`/${file.name}`];
    if (!paths.some((p) => loaded.includes(p))) continue;
    const full = requests.filter((r) => paths.includes(r.path) && r.status === 200);
    assert.equal(full.length, 1, `${file.name} was downloaded ${full.length} times: ` +
              JSON.stringify(requests));
  }
  console.log(`  first visit: ${figures.firstVisitBytes} bytes in ${requests.length} requests`);
  if (options.budget) {
    assert.ok(figures.firstVisitBytes <= Number(options.budget),
              `the first visit's ${figures.firstVisitBytes} bytes are within ${options.budget}`);
  }
  await page.close();
}

async function repeatVisit(browser) {
  const page = await browser.newPage();
  await useLanguage(page, 'ru-RU');
  server.requests();
  await page.goto(`${origin}/`);
  await waitForStart(page);
  await page.reload();
  await waitForStart(page);
  // Whatever the worker or the browser still asks (the worker's script, build.json) is
  // answered with 304.
  await new Promise((r) => setTimeout(r, 500));
  const requests = server.requests();
  figures.repeatVisitBytes = sum(requests);
  assert.equal(figures.repeatVisitBytes, 0, `a repeat visit downloads 0 bytes: ${JSON.stringify(requests)}`);
  console.log(`  repeat visits: ${requests.length} requests, ${figures.repeatVisitBytes} bytes`);
  await page.close();
}

async function offline(browser) {
  await server.stop();
  try {
    for (const [query, language, separator] of [['', 'ru-RU', ','], ['?lang=en', 'ru-RU', '.'],
                                                ['?lang=ru', 'en-US', ',']]) {
      const page = await browser.newPage();
      await useLanguage(page, language);
      await page.goto(`${origin}/${query}`);
      await waitForStart(page, `the page offline at /${query}`);
      assert.equal(await separatorShown(page), separator, `the separator offline at /${query}`);
      await runEmptyTest(page);
      await page.close();
    }
  } finally {
    await server.start();
  }
}

const browser = await launchChromium();
const failed = await runCases([
  [`a first visit keeps the whole build (${options.server})`, () => firstVisit(browser)],
  [`a repeat visit downloads nothing (${options.server})`, () => repeatVisit(browser)],
  [`the page and a test with the server gone, ?lang= too (${options.server})`, () => offline(browser)],
]);
await closeBrowser(browser);
await server.close();
rmSync(root, { recursive: true, force: true });
if (options.figures) writeFileSync(options.figures, JSON.stringify(figures, null, 1));
process.exit(failed ? 1 : 0);
