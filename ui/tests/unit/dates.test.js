import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseDate,
  sendText,
  isoText,
  displayDate,
  datePattern,
  displayMonth,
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
    ['US', '05/01/2023'],
    ['ISO', '2023-05-01'],
  ];
  for (const [format, shown] of cases) assert.equal(displayDate('2023-05-01', format), shown, format);
  assert.equal(displayDate('2023-05-01', 'Locale', 'en-AU'), '01/05/2023');
  assert.equal(displayDate('2023-05-01', undefined, 'en-US'), '05/01/2023');
  assert.equal(displayDate('2023-05-01', 'Locale', 'de-DE'), '01.05.2023');
});

// Every date shown is typed back in the same form: the display of a date is its control's
// pattern filled in, whatever the setting and the webview's language.
test('a date is shown in the form its control takes typed', () => {
  const fill = (pattern) => pattern.replace('yyyy', '2031').replace('MM', '11').replace('dd', '09');
  for (const format of ['Locale', 'Regular', 'US', 'ISO', undefined]) {
    for (const locale of ['en-AU', 'en-US', 'de-DE', 'ja-JP', 'ko-KR', 'nl-NL']) {
      assert.equal(displayDate('2031-11-09', format, locale), fill(datePattern(format, locale)), `${format} ${locale}`);
    }
  }
});

test('months are shown in the date form without the day', () => {
  const cases = [
    ['Regular', undefined, '05/2023'],
    ['US', undefined, '05/2023'],
    ['ISO', undefined, '2023-05'],
    ['Locale', 'de-DE', '05.2023'],
    ['Locale', 'ja-JP', '2023/05'],
    ['Locale', 'ko-KR', '2023. 05'],
  ];
  for (const [format, locale, shown] of cases) {
    assert.equal(displayMonth('2023-05-31', format, locale), shown, `${format} ${locale}`);
  }
  assert.equal(displayMonth('null', 'Regular'), 'null');
});

test('date control patterns', () => {
  const cases = [
    ['Regular', 'dd/MM/yyyy'],
    ['US', 'MM/dd/yyyy'],
    ['ISO', 'yyyy-MM-dd'],
  ];
  for (const [format, pattern] of cases) assert.equal(datePattern(format), pattern, String(format));
  // "Locale default" follows the webview's language; a form the controls cannot type falls back.
  const locales = [
    ['en-AU', 'dd/MM/yyyy'],
    ['en-US', 'MM/dd/yyyy'],
    ['de-DE', 'dd.MM.yyyy'],
    ['ja-JP', 'yyyy/MM/dd'],
    ['nl-NL', 'dd-MM-yyyy'],
  ];
  for (const [locale, pattern] of locales) {
    assert.equal(datePattern('Locale', locale), pattern, locale);
    assert.equal(datePattern(undefined, locale), pattern, locale);
  }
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
