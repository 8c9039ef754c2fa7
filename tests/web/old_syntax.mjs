// The site's scripts in the syntax the oldest browsers with WebAssembly parse (Chrome 57,
// Firefox 52, Safari 11 all parse ES5; some of them not every later form): each script the site
// ships is read as ECMAScript 5, and a later form (let, const, an arrow, a class, a template,
// a default or rest parameter, destructuring, for…of, async) fails with its place. The check
// itself is tried first on a few lines that hold one later form each.
//
//     node tests/web/old_syntax.mjs --site build-web/site
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { parse } from 'acorn';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');

function laterForm(source) {
  try {
    parse(source, { ecmaVersion: 5, sourceType: 'script' });
    return null;
  } catch (error) {
    return error.message;
  }
}

const later = [
  'let a = 1;', 'const a = 1;', 'var f = () => 1;', 'class A {}', 'var s = `a`;',
  'function f(a = 1) {}', 'function f(...a) {}', 'var { a } = {};', 'for (var a of []) {}',
  'async function f() {}', 'var o = { a() {} };', 'var o = { [1]: 2 };', 'var n = 2 ** 3;',
];
for (const source of later) {
  assert.ok(laterForm(source), `the check takes «${source}» for ES5`);
}
assert.equal(laterForm('var a = function () { return [1, 2].map(function (x) { return x; }); };'),
             null, 'the check refuses ES5');

const scripts = readdirSync(options.site).filter((name) => name.endsWith('.js'));
for (const kind of ['page-', 'timer-', 'service-worker']) {
  assert.ok(scripts.some((name) => name.startsWith(kind)), `the site has no ${kind}… script`);
}
let failed = false;
for (const name of scripts) {
  const problem = laterForm(readFileSync(join(options.site, name), 'utf8'));
  if (problem) {
    console.log(`FAILED: ${name} is not ES5: ${problem}`);
    failed = true;
  } else {
    console.log(`ok: ${name} is ES5`);
  }
}
process.exit(failed ? 1 : 0);
