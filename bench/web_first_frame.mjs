// The web page's start-up against a one-label Qt page built and served the same way: each round
// loads both in fresh tabs of one headless Chromium, in turn (the order alternating), and
// times from navigation to the first frame drawn into a canvas (the first putImageData of a 2D
// context, as Qt 6.8 draws, or the first draw call of a WebGL one).
// Prints rows for scripts/bench's table: what, condition, runs, median, min, max, unit, ratio.
//
//     node bench/web_first_frame.mjs --site build-web/site --baseline build-web/bench-site \
//         [--runs N] [--sizes build-web/download-size.txt]
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { serveSite } from '../tests/web/serve.mjs';
import { launchChromium, useLanguage } from '../tests/web/page.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, baseline: { type: 'string' }, runs: { type: 'string' },
    sizes: { type: 'string' },
  },
});
const runs = Number(options.runs ?? 30);

// Notes the time of the first drawing into any canvas context the page makes.
function watchFirstDraw() {
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = original.apply(this, args);
    const kind = String(args[0]);
    if (context && !context.firstDrawWatched && /webgl|2d/.test(kind)) {
      context.firstDrawWatched = true;
      for (const name of kind === '2d' ? ['putImageData', 'drawImage'] : ['drawArrays', 'drawElements']) {
        const draw = context[name].bind(context);
        context[name] = (...drawArgs) => {
          if (window.firstFrameAt === undefined) window.firstFrameAt = performance.now();
          return draw(...drawArgs);
        };
      }
    }
    return context;
  };
}

async function firstFrame(browser, server) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, 'ru-RU');
  await page.evaluateOnNewDocument(watchFirstDraw);
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const until = Date.now() + 60000;
  let at;
  while ((at = await page.evaluate(() => window.firstFrameAt)) === undefined) {
    if (Date.now() > until) throw new Error('the page drew no frame within a minute');
    await new Promise((r) => setTimeout(r, 20));
  }
  await page.close();
  return at;
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const program = await serveSite(options.site);
const baseline = await serveSite(options.baseline);
const browser = await launchChromium();
const times = { program: [], baseline: [] };
const ratios = [];
// One load of each first, not counted: Chromium's own start-up and first compile of shaders.
await firstFrame(browser, program);
await firstFrame(browser, baseline);
for (let round = 0; round < runs; ++round) {
  const order = round % 2 ? ['baseline', 'program'] : ['program', 'baseline'];
  const got = {};
  for (const which of order) got[which] = await firstFrame(browser, which === 'program' ? program : baseline);
  times.program.push(got.program);
  times.baseline.push(got.baseline);
  ratios.push(got.program / got.baseline);
  process.stderr.write(`web first frame, round ${round + 1}: ${got.program.toFixed(0)} ms against ` +
                       `${got.baseline.toFixed(0)} ms\n`);
}
await browser.close();
program.close();
baseline.close();

const row = (what, values, ratio = '') => console.log([
  what, 'chromium', values.length, median(values).toFixed(2), Math.min(...values).toFixed(2),
  Math.max(...values).toFixed(2), 'ms', ratio, ''].join('\t'));
if (options.sizes) {
  const total = readFileSync(options.sizes, 'utf8').split('\n').find((l) => l.startsWith('total'));
  const bytes = Number(total.trim().split(/\s+/).pop());
  const mib = (bytes / 1048576).toFixed(2);
  console.log(['web page download, gzipped', '-', 1, mib, mib, mib, 'MiB', '', ''].join('\t'));
}
row('first frame, web page', times.program, median(ratios).toFixed(3));
row('first frame, web baseline-qt', times.baseline);
