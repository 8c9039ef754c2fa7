// The test sheet as the page shows it, and the answers to its problems.
import { click, useLanguage, waitFor } from './page.mjs';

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

// The rows' problems once shown, with the quotient each wants in `separator`.
export const problems = (state, separator = ',') => state.rows.map((row, i) => ({
  ...row, row: i, answer: quotientText(row.dividend, row.divisor, separator),
}));

// Opens the site (`query` after the address), waiting for the window with «Начать».
export async function openSite(page, server, query = '') {
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  return waitFor(page, 'the window with «Начать»', (s) => s.ready && s.started && s);
}

// Opens the site in Russian, presses «Начать» and types the first row's quotient; gives the
// state with the ten problems.
export async function startAndAnswerTheFirstRow(page, server, query = '') {
  await useLanguage(page, 'ru-RU');
  await openSite(page, server, query);
  await click(page, 'Button1');
  const state = await waitFor(page, 'the ten problems',
                              (s) => s.panel && s.rows.every((r) => r.dividend) && s);
  await page.keyboard.type(problems(state)[0].answer);
  return waitFor(page, 'the first answer in the sheet', (s) => s.rows[0].entry && s);
}
