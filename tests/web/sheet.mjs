// The test sheet as the page's text list shows it, and the answers to its problems.
import { click, item, useLanguage, waitFor } from './page.mjs';

// The exact quotient of two decimal texts as the test writes it, or null where it does not end
// within fifteen significant digits.
export function quotientText(dividend, divisor, separator) {
  const read = (text) => {
    const [whole, fraction = ''] = text.replace(',', '.').split('.');
    return { digits: BigInt(whole + fraction), scale: fraction.length };
  };
  const a = read(dividend), b = read(divisor);
  // a.digits / 10^a.scale ÷ b.digits / 10^b.scale, worked out to 30 decimals.
  const places = 30;
  const numerator = a.digits * 10n ** BigInt(b.scale + places);
  const denominator = b.digits * 10n ** BigInt(a.scale);
  if (numerator % denominator !== 0n) return null;
  let text = (numerator / denominator).toString().padStart(places + 1, '0');
  let whole = text.slice(0, -places).replace(/^0+(?=\d)/, '');
  let fraction = text.slice(-places).replace(/0+$/, '');
  if ((whole + fraction).replace(/^0+/, '').length > 15) return null;
  return fraction ? `${whole}${separator}${fraction}` : whole;
}

export const started = (texts) => item(texts, 'button', 'Начать');
export const rows = (texts) => texts.filter((t) => t.kind === 'entry' || t.kind === 'closed-entry')
  .map((t) => {
    const m = /^(\d+)\. (\S+) : (\S+) = ?(.*)$/.exec(t.text);
    return m && { control: t, number: Number(m[1]), dividend: m[2], divisor: m[3], entry: m[4] };
  }).filter(Boolean).sort((x, y) => x.number - y.number);
export const boxOf = (texts) => {
  const at = texts.findIndex((t) => t.kind === 'box');
  if (at < 0) return null;
  const rest = texts.slice(at + 1);
  const end = rest.findIndex((t) => t.kind === 'window' || t.kind === 'box');
  const inside = end < 0 ? rest : rest.slice(0, end);
  return { frame: texts[at], inside, count: texts.filter((t) => t.kind === 'box').length };
};

// Opens the site in Russian, presses «Начать» and types the first row's quotient; gives the
// texts with the ten problems.
export async function startAndAnswerTheFirstRow(page, server) {
  await useLanguage(page, 'ru-RU');
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  let texts = await waitFor(page, 'the window with «Начать»', (t) => started(t) && t);
  await click(page, started(texts));
  texts = await waitFor(page, 'the ten problems', (t) => rows(t).length === 10 && t);
  const first = rows(texts)[0];
  await page.keyboard.type(quotientText(first.dividend, first.divisor, ','));
  return texts;
}
