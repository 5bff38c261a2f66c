// How the open books write amounts: the digit groups, the decimal mark and an optional currency.
// The backend always speaks plain decimal text ("1234.50"); the page turns it into the books'
// form only to show it, and turns what the user types back into plain text before sending it.
// Both ways work on the text alone, so no amount passes through a binary float.
import { formatAmount, isAmount } from './decimal.js';

// Each format is named by how it writes one thousand two hundred and thirty-four, 56 cents.
// `typedGroups` are the group marks a user may type: a blank may come from the space bar or
// from a copied amount with a no-break space.
const FORMATS = {
  '1,234.56': { group: ',', mark: '.', groupName: 'commas', markName: 'point', typedGroups: [','] },
  '1.234,56': { group: '.', mark: ',', groupName: 'points', markName: 'comma', typedGroups: ['.'] },
  '1 234,56': {
    // A no-break space, so an amount never breaks over two lines.
    group: '\u00a0',
    mark: ',',
    groupName: 'blanks',
    markName: 'comma',
    typedGroups: [' ', '\u00a0', '\u202f'],
  },
  "1'234.56": { group: "'", mark: '.', groupName: 'apostrophes', markName: 'point', typedGroups: ["'", '\u2019'] },
};

export const DEFAULT_NUMBER_FORMAT = '1,234.56';
export const NUMBER_FORMATS = Object.keys(FORMATS);

/**
 * @typedef {object} NumberStyle
 * @property {string} [format] one of NUMBER_FORMATS; any other value means the default
 * @property {string} [currency] a symbol or code shown with amounts; empty for none
 */

/** @type {NumberStyle} */
export const DEFAULT_STYLE = Object.freeze({ format: DEFAULT_NUMBER_FORMAT, currency: '' });

function rules(style) {
  return FORMATS[style?.format ?? ''] ?? FORMATS[DEFAULT_NUMBER_FORMAT];
}

// The decimal mark of the style: what an amount field's placeholder and help show.
export function decimalMark(style) {
  return rules(style).mark;
}

// A currency that ends in a letter is a code or an abbreviation ("CHF", "kr") and stands apart;
// a symbol ("$", "€", "US$") sits against the number.
const endsInLetter = (currency) => /\p{L}$/u.test(currency);

/**
 * The currency placed with an amount already in the style's form. Formats with a decimal comma
 * put it after, as their countries do ("1.234,50 €"); those with a decimal point put it before
 * ("$1,234.50", "CHF 1'234.50"), after the minus sign. The blank is a no-break space.
 */
function withCurrency(shown, style, mark) {
  const currency = style?.currency ?? '';
  if (currency === '') return shown;
  if (mark === ',') return `${shown}\u00a0${currency}`;
  const negative = shown.startsWith('-');
  const digits = negative ? shown.slice(1) : shown;
  const gap = endsInLetter(currency) ? '\u00a0' : '';
  return `${negative ? '-' : ''}${currency}${gap}${digits}`;
}

// "1,234.50" (the grouped form decimal.js gives) in the style's marks.
function inMarks(grouped, { group, mark }) {
  if (group === ',' && mark === '.') return grouped;
  let out = '';
  for (const c of grouped) out += c === ',' ? group : c === '.' ? mark : c;
  return out;
}

/**
 * An amount from the backend as the books show it: rounded to cents, grouped, in the style's
 * marks, with the currency. A text that is no amount is shown as it came, so a bad value is
 * visible rather than turned into 0.00; an empty value stays empty.
 */
export function formatMoney(value, style = DEFAULT_STYLE) {
  const grouped = formatAmount(value);
  if (grouped === '' || !isAmount(grouped.replaceAll(',', ''))) return grouped;
  const format = rules(style);
  return withCurrency(inMarks(grouped, format), style, format.mark);
}

/** An amount without the currency, for a column whose heading names it. */
export function formatNumber(value, style = DEFAULT_STYLE) {
  const grouped = formatAmount(value);
  if (grouped === '' || !isAmount(grouped.replaceAll(',', ''))) return grouped;
  return inMarks(grouped, rules(style));
}

/**
 * A whole number (a chart axis tick, a float there only for drawing) grouped in the style's
 * form, without currency: 1200 -> "1.200".
 */
export function formatWhole(value, style = DEFAULT_STYLE) {
  const rounded = Math.round(value);
  const negative = rounded < 0;
  const digits = String(Math.abs(rounded)).replace(/\B(?=(\d{3})+(?!\d))/g, rules(style).group);
  return (negative && rounded !== 0 ? '-' : '') + digits;
}

/**
 * A plain amount from the backend as an amount field shows it for editing: the style's decimal
 * mark, no groups, the scale kept ("1234.5" -> "1234,5"). Any other text stays as it is.
 */
export function editText(plain, style = DEFAULT_STYLE) {
  const text = String(plain ?? '');
  if (!isAmount(text) || /[eE]/.test(text)) return text;
  return text.replace('.', rules(style).mark);
}

// Symbols people type before or after an amount whatever the books' currency is.
const COMMON_SYMBOLS = ['$', '€', '£', '¥'];

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Takes a currency off either end of the text (one only, and not with a sign after it, as in
// "$-5"): gives the text that is left, or null when there was a currency on both ends.
function withoutCurrency(text, style) {
  const currencies = [...new Set([style?.currency ?? '', ...COMMON_SYMBOLS].filter((c) => c !== ''))]
    .sort((a, b) => b.length - a.length)
    .map(escape)
    .join('|');
  const before = new RegExp(`^(?:${currencies})\\s*`, 'u');
  const after = new RegExp(`\\s*(?:${currencies})$`, 'u');
  const front = text.replace(before, '');
  const back = front.replace(after, '');
  if (front !== text && back !== front) return null;
  return back;
}

const describe = (format, name) => `Not an amount: ${name}, as in ${format}`;

/**
 * Reads an amount as the user typed it in the style's form: an optional sign, an optional
 * currency before or after, digits optionally grouped by thousands with the style's group mark,
 * and an optional fraction after its decimal mark. Gives { plain } with the plain decimal text
 * the backend reads ("1.234,50" -> "1234.50"), or { error } saying what is wrong. Under the
 * 1,234.56 format the backend's own forms ("1.5e3", ".5") are read as well.
 */
export function readAmount(typed, style = DEFAULT_STYLE) {
  const format = rules(style);
  const name = FORMATS[style?.format ?? ''] ? style.format : DEFAULT_NUMBER_FORMAT;
  const text = String(typed ?? '').trim();
  if (text === '') return { error: 'Type an amount' };

  const signed = /^[+-]/.test(text);
  const sign = text.startsWith('-') ? '-' : '';
  const body = withoutCurrency(signed ? text.slice(1).trimStart() : text, style);
  if (body === null || body === '') return { error: describe(name, 'digits with at most one currency') };
  if (format.mark === '.' && format.group === ',' && isAmount(body) && !/^[+-]/.test(body)) {
    return { plain: sign + body };
  }

  let whole = '';
  let fraction = null;
  let grouped = false;
  for (const c of body) {
    if (c >= '0' && c <= '9') {
      if (fraction === null) whole += c;
      else fraction += c;
    } else if (c === format.mark) {
      if (fraction !== null) return { error: describe(name, `only one decimal ${format.markName} may appear`) };
      fraction = '';
    } else if (format.typedGroups.includes(c)) {
      if (fraction !== null) {
        return { error: describe(name, `the ${format.groupName} group thousands before the ${format.markName}`) };
      }
      whole += ',';
      grouped = true;
    } else {
      return {
        error: describe(name, `digits, ${format.groupName} between thousands, a ${format.markName} before the cents`),
      };
    }
  }
  if (grouped && !/^\d{1,3}(?:,\d{3})+$/.test(whole)) {
    return { error: describe(name, `the digits between ${format.groupName} come in threes`) };
  }
  const digits = whole.replaceAll(',', '');
  if (digits === '' && !fraction) return { error: describe(name, 'an amount needs digits') };
  const plain = `${sign}${digits === '' ? '0' : digits}${fraction ? `.${fraction}` : ''}`;
  if (!isAmount(plain)) return { error: 'Not an amount: too many digits' };
  return { plain };
}

/** The plain decimal text of an amount as typed in the style, or null when it is not one. */
export function plainTyped(typed, style = DEFAULT_STYLE) {
  return readAmount(typed, style).plain ?? null;
}

/**
 * Why a currency cannot be used, or null when it can: 1 to 5 characters, none of them a digit,
 * a blank, a sign or a mark amounts are written with, so "12,50 €" still reads one way. The
 * backend keeps the same rule.
 */
export function currencyProblem(currency) {
  const text = String(currency ?? '');
  if (text === '') return 'The currency is empty; leave it out instead';
  if (/[\d\s+\-.,'\p{Cc}]/u.test(text)) return "The currency cannot hold digits, blanks, signs or the marks . , '";
  if ([...text].length > 5) return 'The currency is longer than 5 characters';
  return null;
}
