import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  monthOf,
  shiftMonth,
  barParts,
  budgetLines,
  budgetAmount,
  changedBudget,
  monthBudgetTotal,
  spendingBesideBudget,
} from '../../src/lib/budget.js';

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

const ACCOUNTS = [
  { id: 'bank', account_type: 'Asset' },
  { id: 'food', account_type: 'Expense' },
  { id: 'rent', account_type: 'Expense' },
  { id: 'fun', account_type: 'Expense' },
  { id: 'pay', account_type: 'Revenue' },
];

test("a month's budget total counts expense budgets only, each month's own amount first", () => {
  const budgets = [
    { account_id: 'food', amount: '400.10', overrides: { '2027-03': '250' } },
    { account_id: 'rent', amount: '900', overrides: {} },
    { account_id: 'pay', amount: '3000', overrides: {} },
  ];
  const cases = [
    ['the monthly amounts', budgets, '2027-02', '1300.10'],
    ['a month of its own', budgets, '2027-03', '1150'],
    ['an override of zero', [{ account_id: 'food', amount: '400', overrides: { '2027-04': '0' } }], '2027-04', '0'],
    ['income only', [{ account_id: 'pay', amount: '3000' }], '2027-02', null],
    ['no budgets', [], '2027-02', null],
    ['a budget of an account no longer listed', [{ account_id: 'gone', amount: '5' }], '2027-02', null],
    [
      'exact cents',
      [
        { account_id: 'food', amount: '0.10' },
        { account_id: 'rent', amount: '0.20' },
      ],
      '2027-02',
      '0.30',
    ],
  ];
  for (const [name, list, month, expected] of cases) {
    assert.equal(monthBudgetTotal(list, ACCOUNTS, month), expected, name);
  }
});

test('spending beside the budget takes every expense account, budgeted or not, and no income', () => {
  const answer = {
    lines: [
      { account_id: 'food', budget: '400.00', spent: '120.50', scheduled: '30.00' },
      { account_id: 'pay', budget: '3000.00', spent: '2900.00', scheduled: '0' },
    ],
    unbudgeted: [{ account_id: 'fun', spent: '20.00', scheduled: '5' }],
  };
  const cases = [
    ['budgeted and unbudgeted spending, income left out', answer, { spent: '140.50', budget: '400.00', over: false }],
    [
      'over when spending passes the budget',
      { lines: [{ account_id: 'food', budget: '100', spent: '100.01', scheduled: '0' }], unbudgeted: [] },
      { spent: '100.01', budget: '100', over: true },
    ],
    [
      'exactly the budget is not over',
      {
        lines: [{ account_id: 'food', budget: '100', spent: '60.00', scheduled: '0' }],
        unbudgeted: [{ account_id: 'fun', spent: '40', scheduled: '0' }],
      },
      { spent: '100.00', budget: '100', over: false },
    ],
    ['only an income budget', { lines: [answer.lines[1]], unbudgeted: answer.unbudgeted }, null],
    ['no answer yet', null, null],
  ];
  for (const [name, given, expected] of cases) assert.deepEqual(spendingBesideBudget(given, ACCOUNTS), expected, name);
});
