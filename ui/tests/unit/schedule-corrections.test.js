// The schedule corrections' due rule and the wordings of their questions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  isDue,
  todayParam,
  generateQuestion,
  trimQuestion,
  templateChanged,
} from '../../src/lib/scheduleCorrections.js';

test('today is the local calendar day, as the commands take it', () => {
  assert.deepEqual(todayParam(new Date(2027, 0, 5, 23, 59)), { date: '2027-01-05' });
});

test('a projected transaction is due on and after its first entry date', () => {
  const dated = (status, ...dates) => ({ status, entries: dates.map((date) => ({ date })) });
  const cases = [
    [dated('Projected', '2027-01-05'), true],
    [dated('Projected', '2027-01-04', '2027-02-01'), true],
    [dated('Projected', '2027-01-06', '2027-01-01'), false],
    [dated('Recorded', '2027-01-01'), false],
    [dated('Projected'), false],
  ];
  for (const [transaction, due] of cases)
    assert.equal(isDue(transaction, '2027-01-05'), due, JSON.stringify(transaction));
});

test('a generation asks only above a thousand, in the display date format', () => {
  const cases = [
    [{ adds: 1000, more: false, allowed: true, removes: 0 }, 'ISO', null],
    [
      { adds: 1234, more: false, allowed: true, removes: 0 },
      'Regular',
      'Generating until 01/01/2030 adds 1,234 transactions. Continue?',
    ],
    [
      { adds: 2000, more: false, allowed: true, removes: 0 },
      'ISO',
      'Generating until 2030-01-01 adds 2,000 transactions. Continue?',
    ],
    // Past the generation limit the backend refuses and says why: nothing to ask.
    [{ adds: 1000001, more: true, allowed: false, removes: 0 }, 'ISO', null],
    [{ adds: 2904117, more: false, allowed: false, removes: 0 }, 'ISO', null],
  ];
  for (const [counts, format, question] of cases)
    assert.equal(generateQuestion(counts, '2030-01-01', format), question);
});

test('taking the date back asks only when something would go', () => {
  assert.equal(trimQuestion({ adds: 0, more: false, allowed: true, removes: 0 }, '2030-01-01', 'ISO'), null);
  assert.equal(
    trimQuestion({ adds: 0, more: false, allowed: true, removes: 1 }, '2030-01-01', 'ISO'),
    'Setting the date back to 2030-01-01 removes 1 projected transaction. Continue?',
  );
  assert.equal(
    trimQuestion({ adds: 0, more: false, allowed: true, removes: 1500 }, '2030-01-01', 'ISO'),
    'Setting the date back to 2030-01-01 removes 1,500 projected transactions. Continue?',
  );
});

test('only a change of what a schedule generates counts as a changed template', () => {
  const stored = {
    name: 'Rent',
    period: 'Months',
    frequency: 1,
    start_date: '2024-01-05',
    end_date: 'null',
    last_date: '2024-06-05',
    entries: [{ description: 'Rent', account_id: 'a', entry_type: 'Debit', amount: '950.00' }],
  };
  const edited = (change) => ({ ...stored, ...change });
  const line = (change) => [{ ...stored.entries[0], ...change }];
  const cases = [
    [edited({ name: 'Flat', last_date: '2024-07-05' }), false],
    [edited({ start_date: '2024-1-5', entries: line({ amount: '950' }) }), false], // as the form sends it
    [edited({ frequency: '2' }), true],
    [edited({ period: 'Weeks' }), true],
    [edited({ start_date: '2024-1-6' }), true],
    [edited({ end_date: '2025-1-1' }), true],
    [edited({ entries: line({ amount: '950.5' }) }), true],
    [edited({ entries: line({ account_id: 'b' }) }), true],
    [edited({ entries: [...stored.entries, ...stored.entries] }), true],
  ];
  for (const [after, changed] of cases) assert.equal(templateChanged(stored, after), changed, JSON.stringify(after));
});
