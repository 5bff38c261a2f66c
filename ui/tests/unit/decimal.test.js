import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseDecimal, isAmount, isPositive, sumTexts, toPlain, compare, formatAmount } from '../../src/lib/decimal.js';

test('amount texts the editors accept', () => {
  const cases = [
    ['0', true], ['10', true], ['-12.50', true], ['1234.567', true], ['+5', true], ['.5', true],
    ['5.', true], ['1.5e3', true], ['2E-2', true],
    ['', false], ['abc', false], ['1,000', false], ['1.2.3', false], ['.', false], ['e5', false],
    [' 5', false], ['1e', false], ['-', false], ['1e999', false], [null, false], [undefined, false],
  ];
  for (const [text, ok] of cases) assert.equal(isAmount(text), ok, JSON.stringify(text));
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
  const cases = [['10', true], ['0.01', true], ['0', false], ['0.00', false], ['-5', false], ['', false], ['abc', false]];
  for (const [text, positive] of cases) assert.equal(isPositive(text), positive, text);
});

test('the en-AU money form', () => {
  const cases = [
    ['1234.5', '1,234.50'], ['0', '0.00'], ['-12.5', '-12.50'], ['1000000', '1,000,000.00'],
    ['0.005', '0.01'], ['-0.005', '-0.01'], ['2.345', '2.35'], ['2.344999', '2.34'],
    ['999.995', '1,000.00'], ['123', '123.00'], ['-1234567.891', '-1,234,567.89'],
    ['12345678901234567890.125', '12,345,678,901,234,567,890.13'],
    ['-0.00', '0.00'], ['-0', '0.00'], ['007.5', '7.50'], ['0.5', '0.50'], ['-1234', '-1,234.00'], ['1.5e3', '1,500.00'],
    [null, ''], ['oops', 'oops'],
  ];
  for (const [text, shown] of cases) assert.equal(formatAmount(text), shown, String(text));
});
