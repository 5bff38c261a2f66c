import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseDate,
  sendText,
  isoText,
  displayDate,
  datePattern,
  toLocalDate,
  fromLocalDate,
  todayUtc,
  compareDates,
} from '../../src/lib/dates.js';

test('reads stored and sent date texts', () => {
  const cases = [
    ['2023-05-01', { y: 2023, m: 5, d: 1 }],
    ['2023-5-1', { y: 2023, m: 5, d: 1 }],
    ['2024-02-29', { y: 2024, m: 2, d: 29 }],
    ['2023-02-29', null],
    ['2023-02-30', null],
    ['2100-02-29', null],
    ['2000-02-29', { y: 2000, m: 2, d: 29 }],
    ['2023-13-01', null],
    ['null', null],
    ['', null],
    ['2023-05-01T00:00:00Z', null],
    [undefined, null],
  ];
  for (const [text, date] of cases) assert.deepEqual(parseDate(text), date, String(text));
});

test('writes dates without and with leading zeros', () => {
  assert.equal(sendText({ y: 2023, m: 5, d: 1 }), '2023-5-1');
  assert.equal(sendText({ y: 2023, m: 12, d: 31 }), '2023-12-31');
  assert.equal(isoText({ y: 2023, m: 5, d: 1 }), '2023-05-01');
  assert.equal(isoText({ y: 999, m: 1, d: 9 }), '0999-01-09');
});

test('display forms of a stored date', () => {
  const cases = [
    ['Regular', '01/05/2023'],
    ['US', '5/1/2023'],
    ['ISO', '2023-05-01'],
  ];
  for (const [format, shown] of cases) assert.equal(displayDate('2023-05-01', format), shown, format);
  assert.equal(displayDate('2023-05-01', 'Locale', 'en-AU'), '01/05/2023');
  assert.equal(displayDate('2023-05-01', undefined, 'en-US'), '5/1/2023');
});

test('date control patterns', () => {
  const cases = [
    ['Regular', 'dd/MM/yyyy'],
    ['US', 'MM/dd/yyyy'],
    ['ISO', 'yyyy-MM-dd'],
    ['Locale', 'yyyy-MM-dd'],
    [undefined, 'yyyy-MM-dd'],
  ];
  for (const [format, pattern] of cases) assert.equal(datePattern(format), pattern, String(format));
});

test('calendar control dates round-trip to the same day', () => {
  for (const text of ['2023-05-01', '2024-02-29', '2023-12-31', '2023-01-01', '0050-06-15']) {
    assert.equal(isoText(fromLocalDate(toLocalDate(parseDate(text)))), text);
  }
  assert.equal(fromLocalDate(null), null);
  assert.equal(fromLocalDate(new Date(NaN)), null);
});

test('today in UTC is taken from the UTC calendar', () => {
  const instant = new Date(Date.UTC(2024, 0, 31, 23, 30));
  assert.deepEqual(todayUtc(instant), { y: 2024, m: 1, d: 31 });
  assert.ok(compareDates(parseDate('2024-1-31'), parseDate('2024-02-01')) < 0);
  assert.equal(compareDates(parseDate('2024-1-31'), parseDate('2024-01-31')), 0);
});
