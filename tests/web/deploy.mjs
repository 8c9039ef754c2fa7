// A school's copies of the site, in headless Chromium against a real web server or the suite's
// own: what the page's service worker keeps while a folder is being copied, and beside
// another copy.
//
// - a first visit while a file is still being copied keeps nothing; once the copy is
//   complete, the next visit keeps the whole build, which then runs with the server gone;
// - a folder where a new build is being copied over the old one (files of both builds, then
//   the new one half copied) keeps the old build, online and offline, through reloads; once
//   the copy is complete, the visit after the one that found it shows the new build;
// - two builds in two folders of one server keep an offline copy each.
//
// Each build is the built site marked as a new build would differ (tests/web/site.mjs,
// makeBuild), with one more file the page does not load itself.
//
//     node tests/web/deploy.mjs --site build-web/site [--server node|nginx|apache]
import assert from 'node:assert/strict';
import {
  copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { parseArgs } from 'node:util';
import { runCases } from './page.mjs';
import { startServer } from './servers.mjs';
import {
  buildShown, kept, launchChromium, makeBuild, noteRegistration, runEmptyTest, until, useLanguage, waitForKept,
  waitForStart,
  closeBrowser,
} from './site.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, server: { type: 'string', default: 'node' } },
});
assert.ok(options.site, '--site DIR is needed');

const work = mkdtempSync(join(tmpdir(), 'ddt-deploy-'));
const root = join(work, 'www');
mkdirSync(root);
const A = makeBuild(options.site, join(work, 'A'), 'A');
const B = makeBuild(options.site, join(work, 'B'), 'B');
const server = await startServer(options.server, root);
const { origin } = server;

// Copies `names` of a build into the served folder `to`, as a copy would; `partly` names a
// file copied only in part (its first half). Each copy is stamped two seconds after the one
// before, as copies made one after another are: the servers' validators are a file's time and
// size, and two builds' lists of one size written within one second would look alike to them.
let copiedAt = Math.floor(Date.now() / 1000);
function copy(build, to, names, partly = null) {
  copiedAt += 2;
  for (const name of names) {
    const target = join(root, to, name);
    mkdirSync(dirname(target), { recursive: true });
    for (const file of [name, `${name}.gz`]) {
      let data;
      try {
        data = readFileSync(join(build.dir, file));
      } catch {
        continue;
      }
      writeFileSync(join(root, to, file), name === partly ? data.subarray(0, data.length >> 1) : data);
      utimesSync(join(root, to, file), copiedAt, copiedAt);
    }
  }
}
const everything = (build) => [...build.files.map((f) => f.name), 'build.json', 'service-worker.js'];
const without = (build, ...names) => everything(build).filter((n) => !names.includes(n));

async function visit(context, path, language = 'ru-RU', watch = false) {
  const page = await context.newPage();
  await useLanguage(page, language);
  if (watch) await page.evaluateOnNewDocument(noteRegistration);
  await page.goto(`${origin}${path}`);
  await waitForStart(page, `the page at ${path}`);
  return page;
}

// With the server stopped, the folder's page shows `tag`'s build and a whole test runs.
async function offline(context, path, tag) {
  await server.stop();
  try {
    const page = await visit(context, path);
    assert.equal(await buildShown(page), tag, `${path} offline shows build ${tag}`);
    await runEmptyTest(page);
    await page.close();
  } finally {
    await server.start();
  }
}

// Waits until the server has answered the worker's look at every file of `build`, and the
// worker has had a moment to take it: what it then keeps it kept from that look.
async function afterLookAt(folder, build, what) {
  const asked = new Set();
  await until(`the worker to look at ${what}`, () => {
    for (const r of server.requests()) asked.add(r.path);
    return build.files.every((f) => asked.has(`/${folder}/${f.name}`) || f.name === 'index.html');
  });
  await new Promise((r) => setTimeout(r, 1500));
}

async function halfCopiedFirstVisit(browser) {
  const context = await browser.createBrowserContext();
  copy(A, 'first', without(A, A.late));
  copy(A, 'first', [A.late], A.late);
  server.requests();
  const page = await visit(context, '/first/', 'ru-RU', true);
  // The page, which needs not the file still being copied, started and registered its worker,
  // whose installation fails.
  const worker = await until('the page\'s worker to settle', () => page.evaluate(() => window.worker));
  assert.equal(worker, 'redundant', 'a worker that could keep no build is not installed');
  const seen = await kept(page);
  assert.equal(seen.current, null, `a half-copied folder is kept: ${JSON.stringify(seen)}`);
  assert.ok(!(A.late in seen.files), 'the half-copied file is kept');
  await page.close();

  copy(A, 'first', [A.late]);
  const again = await visit(context, '/first/');
  await waitForKept(again, A, 'the whole build once its copy is complete');
  await again.close();
  await offline(context, '/first/', 'A');
  await context.close();
}

async function newBuildOverOld(browser) {
  const context = await browser.createBrowserContext();
  copy(A, 'update', everything(A));
  let page = await visit(context, '/update/');
  await waitForKept(page, A, 'build A');
  await page.close();

  // Files of two builds: B's list and its new file, A's page.
  copy(B, 'update', ['build.json', B.late]);
  server.requests();
  page = await visit(context, '/update/');
  assert.equal(await buildShown(page), 'A', 'a mixed folder: the page is the kept build');
  await afterLookAt('update', B, 'the mixed folder');
  await page.reload();
  await waitForStart(page);
  assert.equal(await buildShown(page), 'A', 'a mixed folder is not taken');
  const keptA = (await kept(page)).current;

  // B's page copied, its new file only in part.
  copy(B, 'update', ['index.html'], null);
  copy(B, 'update', [B.late], B.late);
  server.requests();
  await page.reload();
  await waitForStart(page);
  assert.equal(await buildShown(page), 'A', 'a half-copied build: the page is the kept build');
  await afterLookAt('update', B, 'the half-copied build');
  assert.equal((await kept(page)).current, keptA, 'a half-copied build is not taken');
  await page.close();
  await offline(context, '/update/', 'A');

  // The copy complete: the next visit takes B, the one after shows it.
  copy(B, 'update', [B.late]);
  page = await visit(context, '/update/');
  await waitForKept(page, B, 'build B once its copy is complete');
  await page.reload();
  await waitForStart(page);
  assert.equal(await buildShown(page), 'B', 'the new build after one reload');
  await page.close();
  await offline(context, '/update/', 'B');
  await context.close();
}

async function twoFolders(browser) {
  const context = await browser.createBrowserContext();
  copy(A, 'a', everything(A));
  copy(B, 'b', everything(B));
  let page = await visit(context, '/a/');
  await waitForKept(page, A, 'build A in /a/');
  await page.close();
  page = await visit(context, '/b/');
  await waitForKept(page, B, 'build B in /b/');
  await page.close();
  page = await visit(context, '/a/');
  await waitForKept(page, A, 'build A in /a/ after /b/ was visited');
  await page.close();
  await offline(context, '/a/', 'A');
  await offline(context, '/b/', 'B');
  await context.close();
}

const browser = await launchChromium();
const failed = await runCases([
  [`a first visit to a half-copied folder (${options.server})`, () => halfCopiedFirstVisit(browser)],
  [`a new build copied over the old one (${options.server})`, () => newBuildOverOld(browser)],
  [`two builds in two folders of one server (${options.server})`, () => twoFolders(browser)],
]);
await closeBrowser(browser);
await server.close();
rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
