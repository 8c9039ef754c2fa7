// A blind pupil's run of the web page from the keyboard alone, read at every step through
// Chromium's accessibility tree, as a screen reader gets it:
// - at load: the window's name, its heading, the instructions (the title as «Тест номер 5») and
//   «Начать», in the page's language; no problem anywhere in the tree before the start;
// - Tab to «Начать», Enter: the focus on row 1's field, named by its problem in words; each Tab
//   the next row's field, named by its own; the typed characters in its value; then «Готово!»;
// - the box: a dialog named «Ваша оценка N» with the focus on its OK; after it the focus on
//   the mark, named «Оценка : N» with no text of its own to read a second time; every row's
//   entry, verdict and correct quotient in the tree;
// - the time left a timer, and the two time marks through the one polite live region, each
//   emptied once told, so that a reader finds nothing stale.
//
//     node tests/web/screen_reader_run.mjs --site build-web/site
import { problemFromWords } from './number_words.mjs';
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { openSite, problems } from './sheet.mjs';
import { launchChromium, runCases, useLanguage, waitFor, windowState } from './page.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The tree's nodes, flat, in order.
async function tree(page) {
  const root = await page.accessibility.snapshot({ interestingOnly: true });
  const nodes = [];
  const walk = (node, depth) => {
    nodes.push({ ...node, depth });
    for (const child of node.children ?? []) walk(child, depth + 1);
  };
  walk(root, 0);
  return nodes;
}

const focused = (nodes) => nodes.find((n) => n.focused && n.role !== 'RootWebArea');
const find = (nodes, role, name) => nodes.find((n) => n.role === role &&
  (name instanceof RegExp ? name.test(n.name ?? '') : n.name === name));

async function focusedAfter(page, key, what, check) {
  await page.keyboard.press(key);
  const until = Date.now() + 5000;
  for (;;) {
    const nodes = await tree(page);
    const node = focused(nodes);
    if (node && check(node)) return { node, nodes };
    if (Date.now() > until) {
      throw new Error(`after ${key}, ${what}: the focus is on ${JSON.stringify(node)}`);
    }
    await sleep(50);
  }
}

// Waits (3 s at most) until the tree has no node of that role and name.
async function treeWithout(page, role, name) {
  const until = Date.now() + 3000;
  for (;;) {
    const nodes = await tree(page);
    if (!find(nodes, role, name)) return nodes;
    if (Date.now() > until) throw new Error(`the ${role} ${name} is still in the tree after 3 s`);
    await sleep(50);
  }
}

async function keyboardRun(browser, server) {
  const page = await browser.newPage();
  await useLanguage(page, 'ru-RU');
  await openSite(page, server);
  let nodes = await tree(page);
  assert.equal(await page.$eval('html', (h) => h.lang), 'ru', 'the page says it is Russian');
  assert.ok(find(nodes, 'main', 'Деление десятичных дробей'), 'the window, named');
  assert.ok(find(nodes, 'heading', '"Деление десятичных дробей"'), 'its heading');
  // The title as it is said: «№» is read as «номер»; the shown text is left out of the tree.
  assert.ok(!find(nodes, 'StaticText', 'Тест № 5'), 'the title, not as shown');
  for (const text of ['Тест номер 5', '5 класс', 'Задание: выполните действия за 10 минут',
                      'введите правильный ответ с клавиатуры в поле рядом с примером.',
                      'чтоб начать тест нажмите кнопку начать, по окончанию нажмите кнопку готово',
                      'разделитель символ ","']) {
    assert.ok(find(nodes, 'StaticText', text), `the instructions: ${text}`);
  }
  assert.ok(find(nodes, 'button', 'Начать'));
  assert.ok(!nodes.some((n) => n.role === 'textbox' || n.role === 'timer' ||
                                /Готово|Оценка/.test(n.name ?? '')),
            'nothing of the test before the start');

  await focusedAfter(page, 'Tab', '«Начать»', (n) => n.role === 'button' && n.name === 'Начать');
  let { nodes: started } = await focusedAfter(page, 'Enter', 'row 1',
                                              (n) => n.role === 'textbox' && /^1\. /.test(n.name));
  // «Начать» leaves the tree a moment after the focus has left it (a reader keeps its place).
  assert.ok(!(await page.$eval('#Button1', (b) => b.checkVisibility({ opacityProperty: true }))),
            '«Начать» is out of sight at once');
  await treeWithout(page, 'button', 'Начать');
  assert.ok(started.some((n) => n.role === 'timer' && /^Осталось: /.test(n.name ?? '')) ||
            (await page.$eval('#TimeLeft', (t) => t.getAttribute('role'))) === 'timer',
            'the time left is a timer');
  const sheet = problems(await windowState(page));
  // Each field is named by its problem in words, which speech servers pass on whole.
  const names = [];
  for (let i = 0; i < 10; ++i) {
    const problem = [i + 1, sheet[i].dividend, sheet[i].divisor];
    if (i > 0) {
      const { nodes: moved } = await focusedAfter(page, 'Tab', `row ${i + 1}`,
                                                  (n) => n.role === 'textbox' && n.name !== names[i - 1]);
      started = moved;
    }
    names.push(focused(started).name);
    assert.deepEqual(problemFromWords(names[i]), problem,
                     `row ${i + 1} is named by its problem in words: ${names[i]}`);
    // Row 10 wrong whatever its quotient (a quotient of 1 is among the problems).
    const typed = i < 9 ? sheet[i].answer : `${sheet[i].answer}9`;
    await page.keyboard.type(typed);
    nodes = await tree(page);
    assert.equal(focused(nodes).value, typed, `row ${i + 1} holds what was typed`);
  }
  await focusedAfter(page, 'Tab', '«Готово!»', (n) => n.role === 'button' && n.name === 'Готово!');
  const boxed = await focusedAfter(page, 'Enter', 'the box\'s OK',
                                   (n) => n.role === 'button' && n.name === 'OK');
  const dialog = find(boxed.nodes, 'dialog', 'Ваша оценка 4');
  assert.ok(dialog, `the box is a dialog named by the mark: ${JSON.stringify(boxed.nodes.filter((n) => n.role === 'dialog'))}`);
  // Modal: a reader cannot wander from the box into the window behind it.
  assert.equal(dialog.modal, true, 'the box is modal');
  // The mark is named (its blanks run together), its text left out of the tree: a reader says
  // a focused paragraph's name and then its text.
  await focusedAfter(page, 'Enter', 'the mark',
                     (n) => n.name === 'Оценка : 4' && !(n.children ?? []).length);
  assert.ok(!(await page.$eval('#MessageBox', (b) => b.checkVisibility({ opacityProperty: true }))),
            'the box is out of sight at once');
  nodes = await treeWithout(page, 'dialog', /Ваша оценка/);
  assert.equal(focused(nodes).name, 'Оценка : 4', 'the focus stays on the mark as the box goes');
  for (let i = 0; i < 10; ++i) {
    const at = nodes.findIndex((n) => n.role === 'textbox' && n.name === names[i]);
    assert.ok(at >= 0, `row ${i + 1}'s field is in the tree`);
    const after = nodes.slice(at + 1, at + 3).map((n) => n.name);
    assert.deepEqual(after, [i < 9 ? 'Верно!' : 'Ошибка!', sheet[i].answer],
                     `row ${i + 1}: its verdict, then its quotient`);
  }
  await page.close();
}

// The page's clock stands still once the test has begun and moves only at will, so that what the
// page shows each moment is known however slow the machine; the live region is read as a reader
// hears it (its text each moment), and the tree for its politeness.
async function timeMarks(browser, server) {
  const page = await browser.newPage();
  await useLanguage(page, 'ru-RU');
  await page.evaluateOnNewDocument(() => {
    const realNow = performance.now.bind(performance);
    let ahead = 0;
    let frozen = null;
    performance.now = () => (frozen === null ? realNow() : frozen) + ahead;
    window.clock = { advance(ms) { ahead += ms; }, freeze() { frozen = realNow(); } };
    window.heard = [];
    new MutationObserver(() => {
      const region = document.getElementById('TimeLeftAnnouncer');
      if (region) window.heard.push(region.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await openSite(page, server);
  await page.click('#Button1');
  await waitFor(page, 'the test', (s) => s.panel && s);
  assert.equal(await page.$eval('#TimeLeftAnnouncer', (r) => r.getAttribute('aria-live')), 'polite');
  assert.equal(await page.$$eval('[aria-live], [role=alert], [role=status], [role=log]',
                                 (all) => all.filter((e) => e.id !== 'problem' && e.id !== 'Notice').length),
               1, 'one live region for the time');
  await sleep(1200);
  assert.deepEqual(await page.evaluate(() => window.heard.filter(Boolean)), [], 'nothing at the start');

  await page.evaluate(() => window.clock.freeze());
  const seconds = (text) => {
    const [, m, s] = /(\d+):(\d\d)/.exec(text);
    return Number(m) * 60 + Number(s);
  };
  for (const [at, mark] of [[5 * 60, 'Осталось 5 минут'], [60, 'Осталось 1 минута']]) {
    // Some three seconds before the mark: shown, and nothing told.
    const shown = seconds(await page.$eval('#TimeLeft', (t) => t.textContent));
    await page.evaluate((ms) => window.clock.advance(ms), (shown - at - 3) * 1000);
    const before = await waitFor(page, `the time left just above ${at} s`,
                                 (st) => Math.abs(seconds(st.timeLeft) - (at + 3)) <= 1 && st);
    assert.equal(before.announcer, '', `not yet ${mark} at ${before.timeLeft}`);
    // Five seconds on, past the mark.
    await page.evaluate(() => window.clock.advance(5000));
    await waitFor(page, mark, (st) => st.announcer === mark && st, 6000);
    const nodes = await tree(page);
    assert.ok(nodes.some((n) => n.name === mark), `${mark} is in the tree`);
    // Emptied once told: a reader that comes to the region later finds nothing old in it.
    await waitFor(page, `${mark} emptied`, (st) => st.announcer === '' && st, 15000);
  }
  const heard = await page.evaluate(() => window.heard.filter(Boolean));
  assert.deepEqual([...new Set(heard)], ['Осталось 5 минут', 'Осталось 1 минута'],
                   'the two marks, and nothing else');
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a keyboard run through the accessibility tree', keyboardRun],
                               ['the time marks through the live region', timeMarks]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
