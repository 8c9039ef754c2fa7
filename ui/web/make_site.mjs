// Makes the web page's site from the build: every file but index.html and service-worker.js
// named after its content's hash (so that a browser or a cache can never mix two builds), the
// names written into the files that refer to them, a gzipped copy beside each file that
// compresses (file.gz, for servers that send such files as they are), and build.json, which
// lists every file with its SHA-256 and size.
//
//     node ui/web/make_site.mjs BUILD_DIR SITE_DIR
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [buildDir, siteDir] = process.argv.slice(2);
if (!buildDir || !siteDir) {
  console.error('usage: node make_site.mjs BUILD_DIR SITE_DIR');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const pageSources = join(here, 'page');
const page = join(buildDir, 'page');

rmSync(siteDir, { recursive: true, force: true });
mkdirSync(siteDir, { recursive: true });

const sha256 = (data) => createHash('sha256').update(data).digest('hex');
const files = [];

function write(name, data) {
  writeFileSync(join(siteDir, name), data);
  files.push({ name, sha256: sha256(data), bytes: data.length });
  if (!/\.(png|woff2)$/.test(name)) {
    writeFileSync(join(siteDir, `${name}.gz`), gzipSync(data, { level: 9 }));
  }
  return name;
}

// Writes `data` as STEM-HASH.EXT and gives the name.
function hashed(stem, ext, data) {
  return write(`${stem}-${sha256(data).slice(0, 12)}${ext}`, data);
}

function substitute(text, names) {
  return text.replace(/@([A-Z_]+)@/g, (whole, key) => {
    if (!(key in names)) throw new Error(`nothing for ${whole}`);
    return names[key];
  });
}

// The scripts as the browser needs them, without their whole-line comments (an ES5 script has
// no line that starts with "//" inside a string).
const withoutLineComments = (text) => text.split('\n').filter((line) => !/^\s*\/\//.test(line)).join('\n');
const script = (name) => withoutLineComments(readFileSync(join(pageSources, name), 'utf8'));

// The page's script: its parts (page/page_parts.txt) in their order inside one function.
const pageParts = readFileSync(join(pageSources, 'page_parts.txt'), 'utf8').split('\n')
  .map((line) => line.trim()).filter((line) => line && !line.startsWith('#'));
const pageScript = () => `(function () {\n"use strict";\n${pageParts.map(script).join('')}})();\n`;

const names = {};
names.SERIF = hashed('serif', '.woff2', readFileSync(join(page, 'serif.woff2')));
names.SANS = hashed('sans', '.woff2', readFileSync(join(page, 'sans.woff2')));
names.ICON_SVG = hashed('decimal-division-test', '.svg',
                        readFileSync(join(root, 'ui/icons/decimal-division-test.svg')));
names.ICON_PNG = hashed('decimal-division-test', '.png',
                        readFileSync(join(root, 'ui/icons/decimal-division-test.png')));
names.CSS = hashed('window', '.css',
                   Buffer.from(substitute(readFileSync(join(page, 'window.css'), 'utf8'), names)));
const logic = readFileSync(join(buildDir, 'bin/page_logic.wasm'));
names.LOGIC_WASM = hashed('logic', '.wasm', logic);
names.LOGIC_BYTES = String(logic.length);
names.TIMER_JS = hashed('timer', '.js', Buffer.from(script('timer.js')));
names.PAGE_JS = hashed('page', '.js',
                       Buffer.from(substitute(pageScript(), names)));
write('index.html', Buffer.from(substitute(readFileSync(join(page, 'index.html'), 'utf8'), names)));

// The offline copy reads the build's files from build.json, and names its cache after it.
write('service-worker.js', Buffer.from(script('service-worker.js')));

writeFileSync(join(siteDir, 'build.json'), `${JSON.stringify({ files }, null, 1)}\n`);

// The download: what a first visit loads, gzipped where the server can send it so.
let total = 0;
const lines = [`${'file'.padEnd(36)} ${'bytes'.padStart(9)} ${'gzipped'.padStart(9)}`];
for (const f of files) {
  const packed = /\.(png|woff2)$/.test(f.name) ? f.bytes
    : readFileSync(join(siteDir, `${f.name}.gz`)).length;
  total += packed;
  lines.push(`${f.name.padEnd(36)} ${String(f.bytes).padStart(9)} ${String(packed).padStart(9)}`);
}
lines.push(`${'total'.padEnd(36)} ${''.padStart(9)} ${String(total).padStart(9)}`);
writeFileSync(join(buildDir, 'download-size.txt'), `${lines.join('\n')}\n`);
console.log(lines.join('\n'));

