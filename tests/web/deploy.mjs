// A school's copies of the site, in headless Chromium against a real web server or the suite's
// own: what the page's service worker keeps while a folder is being copied, and beside
// another copy.
//
// - a first visit while a file is still being copied keeps nothing; once the copy is
//   complete, the next visit keeps the whole build, which then runs with the server gone;
// - a folder where a new build is being copied over the old one (files of both builds, then
//   the new one half copied) keeps the old build, online and offline, through reloads; once
//   the copy is complete, the visit after the one that found it shows the new build;
// - two builds in two folders of one server keep an offline copy each;
// - a tab still running the old build, once the new one is taken, still has the old build's
//   files, with the server gone;
// - a new build whose page has the old page's size and time (the server answers 304 for it) is
//   taken all the same: the worker fetches it again past the browser's cache;
// - where the server allows it (Service-Worker-Allowed), the folder's address without its final
//   "/" loads offline too, `?lang=` kept;
// - a real `rsync` of a new build over the old one (nginx): every first visit made while it
//   copies either runs the test or says that loading failed.
//
// Each build is the built site marked as a new build would differ (tests/web/site.mjs,
// makeBuild), with one more file the page does not load itself; the rsync's new build has new
// names for its script, style sheet and logic, as a real next build (makeRenamedBuild).
//
//     node tests/web/deploy.mjs --site build-web/site [--server node|nginx|apache]
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { parseArgs } from 'node:util';
import { runCases } from './page.mjs';
import { startServer } from './servers.mjs';
import { separatorShown } from './site.mjs';
import {
  STARTED, buildShown, kept, launchChromium, makeBuild, makeRenamedBuild, noteRegistration, readWindow,
  runEmptyTest, until, useLanguage, waitForKept, waitForStart,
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
// `at` stamps the copy with a time of its own instead.
let copiedAt = Math.floor(Date.now() / 1000);
function copy(build, to, names, partly = null, at = null) {
  copiedAt += 2;
  const stamp = at ?? copiedAt;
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
      utimesSync(join(root, to, file), stamp, stamp);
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

// A pupil's tab still runs build A when the worker takes B: the files A's page may still load
// (its faces, drawn late) stay, with the server gone.
async function oldTabKeepsItsBuild(browser) {
  const context = await browser.createBrowserContext();
  copy(A, 'running', everything(A));
  let page = await visit(context, '/running/');
  await waitForKept(page, A, 'build A');
  await page.close();
  const old = await visit(context, '/running/');
  assert.equal(await buildShown(old), 'A', 'the tab runs build A');
  copy(B, 'running', everything(B));
  page = await visit(context, '/running/');
  await waitForKept(page, B, 'build B');
  await page.close();
  await server.stop();
  try {
    const got = await old.evaluate(async (name) => {
      try {
        const response = await fetch(name);
        return response.ok ? (await response.arrayBuffer()).byteLength : `status ${response.status}`;
      } catch (error) {
        return String(error);
      }
    }, A.late);
    const size = A.files.find((f) => f.name === A.late).size;
    assert.equal(got, size, `the tab on build A loads its file ${A.late} once B is taken`);
  } finally {
    await server.start();
  }
  await context.close();
}

// B's page has A's page's size (its mark one letter, as A's), and is copied with A's page's time
// (without a gzipped copy, whose size would differ): the server takes it for A's and answers the
// worker's question with 304. Only B's list and its new file come later.
async function samePageSizeAndTime(browser) {
  const context = await browser.createBrowserContext();
  const at = copiedAt + 1;
  const noGzippedPage = () => rmSync(join(root, 'same', 'index.html.gz'), { force: true });
  copy(A, 'same', everything(A), null, at);
  noGzippedPage();
  let page = await visit(context, '/same/');
  await waitForKept(page, A, 'build A');
  await page.close();
  const sizeOf = (build) => build.files.find((f) => f.name === 'index.html').size;
  assert.equal(sizeOf(A), sizeOf(B), 'the two pages have one size');
  copy(B, 'same', ['index.html'], null, at);
  noGzippedPage();
  copy(B, 'same', without(B, 'index.html'));
  server.requests();
  page = await visit(context, '/same/');
  await waitForKept(page, B, 'build B, whose page the server took for the old one');
  const asked = server.requests().filter((r) => ['/same/', '/same/index.html'].includes(r.path));
  assert.ok(asked.some((r) => r.status === 304),
            `the server answered 304 for B's page (${JSON.stringify(asked)})`);
  await page.reload();
  await waitForStart(page);
  assert.equal(await buildShown(page), 'B', 'the new build after one reload');
  await page.close();
  await context.close();
}

// The folder's address without its final "/", with a server that lets the page's worker cover it
// (docs/web.md): once the folder has been visited, it loads offline, its query kept.
async function bareFolderAddress(browser) {
  copy(A, 'bare', everything(A));
  const allowing = await startServer(options.server, root,
                                     { headers: { 'Service-Worker-Allowed': '/bare' } });
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await useLanguage(page, 'ru-RU');
    await page.goto(`${allowing.origin}/bare/`);
    await waitForStart(page);
    await waitForKept(page, A, 'build A in /bare/');
    await until('the worker for /bare', () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration('/bare');
      return registration?.scope.endsWith('/bare') && registration.active?.state === 'activated';
    }));
    await page.close();
    await allowing.stop();
    for (const [address, separator] of [['/bare', ','], ['/bare?lang=en', '.']]) {
      const offline = await context.newPage();
      await useLanguage(offline, 'ru-RU');
      await offline.goto(`${allowing.origin}${address}`);
      await waitForStart(offline, `${address} offline`);
      assert.equal(new URL(offline.url()).pathname, '/bare/', `${address} goes to the folder`);
      assert.equal(await buildShown(offline), 'A', `${address} offline shows build A`);
      assert.equal(await separatorShown(offline), separator, `${address}: the separator`);
      await runEmptyTest(offline);
      await offline.close();
    }
  } finally {
    await context.close();
    await allowing.close();
  }
}

// One first visit, in a fresh context: "works" once «Начать» has started the test, "said" once
// the page says that loading failed (its markup's word, or the script's); fails when neither
// comes.
async function firstVisit(browser, path) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await useLanguage(page, 'ru-RU');
    await page.goto(`${origin}${path}`, { waitUntil: 'domcontentloaded' }).catch(() => {});
    return await until(`the page at ${path} to run or to say that loading failed`, async () => {
      const said = await page.evaluate(() => {
        const markup = document.getElementById('LoadFailed');
        const problem = document.getElementById('problem');
        if (markup && markup.checkVisibility({ visibilityProperty: true })) {
          return ['markup', markup.textContent];
        }
        return problem && !problem.hidden && ['script', problem.textContent];
      });
      if (said) {
        assert.match(said[1].replace(/\s+/g, ' '), /^Не удалось загрузить тест\. .*обновите страницу\.$/);
        return `said by the ${said[0]}`;
      }
      if (await page.evaluate(STARTED)) {
        await page.click('#Button1');
        const { Edit1: entry } = await readWindow(page, ['Edit1']);
        return entry?.shown && 'works';
      }
      return false;
    }, 45000);
  } finally {
    await context.close();
  }
}

// A new build copied over the old one by rsync (-a --delete, slowed as on a school's network),
// first visits coming one after another while it copies.
async function rsyncOverOld(browser) {
  const C = makeRenamedBuild(options.site, join(work, 'C'), 'C');
  copy(A, 'rsync', everything(A));
  assert.equal(await firstVisit(browser, '/rsync/'), 'works', 'build A runs before the copy');
  const rsync = spawn('rsync', ['-a', '--delete', '--bwlimit=30', `${C.dir}/`, join(root, 'rsync/')],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  rsync.stderr.on('data', (d) => { stderr += d; });
  const done = new Promise((resolve) => rsync.once('exit', (code) => resolve(code)));
  let copying = true;
  done.then(() => { copying = false; });
  const visits = [];
  while (copying && visits.length < 24) {
    visits.push(firstVisit(browser, '/rsync/'));
    await Promise.race([done, new Promise((r) => setTimeout(r, 400))]);
  }
  assert.equal(await done, 0, `rsync failed: ${stderr}`);
  const seen = await Promise.all(visits);
  const count = (what) => seen.filter((v) => v === what).length;
  console.log(`  first visits during the rsync: ${count('works')} ran; ${count('said by the markup')} ` +
              `said that loading failed by the markup, ${count('said by the script')} by the script`);
  assert.ok(visits.length >= 4, `only ${visits.length} visits came while rsync copied`);
  const page = await (await browser.createBrowserContext()).newPage();
  await page.goto(`${origin}/rsync/`);
  await waitForStart(page, 'build C once copied');
  assert.equal(await buildShown(page), 'C', 'the new build once copied');
  await page.browserContext().close();
}

const browser = await launchChromium();
const failed = await runCases([
  [`a first visit to a half-copied folder (${options.server})`, () => halfCopiedFirstVisit(browser)],
  [`a new build copied over the old one (${options.server})`, () => newBuildOverOld(browser)],
  [`two builds in two folders of one server (${options.server})`, () => twoFolders(browser)],
  [`a tab on the old build once the new one is taken (${options.server})`,
    () => oldTabKeepsItsBuild(browser)],
  [`a new page of the old one's size and time (${options.server})`, () => samePageSizeAndTime(browser)],
  [`the folder's address without its final / offline (${options.server})`,
    () => bareFolderAddress(browser)],
  ...(options.server === 'nginx'
    ? [[`first visits during an rsync of a new build over the old one (${options.server})`,
        () => rsyncOverOld(browser)]] : []),
]);
await closeBrowser(browser);
await server.close();
rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
