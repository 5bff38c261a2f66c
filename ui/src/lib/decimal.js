// Exact decimal amounts for the page. The backend sends amounts as decimal
// strings; the editors add them up and compare totals, and the register shows
// them rounded to cents. All of it is done on a scaled BigInt so nothing is
// lost to binary floating point.

// Amount text exactly as the backend reads it, so a form never passes a value
// the backend then refuses: optional sign, digits with an optional point
// ("-12.50", "3.", ".5"), optionally an exponent ("1.5e3"); no blanks. The
// digits must fit 96 bits and at most 28 of them follow the point, both
// before and after the exponent is applied.
const NUMBER = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/;
const MAX_SCALE = 28;
const MAX_UNITS = (1n << 96n) - 1n;

// Reads a decimal text into { units, scale } meaning units / 10^scale;
// anything else gives null. The scale is never below zero.
export function parseDecimal(text) {
  if (typeof text === 'number' && Number.isInteger(text)) text = String(text);
  if (typeof text !== 'string') return null;
  const m = NUMBER.exec(text);
  if (!m) return null;
  const [, sign, whole, frac = '', exponent] = m;
  if (whole === '' && frac === '') return null;
  let units = BigInt(whole + frac);
  if (units > MAX_UNITS || frac.length > MAX_SCALE) return null;
  let scale = frac.length - Number(exponent ?? 0);
  if (scale > MAX_SCALE) return null;
  if (scale < 0) {
    // Zero takes any exponent; anything else raised past 28 places cannot fit.
    if (units === 0n) return { units: 0n, scale: 0 };
    if (-scale > MAX_SCALE) return null;
    units *= 10n ** BigInt(-scale);
    if (units > MAX_UNITS) return null;
    scale = 0;
  }
  return { units: sign === '-' ? -units : units, scale };
}

// True when the text is an amount every form accepts (and so the backend).
export function isAmount(text) {
  return parseDecimal(text) !== null;
}

// Amounts as people type them, as the register shows them and statements
// write them: an optional sign, then at most one currency symbol, then the
// digits, either plain or grouped by thousands with commas ("1,234"), and an
// optional fraction: "1,234.50", "$1,200.00", "-$5", "€12". A symbol before
// the sign ("$-5"), two symbols, misplaced or doubled commas and blanks are
// not amounts.
const TYPED = /^([+-]?)[$€£¥]?(\d{1,3}(?:,\d{3})+|\d*)(\.\d*)?$/;

// The plain decimal text the backend reads for an amount as typed ("$1,200.00"
// -> "1200.00"; backend forms such as "1.5e3" as they are), or null.
export function plainAmount(text) {
  if (isAmount(text)) return String(text);
  if (typeof text !== 'string') return null;
  const m = TYPED.exec(text);
  if (!m) return null;
  const [, sign, whole, fraction = ''] = m;
  const plain = sign + whole.replaceAll(',', '') + fraction;
  return isAmount(plain) ? plain : null;
}

// True when the text is an amount as typed that the forms take (and send plain).
export function isTypedAmount(text) {
  return plainAmount(text) !== null;
}

function rescale(d, scale) {
  return d.units * 10n ** BigInt(scale - d.scale);
}

// Exact sum; the result carries the larger scale (10.5 + 100.00 = 110.50).
export function add(a, b) {
  const scale = Math.max(a.scale, b.scale);
  return { units: rescale(a, scale) + rescale(b, scale), scale };
}

/** @type {Readonly<{ units: bigint, scale: number }>} */
export const ZERO = Object.freeze({ units: 0n, scale: 0 });

// Numeric comparison: -1, 0 or 1 (10 and 10.00 compare equal).
export function compare(a, b) {
  const scale = Math.max(a.scale, b.scale);
  const x = rescale(a, scale);
  const y = rescale(b, scale);
  return x < y ? -1 : x > y ? 1 : 0;
}

// True when the text, as typed, is a number above zero.
export function isPositive(text) {
  const d = parseDecimal(plainAmount(text));
  return d !== null && d.units > 0n;
}

// Plain decimal text keeping the scale: { units: 1050n, scale: 2 } -> "10.50".
export function toPlain(d) {
  const negative = d.units < 0n;
  let digits = (negative ? -d.units : d.units).toString();
  if (d.scale > 0) {
    digits = digits.padStart(d.scale + 1, '0');
    digits = digits.slice(0, -d.scale) + '.' + digits.slice(-d.scale);
  }
  return (negative ? '-' : '') + digits;
}

// Sum of amount texts as typed; empty or unreadable texts count as zero.
export function sumTexts(texts) {
  let total = ZERO;
  for (const text of texts) {
    const d = parseDecimal(plainAmount(text));
    if (d) total = add(total, d);
  }
  return total;
}

// Rounds to cents, halves away from zero, giving whole cents as a BigInt.
function toCents(d) {
  if (d.scale <= 2) return d.units * 10n ** BigInt(2 - d.scale);
  const divisor = 10n ** BigInt(d.scale - 2);
  const negative = d.units < 0n;
  const magnitude = negative ? -d.units : d.units;
  let cents = magnitude / divisor;
  if ((magnitude % divisor) * 2n >= divisor) cents += 1n;
  return negative ? -cents : cents;
}

const group = (digits) => digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');

// Amounts with at most two decimals need no rounding: the common case, done
// on the text alone (the register formats three amounts a row).
const CENTS = /^(-?)0*(\d+?)(?:\.(\d{1,2}))?$/;

// The en-AU money form: thousands grouped with commas, exactly two decimals,
// leading minus: "1234.5" -> "1,234.50". Text that is not a number is shown
// as it came, so a bad value is visible rather than turned into 0.00.
export function formatAmount(value) {
  if (value === null || value === undefined) return '';
  const text = String(value);
  const simple = CENTS.exec(text);
  if (simple) {
    const [, sign, whole, frac = ''] = simple;
    const cents = frac.padEnd(2, '0');
    const zero = whole === '0' && cents === '00';
    return (sign && !zero ? '-' : '') + group(whole) + '.' + cents;
  }
  const d = parseDecimal(text);
  if (!d) return text;
  const rounded = toCents(d);
  const negative = rounded < 0n;
  const digits = (negative ? -rounded : rounded).toString().padStart(3, '0');
  return (negative ? '-' : '') + group(digits.slice(0, -2)) + '.' + digits.slice(-2);
}
