import { test } from 'node:test';
import assert from 'node:assert/strict';
import { monthOf, shiftMonth, barParts, budgetLines, budgetAmount, changedBudget } from '../../src/lib/budget.js';

test('months step across year ends', () => {
  assert.equal(monthOf({ y: 2027, m: 3, d: 9 }), '2027-03');
  const cases = [
    ['2027-03', 1, '2027-04'],
    ['2027-12', 1, '2028-01'],
    ['2027-01', -1, '2026-12'],
    ['2027-06', -18, '2025-12'],
  ];
  for (const [month, delta, expected] of cases) assert.equal(shiftMonth(month, delta), expected, `${month} ${delta}`);
});

test('a bar fills with spending then scheduled money, against the budget or what went out', () => {
  const cases = [
    [
      { budget: '400', spent: '100', scheduled: '100' },
      { spent: 0.25, scheduled: 0.25 },
    ],
    [
      { budget: '400', spent: '0', scheduled: '0' },
      { spent: 0, scheduled: 0 },
    ],
    [
      { budget: '100', spent: '150', scheduled: '50' },
      { spent: 0.75, scheduled: 0.25 },
    ], // over: fills
    [
      { budget: '0', spent: '0', scheduled: '0' },
      { spent: 0, scheduled: 0 },
    ],
    [
      { budget: '0', spent: '10', scheduled: '0' },
      { spent: 1, scheduled: 0 },
    ],
    [
      { budget: '100', spent: '-20', scheduled: '30' },
      { spent: 0, scheduled: 0.3 },
    ], // refunds
  ];
  for (const [line, expected] of cases) assert.deepEqual(barParts(line), expected, JSON.stringify(line));
});

test('lines and unbudgeted accounts carry their names in the answer order', () => {
  const names = new Map([
    ['food', 'Food'],
    ['fun', 'Fun'],
  ]);
  const { lines, unbudgeted } = budgetLines(
    {
      lines: [{ account_id: 'food', budget: '400.00', spent: '450.00', scheduled: '0', left: '-50.00', over: true }],
      unbudgeted: [{ account_id: 'fun', spent: '20.00', scheduled: '0' }],
    },
    names,
  );
  assert.deepEqual(
    lines.map((l) => [l.name, l.left, l.over]),
    [['Food', '-50.00', true]],
  );
  assert.deepEqual(
    unbudgeted.map((l) => l.name),
    ['Fun'],
  );
});

test('a budget typed is a plain amount of zero or more', () => {
  const cases = [
    ['400', '400'],
    [' 1,250.50 ', '1250.50'],
    ['$75', '75'],
    ['0', '0'],
    ['-5', null],
    ['', null],
    ['abc', null],
  ];
  for (const [typed, expected] of cases) assert.equal(budgetAmount(typed), expected, typed);
});

test('changing the figure shown changes that month when it has its own amount, else the monthly one', () => {
  const budgets = [
    { account_id: 'food', amount: '400.00', overrides: { '2027-03': '550.00' } },
    { account_id: 'rent', amount: '900.00' },
  ];
  const cases = [
    ['food', '2027-03', { account_id: 'food', amount: '400.00', overrides: { '2027-03': '600' } }],
    ['food', '2027-04', { account_id: 'food', amount: '600', overrides: { '2027-03': '550.00' } }],
    ['rent', '2027-03', { account_id: 'rent', amount: '600', overrides: {} }],
    ['fun', '2027-03', { account_id: 'fun', amount: '600', overrides: {} }],
  ];
  for (const [account, month, expected] of cases) {
    assert.deepEqual(changedBudget(budgets, account, month, '600'), expected, `${account} ${month}`);
  }
  assert.deepEqual(budgets[0].overrides, { '2027-03': '550.00' }, 'the list itself is left alone');
});
