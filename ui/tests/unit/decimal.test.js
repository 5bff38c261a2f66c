import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseDecimal,
  isAmount,
  isPositive,
  sumTexts,
  toPlain,
  compare,
  formatAmount,
  plainAmount,
} from '../../src/lib/decimal.js';

// Each answer is the backend's for the same text: an amount the page lets
// through must never come back refused, and one the backend takes must not be
// turned away here.
test('amount texts every form accepts, exactly as the backend does', () => {
  const max = '79228162514264337593543950335'; // 2^96 - 1, the largest amount
  const cases = [
    ['0', true],
    ['10', true],
    ['-12.50', true],
    ['1234.567', true],
    ['+5', true],
    ['+0', true],
    ['-5', true],
    ['.5', true],
    ['+.5', true],
    ['-.5e1', true],
    ['5.', true],
    ['1.', true],
    ['', false],
    ['abc', false],
    ['1,000', false],
    ['1_000', false],
    ['1.2.3', false],
    ['.', false],
    ['-', false],
    ['--1', false],
    ['+-1', false],
    ['0x10', false],
    ['Infinity', false],
    ['NaN', false],
    [null, false],
    [undefined, false],
    // blanks anywhere
    [' 5', false],
    ['1 ', false],
    [' 1 ', false],
    ['1\t', false],
    ['1\n', false],
    ['1 000', false],
    // exponents
    ['1e3', true],
    ['1E3', true],
    ['1.5e3', true],
    ['2E-2', true],
    ['1e+3', true],
    ['1e-0', true],
    ['1e0003', true],
    ['1.e3', true],
    ['e5', false],
    ['.e3', false],
    ['1e', false],
    ['1e+', false],
    ['1e5e3', false],
    ['1e3.5', false],
    ['1e28', true],
    ['1e29', false],
    ['1e999', false],
    ['0.1e29', true],
    ['100e27', false],
    ['1e-28', true],
    ['1e-29', false],
    ['1.5e-27', true],
    ['1.5e-28', false],
    ['10e-29', false],
    ['0e999', true],
    ['0e99999999999999999999', true],
    ['0e-28', true],
    ['0e-29', false],
    ['0e-999', false],
    [`${max.slice(0, 1)}.${max.slice(1)}e28`, true],
    ['7.9228162514264337593543950336e28', false],
    // 29 digits: up to 2^96 - 1 fits
    ['12345678901234567890123456789', true],
    [max, true],
    ['79228162514264337593543950336', false],
    [`-${max}`, true],
    ['0000000000000000000000000000000001', true],
    // at most 28 decimals, trailing zeros included, also before an exponent
    ['0.1234567890123456789012345678', true],
    ['0.12345678901234567890123456789', false],
    ['1.0000000000000000000000000000', true],
    ['0.00000000000000000000000000000', false],
    ['0.00000000000000000000000000001e1', false],
  ];
  for (const [text, ok] of cases) assert.equal(isAmount(text), ok, JSON.stringify(text));
});

test('exponents give the value the backend stores', () => {
  const cases = [
    ['1.e3', '1000'],
    ['1.5e3', '1500'],
    ['2E-2', '0.02'],
    ['1.5e-27', '0.0000000000000000000000000015'],
    ['0e999', '0'],
    ['-0e5', '0'],
    ['0.1e29', '10000000000000000000000000000'],
    ['-.5e1', '-5'],
  ];
  for (const [text, plain] of cases) assert.equal(toPlain(parseDecimal(text)), plain, text);
});

test('sums are exact and keep the larger scale', () => {
  assert.equal(toPlain(sumTexts(['10.5', '100.00'])), '110.50');
  assert.equal(toPlain(sumTexts(['0.1', '0.2'])), '0.3');
  assert.equal(toPlain(sumTexts(['', 'x', '7.50'])), '7.50');
  assert.equal(toPlain(sumTexts([])), '0');
  assert.equal(toPlain(sumTexts(['1.5e3', '.25', '2E-2'])), '1500.27');
  assert.equal(toPlain(sumTexts(['-0.05', '0.01'])), '-0.04');
  // beyond the 2^53 range of doubles
  assert.equal(toPlain(sumTexts(['79228162514264337593543950335', '1'])), '79228162514264337593543950336');
});

test('totals compare by value, not by text', () => {
  assert.equal(compare(parseDecimal('10'), parseDecimal('10.00')), 0);
  assert.equal(compare(parseDecimal('7.50'), parseDecimal('10')), -1);
  assert.equal(compare(parseDecimal('0.30'), sumTexts(['0.1', '0.2'])), 0);
});

test('positive amounts decide the debit/credit column', () => {
  const cases = [
    ['10', true],
    ['0.01', true],
    ['0', false],
    ['0.00', false],
    ['-5', false],
    ['', false],
    ['abc', false],
  ];
  for (const [text, positive] of cases) assert.equal(isPositive(text), positive, text);
});

test('the en-AU money form', () => {
  const cases = [
    ['1234.5', '1,234.50'],
    ['0', '0.00'],
    ['-12.5', '-12.50'],
    ['1000000', '1,000,000.00'],
    ['0.005', '0.01'],
    ['-0.005', '-0.01'],
    ['2.345', '2.35'],
    ['2.344999', '2.34'],
    ['999.995', '1,000.00'],
    ['123', '123.00'],
    ['-1234567.891', '-1,234,567.89'],
    ['12345678901234567890.125', '12,345,678,901,234,567,890.13'],
    ['-0.00', '0.00'],
    ['-0', '0.00'],
    ['007.5', '7.50'],
    ['0.5', '0.50'],
    ['-1234', '-1,234.00'],
    ['1.5e3', '1,500.00'],
    [null, ''],
    ['oops', 'oops'],
  ];
  for (const [text, shown] of cases) assert.equal(formatAmount(text), shown, String(text));
});

// Amounts as people type them: what each field sends (null: the field keeps
// its message). Whatever is sent is an amount the backend reads.
test('amounts as typed, with grouping commas and a leading currency symbol', () => {
  const cases = [
    // the backend's own forms pass unchanged
    ['12.50', '12.50'],
    ['-5', '-5'],
    ['1.5e3', '1.5e3'],
    ['.5', '.5'],
    // grouping commas
    ['1,234.50', '1234.50'],
    ['1,234', '1234'],
    ['12,345,678.9', '12345678.9'],
    ['-1,000', '-1000'],
    ['+1,000.', '+1000.'],
    // a leading currency symbol, after the sign
    ['$1,200.00', '1200.00'],
    ['$5', '5'],
    ['€12', '12'],
    ['£0.99', '0.99'],
    ['¥1,000', '1000'],
    ['-$5', '-5'],
    ['+$5.25', '+5.25'],
    ['$.5', '.5'],
    // misplaced, doubled or stray commas
    ['1,23.4', null],
    ['1,,234', null],
    ['1234,567', null],
    [',123', null],
    ['123,', null],
    ['1,234,56', null],
    ['1.234,50', null],
    ['1,234e3', null],
    ['0.1,234', null],
    // symbols out of place
    ['$$5', null],
    ['$€5', null],
    ['$-5', null],
    ['5$', null],
    ['1,234 €', null],
    ['$', null],
    ['-$', null],
    ['$,', null],
    ['US$5', null],
    // blanks
    ['', null],
    [' ', null],
    ['$ 5', null],
    [' $5', null],
    ['1, 234', null],
    ['1,234 ', null],
    // not numbers at all
    ['abc', null],
    ['$abc', null],
    ['--5', null],
    [null, null],
    [undefined, null],
  ];
  for (const [text, plain] of cases) {
    assert.equal(plainAmount(text), plain, JSON.stringify(text));
    if (plain !== null) assert.equal(isAmount(plain), true, JSON.stringify(text));
  }
});

test('totals and sides read amounts as typed', () => {
  assert.equal(toPlain(sumTexts(['$1,200.00', '1,234.50', '-$5'])), '2429.50');
  assert.equal(toPlain(sumTexts(['1,23.4', '7'])), '7');
  assert.equal(isPositive('$1,000'), true);
  assert.equal(isPositive('-$1,000'), false);
  assert.equal(isPositive('$$1'), false);
});
