import { test } from 'node:test';
import assert from 'node:assert/strict';
import { canGenerateTo } from '../../src/lib/untilDate.js';

const schedules = [{ start_date: '2031-06-01' }, { start_date: '2026-01-15' }];

test('only a whole date from the first schedule start year on is generated to', () => {
  const cases = [
    ['2082-03-20', schedules, true],
    ['2026-01-01', schedules, true], // the year of the earliest start, before its day
    ['2025-12-31', schedules, false],
    ['0002-03-20', schedules, false], // a year typed digit by digit
    ['0020-03-20', schedules, false],
    ['0208-03-20', schedules, false],
    ['0208-03-20', [], false],
    ['1000-01-01', [], true],
    ['20820-03-20', schedules, false], // a fifth digit typed into the year
    ['', schedules, false],
    [null, schedules, false],
    ['2082-03', schedules, false],
  ];
  for (const [date, list, expected] of cases) assert.equal(canGenerateTo(date, list), expected, String(date));
});
