import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RANGES, rangeDates, monthRows, chartLines, lowPoints } from '../../src/lib/forecast.js';

const range = (id) => RANGES.find((r) => r.id === id);

test('ranges are whole calendar months around today, across year ends and leap days', () => {
  const cases = [
    ['3', { y: 2027, m: 11 }, { start: '2027-11-01', end: '2028-02-29' }],
    ['12', { y: 2027, m: 1 }, { start: '2027-01-01', end: '2028-01-31' }],
    ['24', { y: 2026, m: 12 }, { start: '2026-12-01', end: '2028-12-31' }],
    ['both', { y: 2027, m: 3 }, { start: '2026-03-01', end: '2028-03-31' }],
  ];
  for (const [id, today, expected] of cases) assert.deepEqual(rangeDates(range(id), today), expected, id);
});

const accounts = [
  { id: 'bank', name: 'Bank', account_type: 'Asset' },
  { id: 'card', name: 'Card', account_type: 'Liability' },
  { id: 'pay', name: 'Pay', account_type: 'Revenue' },
  { id: 'food', name: 'Food', account_type: 'Expense' },
];
const series = {
  ends: ['2027-01-31', '2027-02-28'],
  balances: [
    { account_id: 'bank', balances: ['0.1', '-5'] },
    { account_id: 'card', balances: ['0.2', '10.00'] },
    { account_id: 'pay', balances: ['100', '100'] },
    { account_id: 'food', balances: ['3', '8'] },
  ],
  flows: [
    { account_id: 'pay', in: ['100', '0'], out: ['0.01', '0'] },
    { account_id: 'food', in: ['3', '7.5'], out: ['0', '2.5'] },
  ],
};

test('month rows net refunds out of each side and sum exactly', () => {
  assert.deepEqual(monthRows(series, accounts), [
    { end: '2027-01-31', moneyIn: '99.99', moneyOut: '3', net: '96.99', netWorth: '-0.1' },
    { end: '2027-02-28', moneyIn: '0', moneyOut: '5.0', net: '-5.0', netWorth: '-15.00' },
  ]);
});

test('chart lines show liabilities as what they take away, and net worth as their sum', () => {
  const { lines, worth } = chartLines(series, accounts);
  assert.deepEqual(
    lines.map((l) => l.label),
    ['Bank', 'Card (owed)'],
  );
  assert.deepEqual(lines[1].values, [-0.2, -10]);
  assert.ok(Math.abs(worth[0] - -0.1) < 1e-9 && worth[1] === -15);
});

test('low points are listed for asset accounts, marked when below zero', () => {
  const balances = new Map([
    ['bank', { lowest: { date: '2027-02-10', balance: '-5' } }],
    ['card', { lowest: { date: '2027-01-01', balance: '-1' } }],
  ]);
  assert.deepEqual(lowPoints(balances, accounts), [
    { account: 'Bank', date: '2027-02-10', balance: '-5', below: true },
  ]);
});
