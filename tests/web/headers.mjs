// What a web server sends for the site, set up as docs/web.md says, and the page under a
// school's content policy:
//
// - every file the page and its worker load comes with its type (application/wasm for the
//   logic, which the browser then compiles as it downloads), `Cache-Control: no-cache` and
//   validators; what can be compressed comes gzipped; asked again with either validator, the
//   server answers 304 with no body (the gzipped answer too: Apache's mod_deflate keeps the
//   ETag only with `DeflateAlterETag NoChange`);
// - served with `Content-Security-Policy: default-src 'self'; script-src 'self'
//   'wasm-unsafe-eval'` the page runs a whole test and breaks no rule of the policy; under
//   `default-src 'self'`, which forbids compiling WebAssembly, it says so in Russian; in Firefox
//   ESR too, from nginx (Firefox words the refusal its own way, and tells of it late).
//
//     node tests/web/headers.mjs --site build-web/site [--server node|nginx|apache]...
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { request } from 'node:http';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { runCases } from './page.mjs';
import { startServer } from './servers.mjs';
import {
  launchChromium, launchFirefox, listedFiles, readWindow, runEmptyTest, until, useLanguage, closeBrowser,
} from './site.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, server: { type: 'string', multiple: true } },
});
assert.ok(options.site, '--site DIR is needed');
const kinds = options.server ?? ['node'];
// The site as a school would copy it, in a folder every server's user may read.
const site = mkdtempSync(join(tmpdir(), 'ddt-headers-'));
cpSync(options.site, site, { recursive: true });

const TYPES = [[/\.html$|\/$/, /^text\/html/], [/\.css$/, /^text\/css/],
               [/\.m?js$/, /^(text|application)\/javascript/],
               [/\.wasm$/, /^application\/wasm$/], [/\.json$/, /^application\/json/],
               [/\.svg$/, /^image\/svg\+xml/], [/\.png$/, /^image\/png$/],
               [/\.woff2$/, /^(font\/woff2|application\/font-woff2)$/]];
const COMPRESSIBLE = /\.(html|css|m?js|wasm|json|svg)$|\/$/;

function get(origin, path, headers = {}) {
  return new Promise((done, fail) => {
    request(`${origin}${path}`, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers,
                                       bytes: Buffer.concat(chunks).length }));
    }).on('error', fail).end();
  });
}

async function validators(kind) {
  const server = await startServer(kind, site);
  try {
    const paths = ['/', ...listedFiles(site).map((f) => `/${f.name}`), '/build.json',
                   '/service-worker.js'];
    for (const path of paths) {
      const first = await get(server.origin, path, { 'Accept-Encoding': 'gzip, deflate, br' });
      const what = `${kind} ${path}`;
      assert.equal(first.status, 200, what);
      const type = TYPES.find(([name]) => name.test(path));
      if (type) assert.match(first.headers['content-type'] ?? '', type[1], `${what}: its type`);
      assert.match(first.headers['cache-control'] ?? '', /\bno-cache\b/, `${what}: Cache-Control`);
      const tag = first.headers.etag;
      const modified = first.headers['last-modified'];
      assert.ok(tag && modified, `${what}: ETag and Last-Modified (${JSON.stringify(first.headers)})`);
      // Servers leave tiny files as they are (mod_deflate too); nginx sends a .gz if it is there.
      const raw = statSync(join(site, path.endsWith('/') ? 'index.html' : path)).size;
      const packed = existsSync(join(site, `${path.endsWith('/') ? '/index.html' : path}.gz`));
      if (COMPRESSIBLE.test(path) && raw >= 1024 &&
          (packed || !['/build.json', '/service-worker.js'].includes(path))) {
        assert.equal(first.headers['content-encoding'], 'gzip', `${what} comes gzipped`);
      }
      for (const [name, value] of [['If-None-Match', tag], ['If-Modified-Since', modified]]) {
        const again = await get(server.origin, path, { 'Accept-Encoding': 'gzip, deflate, br',
                                                       [name]: value });
        assert.equal(again.status, 304, `${what} asked again with ${name}: ${again.status}`);
        assert.equal(again.bytes, 0, `${what}: a 304 has no body`);
      }
    }
  } finally {
    await server.close();
  }
}

// The policy's violations the page reports, kept for the test to read.
function noteViolations() {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
}

async function contentPolicy(kind, browser) {
  for (const [policy, runs] of [["default-src 'self'; script-src 'self' 'wasm-unsafe-eval'", true],
                                ["default-src 'self'", false]]) {
    const server = await startServer(kind, site,
                                     { headers: { 'Content-Security-Policy': policy } });
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await useLanguage(page, 'ru-RU');
      await page.evaluateOnNewDocument(noteViolations);
      await page.goto(`${server.origin}/`);
      if (runs) {
        await runEmptyTest(page);
        assert.deepEqual(await page.evaluate(() => window.violations), [],
                         `under ${policy} the page breaks none of its rules`);
      } else {
        const said = await until(`the page to say it cannot run under ${policy}`, async () => {
          const { problem } = await readWindow(page, ['problem']);
          return problem?.shown && problem.text.trim();
        });
        assert.match(said, /[а-яё]{4}/i, `the message is in Russian: «${said}»`);
        assert.doesNotMatch(said, /CompileError|Refused|violates|directive|undefined/,
                            `the message is the page's own, not the browser's: «${said}»`);
        assert.match(said, /WebAssembly/, `the message names what is forbidden: «${said}»`);
      }
    } finally {
      await context.close();
      await server.close();
    }
  }
}

const browser = await launchChromium();
const failed = await runCases(kinds.flatMap((kind) => [
  [`${kind}: types, no-cache, validators, gzip and 304s`, () => validators(kind)],
  [`${kind}: the page under a content policy`, () => contentPolicy(kind, browser)],
  ...(kind === 'nginx' ? [[`${kind}: the page under a content policy in Firefox ESR`, async () => {
    const firefox = await launchFirefox();
    try {
      await contentPolicy(kind, firefox);
    } finally {
      await closeBrowser(firefox);
    }
  }]] : []),
]));
await closeBrowser(browser);
rmSync(site, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
