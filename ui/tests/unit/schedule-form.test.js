import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addRow,
  newSchedule,
  editSchedule,
  frequencyOf,
  checkSchedule,
  buildSchedule,
  findPeriod,
  frequencyWords,
} from '../../src/lib/scheduleForm.js';
import { NIL_ID } from '../../src/lib/transactionForm.js';

const today = { y: 2024, m: 1, d: 31 };
const bank = { id: '11111111-1111-4111-8111-111111111111', name: 'Bank' };
const rent = { id: '22222222-2222-4222-8222-222222222222', name: 'Rent' };
const SID = '55555555-5555-4555-8555-555555555555';

const stored = {
  id: SID,
  name: 'Rent',
  period: 'Weeks',
  frequency: 2,
  start_date: '2024-01-05',
  end_date: 'null',
  last_date: '2024-03-01',
  entries: [
    { schedule_id: SID, description: 'Rent', account_id: rent.id, entry_type: 'Debit', amount: '950.00' },
    { schedule_id: SID, description: 'Rent', account_id: bank.id, entry_type: 'Credit', amount: '950.00' },
  ],
};

test('a new schedule starts with the minimum rows, monthly from today, open-ended', () => {
  const single = newSchedule(today, 1);
  assert.equal(single.rows.length, 1);
  assert.deepEqual(
    [single.name, single.startDate, single.period.value, single.frequency, single.endsAfter],
    ['', today, 'Months', '1', false],
  );
  const double = newSchedule(today, 2);
  assert.deepEqual(
    double.rows.map((r) => r.entry_type),
    ['Debit', 'Credit'],
  );
  assert.ok(double.rows.every((r) => r.schedule_id === NIL_ID && r.account === null));
});

test('the add-row rule', () => {
  const debit25 = [
    { description: 'Gym', account: bank, entry_type: 'Debit', drAmount: '25', crAmount: '', schedule_id: SID },
  ];
  const second = addRow(debit25)[1];
  assert.deepEqual(
    [second.description, second.entry_type, second.crAmount, second.drAmount, second.account, second.schedule_id],
    ['Gym', 'Credit', '25', '', null, NIL_ID],
  );
  const credit7 = [{ ...debit25[0], entry_type: 'Credit', drAmount: '', crAmount: '7' }];
  assert.deepEqual([addRow(credit7)[1].entry_type, addRow(credit7)[1].drAmount], ['Debit', '7']);
  const third = addRow(addRow(debit25))[2];
  assert.deepEqual([third.description, third.entry_type, third.drAmount, third.crAmount], ['Gym', 'Debit', '', '']);
});

test('a schedule started from a transaction takes its rows and is named after the first description', () => {
  const handed = [
    { description: 'Rent', account: rent, entry_type: 'Debit', drAmount: '950', crAmount: '', id: 'x', date: today },
    { description: 'Rent', account: bank, entry_type: 'Credit', drAmount: '', crAmount: '950', id: 'y', date: today },
  ];
  const form = newSchedule(today, 2, handed);
  assert.equal(form.name, 'Rent');
  assert.deepEqual(form.rows, [
    { description: 'Rent', account: rent, entry_type: 'Debit', drAmount: '950', crAmount: '', schedule_id: NIL_ID },
    { description: 'Rent', account: bank, entry_type: 'Credit', drAmount: '', crAmount: '950', schedule_id: NIL_ID },
  ]);
});

test('reopening a stored schedule and saving it unchanged keeps its id and last date', () => {
  const form = editSchedule(stored, [bank, rent]);
  assert.deepEqual([form.period.value, form.frequency, form.endsAfter, form.endDate], ['Weeks', '2', false, null]);
  assert.deepEqual(checkSchedule(form), []);
  assert.deepEqual(buildSchedule(form, { id: SID, lastDate: stored.last_date }), { ...stored, start_date: '2024-1-5' });
  const ending = editSchedule({ ...stored, end_date: '2024-12-31', period: 'Fortnights' }, [bank]);
  assert.deepEqual(
    [ending.endsAfter, ending.endDate, ending.period, ending.rows[0].account],
    [true, { y: 2024, m: 12, d: 31 }, null, null],
  );
});

test('a new schedule is sent with all-zero ids and "null" dates where none are set', () => {
  const form = { ...newSchedule(today, 1), name: 'Gym', frequency: '3 weeks' };
  form.rows = addRow([{ ...form.rows[0], description: 'Gym', account: bank, drAmount: '25' }]);
  form.rows[1].account = rent;
  const sent = buildSchedule(form);
  assert.deepEqual(sent, {
    id: NIL_ID,
    name: 'Gym',
    period: 'Months',
    frequency: 3,
    start_date: '2024-1-31',
    end_date: 'null',
    last_date: 'null',
    entries: [
      { schedule_id: NIL_ID, description: 'Gym', account_id: bank.id, entry_type: 'Debit', amount: '25' },
      { schedule_id: NIL_ID, description: 'Gym', account_id: rent.id, entry_type: 'Credit', amount: '25' },
    ],
  });
  assert.equal(buildSchedule({ ...form, endsAfter: true, endDate: { y: 2025, m: 6, d: 1 } }).end_date, '2025-6-1');
});

test('frequency is the whole number the text starts with', () => {
  const cases = [
    ['1', 1],
    ['12', 12],
    ['3 weeks', 3],
    ['007', 7],
    ['', null],
    ['x2', null],
    [' 2', null],
    ['-1', null],
    ['99999999999999999999', null],
  ];
  for (const [text, n] of cases) assert.equal(frequencyOf(text), n, text);
});

test('save checks in their order', () => {
  const good = { ...editSchedule(stored, [bank, rent]) };
  const cases = [
    ['all fine', {}, []],
    [
      'nothing filled',
      { name: '', startDate: null, period: null },
      [
        ['name', 'Name is required'],
        ['date', 'Date is required'],
        ['period', 'A period needs to be selected'],
      ],
    ],
    [
      'row faults',
      { rows: [{ ...good.rows[0], description: '', drAmount: 'x', account: null }, good.rows[1]] },
      [
        ['0_description', 'Description is required'],
        ['0_drAmount', 'A valid amount is required'],
        ['0_account', 'Account is required'],
        ['totals', 'Totals should balance'],
      ],
    ],
    [
      'unbalanced',
      { rows: [good.rows[0], { ...good.rows[1], crAmount: '900' }] },
      [['totals', 'Totals should balance']],
    ],
    ['single row of zero balances', { rows: [{ ...good.rows[0], drAmount: '0' }] }, []],
    ['end after without a date', { endsAfter: true, endDate: null }, [['endDate', 'End date is required']]],
  ];
  for (const [name, change, expected] of cases) assert.deepEqual(checkSchedule({ ...good, ...change }), expected, name);
  assert.equal(findPeriod('Days').name, 'Days');
});

test('a schedule card names its frequency in words', () => {
  const cases = [
    [{ period: 'Months', frequency: 1 }, 'every month'],
    [{ period: 'Weeks', frequency: 2 }, 'every 2 weeks'],
    [{ period: 'Days', frequency: 1 }, 'every day'],
    [{ period: 'Years', frequency: 10 }, 'every 10 years'],
    [{ period: 'Fortnights', frequency: 1 }, ''],
  ];
  for (const [schedule, words] of cases) assert.equal(frequencyWords(schedule), words, JSON.stringify(schedule));
});

test('schedule amounts typed with grouping commas or a currency symbol are sent plain', () => {
  const form = { ...newSchedule(today, 1), name: 'Rent' };
  form.rows = addRow([{ ...form.rows[0], description: 'Rent', account: bank, drAmount: '$1,250.00' }]);
  form.rows[1].account = rent;
  form.rows[1].crAmount = '1,250';
  assert.deepEqual(checkSchedule(form), []);
  assert.deepEqual(
    buildSchedule(form).entries.map((e) => e.amount),
    ['1250.00', '1250'],
  );
  form.rows[1].crAmount = '1,25,0';
  assert.deepEqual(checkSchedule(form), [
    ['1_crAmount', 'A valid amount is required'],
    ['totals', 'Totals should balance'],
  ]);
});
