// A blind pupil's run of the web page from the keyboard alone, read at each step through
// Chromium's accessibility tree (the DevTools Accessibility domain), which is what a screen
// reader is given:
// - launch: the window's name and its texts in Russian, then «Начать», which has the focus;
//   no problem, no text box, no English button of the toolkit's, nothing of the page's own list;
// - Enter, typing and every Tab: the focus on a text box named by its row's problem, holding
//   what was typed; a screen reader moving the focus itself moves the window's with it;
// - «Готово!», the mark's box as a dialog named by its text with the focus on OK, and after it
//   the focus on the grade label and each row's verdict and quotient after its entry, once;
// - on a clock the test moves: «Осталось 5 минут» and «Осталось 1 минута» through the one
//   polite live region, at those moments only, nothing rebuilt while the time left counts down;
// - sighted pupils see none of it: the page's pixels are the same without the layer's elements.
//
//     node tests/web/screen_reader_run.mjs --site build-web/site
import assert from 'node:assert/strict';
import { parseArgs } from 'node:util';
import { serveSite } from './serve.mjs';
import { quotientText, rows } from './sheet.mjs';
import { decodePng, launchChromium, runCases, useLanguage, waitFor, windowTexts } from './page.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
assert.ok(options.site, '--site DIR is needed');

// The tree in document order, ignored nodes left out: [{role, name, value, focused, live,
// disabled, modal, node, ancestors: [roles and names]}].
async function readTree(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const found = [];
  const walk = (n, ancestors) => {
    if (!n) return;
    let inner = ancestors;
    if (!n.ignored) {
      const props = Object.fromEntries((n.properties ?? []).map((p) => [p.name, p.value.value]));
      const entry = {
        role: n.role?.value, name: n.name?.value ?? '', value: n.value?.value ?? '',
        focused: !!props.focused, live: props.live ?? null, disabled: !!props.disabled,
        modal: !!props.modal, node: n.backendDOMNodeId, ancestors,
      };
      found.push(entry);
      inner = [...ancestors, entry];
    }
    (n.childIds ?? []).forEach((c) => walk(byId.get(c), inner));
  };
  walk(nodes[0], []);
  return found;
}

// What a reader meets, in order: texts, buttons, text boxes and dialogs, a control's own text
// not again.
const CONTROLS = new Set(['button', 'textbox', 'dialog']);
function readable(tree) {
  return tree.filter((n) => {
    if (n.role === 'StaticText') return !n.ancestors.some((a) => a.role === 'button' || a.role === 'textbox');
    return CONTROLS.has(n.role);
  });
}
const show = (tree) => readable(tree).map((n) => `  ${n.role} «${n.role === 'StaticText' ? n.name : n.name}»` +
  (n.value ? ` = «${n.value}»` : '') + (n.focused ? ' (focus)' : '')).join('\n');
const focused = (tree) => tree.filter((n) => n.focused && n.role !== 'RootWebArea');
const problemBoxes = (tree) => tree.filter((n) => n.role === 'textbox' && /^\d+\. \S+ : \S+ =$/.test(n.name));

// Polls the tree until `found` returns something; fails with `what` and the tree last read.
async function waitForTree(page, what, found, ms = 10000) {
  const until = Date.now() + ms;
  for (;;) {
    const tree = await readTree(page);
    const result = found(tree);
    if (result) return result;
    if (Date.now() > until) {
      throw new Error(`${what} did not come within ${ms} ms; the tree gave:\n${show(tree)}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

const focusIs = (role, name) => (tree) => {
  const f = focused(tree);
  return f.length === 1 && f[0].role === role &&
    (name instanceof RegExp ? name.test(f[0].name) : f[0].name === name) && tree;
};

// The page's clock, which the test can move on; the program counts the time left on it.
function movableClock() {
  const realNow = performance.now.bind(performance);
  let ahead = 0;
  performance.now = () => realNow() + ahead;
  window.clock = { advance(ms) { ahead += ms; } };
}

// Every element that takes the page's focus, in order: a screen reader is told of each, and of
// one that comes between two widgets it may read another, late. A move within Qt's shadow root
// is only seen there.
function focusTrail() {
  window.focusTrail = [];
  const seen = new WeakSet();
  const record = (event) => {
    if (seen.has(event)) return;
    seen.add(event);
    const target = event.composedPath()[0];
    window.focusTrail.push(target.getAttribute('aria-label') || target.textContent ||
                           target.tagName);
  };
  document.addEventListener('focusin', record, true);
  const attachShadow = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (...options) {
    const root = attachShadow.apply(this, options);
    root.addEventListener('focusin', record, true);
    return root;
  };
}
const takeFocusTrail = (page) => page.evaluate(() => window.focusTrail.splice(0));

async function openPage(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await useLanguage(page, 'ru-RU');
  await page.evaluateOnNewDocument(movableClock);
  await page.evaluateOnNewDocument(focusTrail);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || /aria-hidden/.test(message.text())) {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.problems = problems;
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return page;
}

// --- launch ---------------------------------------------------------------------------------

async function atLaunch(page) {
  const tree = await waitForTree(page, 'the focus on «Начать»', focusIs('button', 'Начать'));
  const met = readable(tree);
  assert.deepEqual(met.map((n) => [n.role, n.name]), [
    ['StaticText', 'Деление десятичных дробей'], ['StaticText', 'Тест № 5'],
    ['StaticText', '5 класс'], ['StaticText', '"Деление десятичных дробей"'],
    ['StaticText', 'Задание: выполните действия за 10 минут'],
    ['StaticText', 'введите правильный ответ с клавиатуры в поле рядом с примером.'],
    ['StaticText', 'чтоб начать тест нажмите кнопку начать, по окончанию нажмите кнопку готово'],
    ['StaticText', 'разделитель символ ","'], ['button', 'Начать'],
  ], `the window's name, its texts and «Начать», nothing else:\n${show(tree)}`);
  const latin = tree.filter((n) => n.role !== 'RootWebArea' && /[A-Za-z]/.test(n.name + n.value));
  assert.deepEqual(latin.map((n) => n.name), [], 'everything is in Russian');
  assert.equal(tree.filter((n) => n.role === 'textbox').length, 0, 'no text box before «Начать»');
  assert.equal(tree.filter((n) => n.role === 'list').length, 0, 'the page\'s own list is not read');
  const live = tree.filter((n) => n.live && n.live !== 'off');
  assert.deepEqual(live.map((n) => n.live), ['polite'], 'one polite live region');
}

// --- Enter, typing, every Tab -----------------------------------------------------------------

async function takeTheTest(page) {
  await takeFocusTrail(page);
  await page.keyboard.press('Enter');
  let tree = await waitForTree(page, 'the focus on row 1\'s text box',
                               focusIs('textbox', /^1\. \S+ : \S+ =$/));
  const boxes = problemBoxes(tree);
  assert.deepEqual(await takeFocusTrail(page), [boxes[0].name],
                   'the page\'s focus goes from «Начать» straight to row 1\'s text box');
  assert.deepEqual(boxes.map((b) => Number(b.name.split('.')[0])), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
                   `ten text boxes named by their problems, in order:\n${show(tree)}`);
  // «Начать» leaves the tree once the focus has left it.
  tree = await waitForTree(page, '«Начать» gone', (t) =>
    !t.some((n) => n.role === 'button' && n.name === 'Начать') && t, 10000);
  assert.ok(tree.some((n) => n.role === 'button' && n.name === 'Готово!'));
  // Each problem once, in its text box's name: the row's five labels are not read as well.
  const texts = readable(tree).filter((n) => n.role === 'StaticText').map((n) => n.name);
  assert.ok(!texts.some((t) => /^(\d+\.|:|=)$/.test(t)), `no row's labels:\n${texts.join('\n')}`);
  assert.equal(texts.filter((t) => /^Осталось: (10:00|9:5\d)$/.test(t)).length, 1, 'the time left');

  // The window's problems are the ones the text boxes name.
  const window = rows(await windowTexts(page));
  assert.deepEqual(boxes.map((b) => b.name),
                   window.map((r) => `${r.number}. ${r.dividend} : ${r.divisor} =`));
  const answers = window.map((r) => quotientText(r.dividend, r.divisor, ','));
  // Rows 1 to 8 typed as Tab brings them; row 10 where the screen reader puts its focus; row 9,
  // wrong, after Shift+Tab from there: nine right, the mark 4.
  const typed = answers.slice();
  typed[8] = `${answers[8]}1`;
  const typeAndCheck = async (row) => {
    await page.keyboard.type(typed[row]);
    await waitForTree(page, `row ${row + 1}'s text «${typed[row]}» in its focused text box`,
                      (t) => focusIs('textbox', boxes[row].name)(t) &&
                        focused(t)[0].value === typed[row] && t);
    await waitFor(page, `the window's row ${row + 1} holding «${typed[row]}»`,
                  (t) => rows(t)[row].entry === typed[row]);
  };
  for (let row = 0; row < 8; ++row) {
    await typeAndCheck(row);
    await page.keyboard.press('Tab');
    await waitForTree(page, `Tab to row ${row + 2}`, focusIs('textbox', boxes[row + 1].name));
    assert.deepEqual(await takeFocusTrail(page), [boxes[row + 1].name],
                     `typing in row ${row + 1} and Tab move the page's focus to row ${row + 2} alone`);
  }

  // A screen reader's own move of the focus, as its list of form fields makes it.
  const session = await page.createCDPSession();
  tree = await readTree(page);
  await session.send('DOM.focus', { backendNodeId: problemBoxes(tree)[9].node });
  await session.detach();
  await waitForTree(page, 'the reader\'s focus on row 10', focusIs('textbox', boxes[9].name));
  await typeAndCheck(9);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await waitForTree(page, 'Shift+Tab from row 10 to row 9', focusIs('textbox', boxes[8].name));
  await typeAndCheck(8);
  await page.keyboard.press('Tab');
  await waitForTree(page, 'Tab to row 10', focusIs('textbox', boxes[9].name));
  await page.keyboard.press('Tab');
  await waitForTree(page, 'Tab to «Готово!»', focusIs('button', 'Готово!'));
  return { boxes, answers, typed };
}

// --- the box and after it ---------------------------------------------------------------------

async function theMark(page, { boxes, answers, typed }) {
  await page.keyboard.press('Enter');
  let tree = await waitForTree(page, 'the focus on the box\'s OK', focusIs('button', 'OK'));
  const ok = focused(tree)[0];
  const dialog = ok.ancestors.find((a) => a.role === 'dialog');
  assert.ok(dialog, `OK is inside a dialog:\n${show(tree)}`);
  assert.equal(dialog.name, 'Ваша оценка 4', 'the dialog is named by its text');
  assert.ok(dialog.modal, 'the dialog is modal');
  assert.equal(tree.filter((n) => n.role === 'dialog').length, 1);
  assert.equal(tree.filter((n) => n.role === 'image').length, 0, 'no nameless pictures');
  assert.equal(readable(tree).filter((n) => n.name === 'Ваша оценка 4').length, 2,
               'the box\'s text: the dialog\'s name and its one text');

  await page.keyboard.press('Enter');
  tree = await waitForTree(page, 'the focus on the grade label after the box', (t) => {
    const f = focused(t);
    return !t.some((n) => n.role === 'dialog') && f.length === 1 &&
      f[0].name.replace(/\s+/g, ' ') === 'Оценка : 4' && t;
  });
  const met = readable(tree);
  // Each row: its text box, closed, with what was typed, then its verdict and its quotient.
  for (let row = 0; row < 10; ++row) {
    const at = met.findIndex((n) => n.role === 'textbox' && n.name === boxes[row].name);
    assert.ok(at >= 0 && met[at].disabled, `row ${row + 1}'s text box, closed`);
    assert.equal(met[at].value, typed[row]);
    assert.deepEqual(met.slice(at + 1, at + 3).map((n) => [n.role, n.name]),
                     [['StaticText', row === 8 ? 'Ошибка!' : 'Верно!'],
                      ['StaticText', answers[row]]], `row ${row + 1}'s verdict and quotient`);
  }
  const texts = met.filter((n) => n.role === 'StaticText').map((n) => n.name);
  assert.deepEqual(texts.filter((t) => /Оценка/.test(t)), ['Оценка  : 4'], 'the mark, once');
  assert.ok(!texts.some((t) => /Ваша оценка|Осталось/.test(t)), 'the box and the time left gone');
}

// --- sighted pupils see none of it ------------------------------------------------------------

// The page as drawn, and drawn again with the layer's elements taken out of the picture: the
// same pixels. (Taken where no text cursor blinks.)
async function unseen(page, when) {
  const layer = (visibility) => page.evaluate((v) => {
    const root = document.getElementById('qt-shadow-container').shadowRoot;
    root.querySelectorAll('.qt-window-a11y-container').forEach((c) => { c.style.opacity = v; });
  }, visibility);
  await new Promise((r) => setTimeout(r, 300));
  const shown = decodePng(await page.screenshot());
  await layer('0');
  const without = decodePng(await page.screenshot());
  await layer('');
  assert.ok(shown.width > 0 && shown.pixels.equals(without.pixels),
            `${when}: the layer changes no pixel of the page`);
}

async function pupilRun(browser, server) {
  const page = await openPage(browser, server);
  await atLaunch(page);
  await unseen(page, 'at launch');
  const sheet = await takeTheTest(page);
  await theMark(page, sheet);
  await unseen(page, 'after the box');
  assert.deepEqual(page.problems, []);
  await page.close();
}

// --- the time left on a moved clock -----------------------------------------------------------

async function timeLeftMarks(browser, server) {
  const page = await openPage(browser, server);
  await waitForTree(page, 'the focus on «Начать»', focusIs('button', 'Начать'));
  await page.keyboard.press('Enter');
  await waitForTree(page, 'the time left', (t) => t.some((n) => /^Осталось: /.test(n.name)) && t);
  // What the live region is given, and what changes in the layer's elements, from now on.
  await page.evaluate(() => {
    const start = performance.now();
    window.said = [];
    window.changes = { rebuilt: 0, texts: new Set() };
    const region = document.getElementById('announcement');
    new MutationObserver(() => {
      if (region.textContent) window.said.push([region.textContent, performance.now() - start]);
    }).observe(region, { childList: true, characterData: true, subtree: true });
    const root = document.getElementById('qt-shadow-container').shadowRoot;
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.type === 'childList') window.changes.rebuilt += 1;
        else window.changes.texts.add(r.target.parentElement && r.target.parentElement.id);
      }
    }).observe(root, { childList: true, characterData: true, subtree: true });
  });
  const timeLeft = async () => (await readTree(page)).filter((n) => n.role === 'StaticText' &&
                                                             /^Осталось: \d+:\d\d$/.test(n.name));
  const saidNow = () => page.evaluate(() => window.said.map(([text]) => text));

  // A few seconds of counting down: one text changes in place, nothing is rebuilt, nothing said.
  await new Promise((r) => setTimeout(r, 2500));
  const changes = await page.evaluate(() => ({ rebuilt: window.changes.rebuilt,
                                               texts: [...window.changes.texts] }));
  assert.equal(changes.rebuilt, 0, 'no element is added or taken away as the time counts down');
  assert.equal(changes.texts.length, 1, `one text changes: ${changes.texts.join(', ')}`);
  assert.deepEqual(await saidNow(), []);

  // To 5:03 left, then past 5:00; to 1:03 left, then past 1:00.
  for (const [minutes, words] of [[5, 'Осталось 5 минут'], [1, 'Осталось 1 минута']]) {
    const left = await timeLeft();
    assert.equal(left.length, 1, 'the time left can be read');
    const [m, s] = left[0].name.slice('Осталось: '.length).split(':').map(Number);
    await page.evaluate((ms) => window.clock.advance(ms), ((m - minutes) * 60 + s - 3) * 1000);
    await waitForTree(page, `${minutes}:0x left`, (t) => t.some((n) => new RegExp(`^Осталось: ${minutes}:0[0-3]$`).test(n.name)) && t);
    const before = await saidNow();
    await waitForTree(page, `«${words}» in the live region`, (t) =>
      t.some((n) => n.role === 'StaticText' && n.name === words &&
                   n.ancestors.some((a) => a.live === 'polite')) && t, 6000);
    const read = await timeLeft();
    assert.match(read[0].name, new RegExp(`^Осталось: (${minutes}:00|${minutes - 1}:5\\d)$`),
                 `the label as it is: ${read[0].name}`);
    assert.deepEqual((await saidNow()).slice(before.length), [words], `«${words}», once`);
  }
  await new Promise((r) => setTimeout(r, 1500));
  assert.deepEqual(await saidNow(), ['Осталось 5 минут', 'Осталось 1 минута'],
                   'the live region says the two marks and nothing else');
  assert.deepEqual(page.problems, []);
  await page.close();
}

const server = await serveSite(options.site);
const browser = await launchChromium();
const failed = await runCases([['a keyboard-only run through the accessibility tree', pupilRun],
                               ['the time left\'s marks on a moved clock', timeLeftMarks]],
                             browser, server);
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
