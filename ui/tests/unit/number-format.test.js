import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readAmount,
  formatMoney,
  formatNumber,
  formatWhole,
  editText,
  currencyProblem,
  NUMBER_FORMATS,
} from '../../src/lib/numberFormat.js';

const NBSP = '\u00a0';
const style = (format, currency = '') => ({ format, currency });

// What a user types in each format and the plain text the backend is sent, or the part of the
// message that says why it is refused.
test('typed amounts are read exactly in each number format', () => {
  const cases = [
    // The usual format, and the backend's own forms under it.
    ['1,234.56', '1,234.56', { plain: '1234.56' }],
    ['1,234.56', '-1,234,567.8', { plain: '-1234567.8' }],
    ['1,234.56', '12', { plain: '12' }],
    ['1,234.56', '$1,200.00', { plain: '1200.00' }],
    ['1,234.56', '1.5e3', { plain: '1.5e3' }],
    ['1,234.56', '0.1', { plain: '0.1' }],
    ['1,234.56', '12,50', { error: 'digits between commas come in threes' }],
    ['1,234.56', '1,2,3', { error: 'digits between commas come in threes' }],
    ['1,234.56', '1.2.3', { error: 'only one decimal point' }],
    ['1,234.56', '1 234', { error: 'as in 1,234.56' }],
    // Decimal comma with points between thousands.
    ['1.234,56', '12,50', { plain: '12.50' }],
    ['1.234,56', '1.234,56', { plain: '1234.56' }],
    ['1.234,56', '-1.234.567', { plain: '-1234567' }],
    ['1.234,56', '0,05', { plain: '0.05' }],
    ['1.234,56', ',5', { plain: '0.5' }],
    ['1.234,56', '12,50 €', { plain: '12.50' }],
    ['1.234,56', '1,2,3', { error: 'only one decimal comma' }],
    ['1.234,56', '12.50', { error: 'digits between points come in threes' }],
    ['1.234,56', '1,234.5', { error: 'the points group thousands before the comma' }],
    ['1.234,56', '1.5e3', { error: 'as in 1.234,56' }],
    // Blanks between thousands: typed, no-break and narrow no-break all read.
    ['1 234,56', '1 234,56', { plain: '1234.56' }],
    ['1 234,56', `1${NBSP}234${NBSP}567,1`, { plain: '1234567.1' }],
    ['1 234,56', '1\u202f000', { plain: '1000' }],
    ['1 234,56', '-0,99', { plain: '-0.99' }],
    ['1 234,56', '12 34,5', { error: 'digits between blanks come in threes' }],
    ['1 234,56', '1,2,3', { error: 'only one decimal comma' }],
    ['1 234,56', '12.50', { error: 'as in 1 234,56' }],
    // Apostrophes between thousands, a decimal point.
    ["1'234.56", "1'234.56", { plain: '1234.56' }],
    ["1'234.56", '1\u2019234', { plain: '1234' }],
    ["1'234.56", 'CHF 99.95', { plain: '99.95' }],
    ["1'234.56", '1,2,3', { error: 'digits, apostrophes between thousands, a point before the cents' }],
    ["1'234.56", "12'50", { error: 'digits between apostrophes come in threes' }],
    // Refused in every format.
    ['1.234,56', '', { error: 'Type an amount' }],
    ['1.234,56', '   ', { error: 'Type an amount' }],
    ['1.234,56', '-', { error: 'digits with at most one currency' }],
    ['1.234,56', '€12 €', { error: 'digits with at most one currency' }],
    ['1.234,56', '12a', { error: 'as in 1.234,56' }],
    ['1.234,56', '79.228.162.514.264.337.593.543.950.336', { error: 'too many digits' }],
  ];
  for (const [format, typed, expected] of cases) {
    const read = readAmount(typed, style(format, format === "1'234.56" ? 'CHF' : ''));
    const label = `${format}: ${JSON.stringify(typed)} -> ${JSON.stringify(read)}`;
    if (expected.plain !== undefined) {
      assert.deepEqual(read, expected, label);
    } else {
      assert.equal(read.plain, undefined, label);
      assert.ok(read.error.includes(expected.error), label);
    }
  }
});

// The backend's plain text as each format shows it, with the currency where it goes.
test('amounts are shown grouped, to cents, in each format with the currency placed', () => {
  const cases = [
    ['1,234.56', '', '1234.5', '1,234.50'],
    ['1,234.56', '$', '-1234567.891', '-$1,234,567.89'],
    ['1,234.56', 'USD', '12', `USD${NBSP}12.00`],
    ['1.234,56', '', '1234.5', '1.234,50'],
    ['1.234,56', '€', '-0.004', `0,00${NBSP}€`],
    ['1.234,56', '€', '12.50', `12,50${NBSP}€`],
    ['1 234,56', '', '1234567', `1${NBSP}234${NBSP}567,00`],
    ['1 234,56', 'kr', '-5', `-5,00${NBSP}kr`],
    ["1'234.56", 'CHF', '1234.56', `CHF${NBSP}1'234.56`],
    ["1'234.56", 'CHF', '-999', `-CHF${NBSP}999.00`],
    ['1.234,56', '€', '', ''],
    ['1.234,56', '€', 'not a number', 'not a number'],
  ];
  for (const [format, currency, value, shown] of cases) {
    assert.equal(formatMoney(value, style(format, currency)), shown, `${format} ${currency} ${value}`);
  }
  assert.equal(formatNumber('-1234.5', style('1.234,56', '€')), '-1.234,50');
  assert.equal(formatWhole(-12000.4, style('1 234,56')), `-12${NBSP}000`);
  assert.equal(formatWhole(-0.2, style("1'234.56")), '0');
});

// What an amount field holds when a stored amount is edited must read back to the same text.
test('every format reads back what it shows and what its fields hold', () => {
  const amounts = ['0', '12.50', '-1234567.89', '1000', '0.05', '-0.10', '79228162514264337593543950.33'];
  for (const format of NUMBER_FORMATS) {
    for (const currency of ['', '€', 'CHF']) {
      for (const amount of amounts) {
        const look = style(format, currency);
        const label = `${format} ${currency} ${amount}`;
        assert.equal(readAmount(editText(amount, look), look).plain, amount, label);
        assert.equal(readAmount(formatMoney(amount, look), look).plain, formatMoney(amount).replaceAll(',', ''), label);
      }
    }
  }
});

test('a currency is refused when amounts could not be read beside it', () => {
  const cases = [
    ['€', null],
    ['CHF', null],
    ['R$', null],
    ['zł', null],
    ['', 'empty'],
    ['E1', 'digits'],
    ['€ ', 'blanks'],
    ["'", 'marks'],
    ['-', 'signs'],
    ['EUROS', null],
    ['EUROSS', 'longer than 5'],
  ];
  for (const [currency, problem] of cases) {
    const found = currencyProblem(currency);
    if (problem === null) assert.equal(found, null, currency);
    else assert.ok(found?.includes(problem), `${currency}: ${found}`);
  }
});
