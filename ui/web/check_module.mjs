// Checks the page's logic module for what every browser with WebAssembly can run: no i64 in a
// function the page imports or exports (browsers before BigInt cannot pass one), and a memory
// with a maximum of at most MAX_MIB (a large reservation fails on small devices), one memory,
// unshared, 32-bit, and no section a first WebAssembly browser does not know. Its instructions
// are checked apart, by wabt's wasm-validate with every later feature off (ui/web.cmake).
//
//     node ui/web/check_module.mjs MODULE.wasm MAX_MIB
//     node ui/web/check_module.mjs --self-test
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const I64 = 0x7e;
const PAGE = 65536;

// A reader of the binary format's numbers and vectors.
function reader(bytes, at = 0, end = bytes.length) {
  const r = {
    at,
    end,
    byte() {
      if (r.at >= r.end) throw new Error(`the module ends early at byte ${r.at}`);
      return bytes[r.at++];
    },
    u32() {
      let value = 0, shift = 0, b;
      do {
        b = r.byte();
        value += (b & 0x7f) * 2 ** shift;
        shift += 7;
      } while (b & 0x80);
      return value;
    },
    name() {
      const length = r.u32();
      const text = Buffer.from(bytes.subarray(r.at, r.at + length)).toString('utf8');
      r.at += length;
      return text;
    },
    limits() {
      const flags = r.byte();
      if (flags > 1) throw new Error(`memory limits flags ${flags} (shared or 64-bit memory)`);
      const min = r.u32();
      return { min, max: flags === 1 ? r.u32() : null };
    },
  };
  return r;
}

const typeName = (t) => ({ 0x7f: 'i32', 0x7e: 'i64', 0x7d: 'f32', 0x7c: 'f64' })[t] ?? `0x${t.toString(16)}`;

// The module's problems, as texts; none where it passes.
export function moduleProblems(bytes, maxMiB) {
  const problems = [];
  const r = reader(bytes);
  if (bytes.length < 8 || Buffer.from(bytes.subarray(0, 4)).toString('latin1') !== '\0asm') {
    return ['not a WebAssembly module'];
  }
  r.at = 4;
  const version = r.byte() | (r.byte() << 8) | (r.byte() << 16) | (r.byte() << 24);
  if (version !== 1) problems.push(`version ${version}`);
  const types = [];
  const functionTypes = [];  // imported functions first, as the index space has them
  const exports = [];
  const memories = [];
  while (r.at < bytes.length) {
    const id = r.byte();
    const size = r.u32();
    const s = reader(bytes, r.at, r.at + size);
    r.at += size;
    if (id > 11) {
      problems.push(`section ${id}, which the first WebAssembly browsers do not know`);
    } else if (id === 1) {
      for (let n = s.u32(); n > 0; --n) {
        const form = s.byte();
        if (form !== 0x60) throw new Error(`type form 0x${form.toString(16)}`);
        const params = [], results = [];
        for (let p = s.u32(); p > 0; --p) params.push(s.byte());
        for (let q = s.u32(); q > 0; --q) results.push(s.byte());
        if (results.length > 1) problems.push(`a type with ${results.length} results (multi-value)`);
        types.push({ params, results });
      }
    } else if (id === 2) {
      for (let n = s.u32(); n > 0; --n) {
        const name = `${s.name()}.${s.name()}`;
        const kind = s.byte();
        if (kind === 0) {
          functionTypes.push(s.u32());
          exports.push({ name, kind: 'import', func: functionTypes.length - 1 });
        } else if (kind === 1) {
          s.byte();
          s.limits();
        } else if (kind === 2) {
          memories.push({ name, ...s.limits() });
        } else if (kind === 3) {
          const type = s.byte();
          const mutable = s.byte();
          if (type === I64) problems.push(`the imported global ${name} is an i64`);
          if (mutable) problems.push(`the imported global ${name} is mutable`);
        } else {
          problems.push(`an import of kind ${kind}`);
        }
      }
    } else if (id === 3) {
      for (let n = s.u32(); n > 0; --n) functionTypes.push(s.u32());
    } else if (id === 5) {
      for (let n = s.u32(); n > 0; --n) memories.push({ name: 'the memory', ...s.limits() });
    } else if (id === 7) {
      for (let n = s.u32(); n > 0; --n) {
        const name = s.name();
        const kind = s.byte();
        const index = s.u32();
        if (kind === 0) exports.push({ name, kind: 'export', func: index });
      }
    }
  }
  for (const { name, kind, func } of exports) {
    const type = types[functionTypes[func]];
    if (!type) {
      problems.push(`the ${kind} ${name} has no type`);
      continue;
    }
    if ([...type.params, ...type.results].includes(I64)) {
      problems.push(`the ${kind} ${name} passes an i64: (${type.params.map(typeName).join(', ')}) -> ` +
                    `(${type.results.map(typeName).join(', ')})`);
    }
  }
  if (memories.length > 1) problems.push(`${memories.length} memories`);
  for (const memory of memories) {
    if (memory.max === null) {
      problems.push(`${memory.name} has no maximum`);
    } else if (memory.max * PAGE > maxMiB * 1024 * 1024) {
      problems.push(`${memory.name}'s maximum is ${(memory.max * PAGE) / 1048576} MiB, above ${maxMiB} MiB`);
    }
  }
  return problems;
}

// --- the self-test: modules made here, each breaking one rule -------------------------------------

const leb = (n) => {
  const out = [];
  do {
    let b = n & 0x7f;
    n = Math.floor(n / 128);
    if (n) b |= 0x80;
    out.push(b);
  } while (n);
  return out;
};
const section = (id, body) => [id, ...leb(body.length), ...body];
const vector = (items) => [...leb(items.length), ...items.flat()];
const text = (s) => [...leb(s.length), ...Buffer.from(s)];

// One function of type (params) -> (results), exported as "f", and a memory with `limits`.
function makeModule({ params = [0x7f], results = [0x7f], limits = [1, 16, 64], imported = false,
                      more = [] }) {
  const bytes = [0, 0x61, 0x73, 0x6d, 1, 0, 0, 0];
  bytes.push(...section(1, vector([[0x60, ...vector(params), ...vector(results)]])));
  if (imported) bytes.push(...section(2, vector([[...text('env'), ...text('g'), 0, 0]])));
  bytes.push(...section(3, vector([[0]])));
  bytes.push(...section(5, vector([limits])));
  bytes.push(...section(7, vector([[...text('f'), 0, imported ? 1 : 0]])));
  const body = [0, 0x20, 0, 0x0b];  // local.get 0 (well formed enough for the reader)
  bytes.push(...section(10, vector([[...leb(body.length), ...body]])));
  bytes.push(...more);
  return Uint8Array.from(bytes);
}

function selfTest() {
  const cases = [
    ['an MVP module', {}, []],
    ['an export passing an i64', { params: [I64] }, [/export f passes an i64/]],
    ['an export returning an i64', { results: [I64] }, [/export f passes an i64/]],
    ['an import passing an i64', { params: [I64], imported: true }, [/import env\.g passes an i64/, /export f/]],
    ['a memory of 2 GiB at most', { limits: [1, 16, ...leb(32768)] }, [/maximum is 2048 MiB/]],
    ['a memory with no maximum', { limits: [0, 16] }, [/has no maximum/]],
    ['a shared memory', { limits: [3, 16, 64] }, [/shared or 64-bit/]],
    ['a data count section', { more: section(12, [0]) }, [/section 12/]],
  ];
  for (const [name, spec, expected] of cases) {
    let problems;
    try {
      problems = moduleProblems(makeModule(spec), 4);
    } catch (error) {
      problems = [error.message];
    }
    assert.equal(problems.length, expected.length, `${name}: ${JSON.stringify(problems)}`);
    expected.forEach((pattern, i) => assert.match(problems[i], pattern, name));
    console.log(`ok: ${name}${problems.length ? ` (${problems.join('; ')})` : ''}`);
  }
}

if (process.argv[2] === '--self-test') {
  selfTest();
} else {
  const [file, maxMiB] = process.argv.slice(2);
  if (!file || !(Number(maxMiB) > 0)) {
    console.error('usage: node check_module.mjs MODULE.wasm MAX_MIB | --self-test');
    process.exit(2);
  }
  let problems;
  try {
    problems = moduleProblems(new Uint8Array(readFileSync(file)), Number(maxMiB));
  } catch (error) {
    problems = [error.message];
  }
  if (problems.length) {
    console.error(`${file} is not a module every WebAssembly browser can run:\n  ${problems.join('\n  ')}`);
    process.exit(1);
  }
}
