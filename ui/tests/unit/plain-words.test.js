import { test } from 'node:test';
import assert from 'node:assert/strict';
import { typeMeaning, sideWords, starterGroups, chosenAccounts, nameSlug } from '../../src/lib/plainWords.js';

// The sense of a column flips with the account type: a debit is money in on a bank account but
// a payment off a card, and a credit is money out of the bank but income on a salary account.
test('debit and credit read the right way round on each type of register', () => {
  const cases = [
    { type: 'Asset', debit: 'money in', credit: 'money out' },
    { type: 'Expense', debit: 'spent', credit: 'refunded' },
    { type: 'Liability', debit: 'owed less', credit: 'owed more' },
    { type: 'Revenue', debit: 'given back', credit: 'earned' },
    { type: 'Equity', debit: 'taken out', credit: 'put in' },
    { type: undefined, debit: '', credit: '' },
  ];
  for (const { type, debit, credit } of cases) {
    assert.deepEqual(sideWords(type), { debit, credit }, String(type));
  }
});

test('each account type is explained in the words a newcomer would use', () => {
  const cases = [
    ['Asset', 'Asset: what you own'],
    ['Liability', 'Liability: what you owe'],
    ['Revenue', 'Revenue: where money comes from'],
    ['Expense', 'Expense: where money goes'],
    ['Equity', 'Equity: what the books start from'],
    ['asset', ''],
    [null, ''],
  ];
  for (const [type, meaning] of cases) assert.equal(typeMeaning(type), meaning, String(type));
});

const offered = [
  { name: 'Groceries', account_type: 'Expense', starting_balance: '0' },
  { name: 'Checking', account_type: 'Asset', starting_balance: '0' },
  { name: 'Opening balances', account_type: 'Equity', starting_balance: '0' },
  { name: 'Rent or mortgage', account_type: 'Expense', starting_balance: '0' },
];

test('the starter set is grouped by type in the account list order, each tick kept to its account', () => {
  const groups = starterGroups(offered);
  assert.deepEqual(
    groups.map((g) => [g.type, g.accounts.map((a) => [a.name, a.index])]),
    [
      ['Asset', [['Checking', 1]]],
      [
        'Expense',
        [
          ['Groceries', 0],
          ['Rent or mortgage', 3],
        ],
      ],
      ['Equity', [['Opening balances', 2]]],
    ],
  );
  assert.deepEqual(starterGroups([]), []);
});

test('only the ticked accounts are sent, untouched', () => {
  const cases = [
    {
      why: 'all ticked',
      ticks: [true, true, true, true],
      names: ['Groceries', 'Checking', 'Opening balances', 'Rent or mortgage'],
    },
    { why: 'none', ticks: [false, false, false, false], names: [] },
    { why: 'two unticked', ticks: [true, false, true, false], names: ['Groceries', 'Opening balances'] },
    { why: 'a tick not yet set counts as unticked', ticks: [true], names: ['Groceries'] },
  ];
  for (const { why, ticks, names } of cases) {
    const chosen = chosenAccounts(offered, ticks);
    assert.deepEqual(
      chosen.map((a) => a.name),
      names,
      why,
    );
    for (const account of chosen) assert.deepEqual(Object.keys(account), ['name', 'account_type', 'starting_balance']);
  }
});

test('test id parts from account names', () => {
  for (const [name, slug] of [
    ['Rent or mortgage', 'rent-or-mortgage'],
    ['Credit card', 'credit-card'],
    [' Cash! ', 'cash'],
  ]) {
    assert.equal(nameSlug(name), slug);
  }
});
