// Reads back the Russian words the page gives screen readers for a number: «шесть целых три
// десятых» is "6,3", and so is it after «на» («одну целую одну десятую» is "1,1"). Null for
// anything else.
const values = new Map();
['ноль', 'один одна одну', 'два две', 'три', 'четыре', 'пять', 'шесть', 'семь', 'восемь', 'девять',
 'десять', 'одиннадцать', 'двенадцать', 'тринадцать', 'четырнадцать', 'пятнадцать',
 'шестнадцать', 'семнадцать', 'восемнадцать', 'девятнадцать']
  .forEach((words, value) => words.split(' ').forEach((w) => values.set(w, value)));
'двадцать тридцать сорок пятьдесят шестьдесят семьдесят восемьдесят девяносто'.split(' ')
  .forEach((w, i) => values.set(w, 10 * (i + 2)));
'сто двести триста четыреста пятьсот шестьсот семьсот восемьсот девятьсот'.split(' ')
  .forEach((w, i) => values.set(w, 100 * (i + 1)));
const fractions = { десят: 1, сот: 2, тысячн: 3, десятитысячн: 4 };

export function numberFromWords(words, separator = ',') {
  const list = words.split(' ');
  let whole = null;
  let number = 0;
  for (const [i, word] of list.entries()) {
    if (values.has(word)) {
      number += values.get(word);
    } else if (['целая', 'целую', 'целых'].includes(word) && whole === null) {
      whole = number;
      number = 0;
    } else if (whole !== null && i === list.length - 1 && /(ая|ую|ых)$/.test(word) &&
               fractions[word.slice(0, -2)]) {
      const decimals = fractions[word.slice(0, -2)];
      if (number >= 10 ** decimals) return null;
      return `${whole}${separator}${String(number).padStart(decimals, '0')}`;
    } else {
      return null;
    }
  }
  return whole === null ? String(number) : null;
}

// «N. A разделить на B равно», A and B in words: [N, A, B] with A and B in digits, or null.
export function problemFromWords(name, separator = ',') {
  const match = /^(\d+)\. (.+) разделить на (.+) равно$/.exec(name ?? '');
  if (!match) return null;
  const numbers = [numberFromWords(match[2], separator), numberFromWords(match[3], separator)];
  return numbers.includes(null) ? null : [Number(match[1]), ...numbers];
}
