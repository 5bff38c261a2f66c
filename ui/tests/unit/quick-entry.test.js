import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshRow, offers, fillFrom, checkRow, buildQuickTransaction } from '../../src/lib/quickEntry.js';

const NIL = '00000000-0000-0000-0000-000000000000';
const today = { y: 2024, m: 3, d: 15 };
const checking = { id: 'c', name: 'Checking' };
const food = { id: 'f', name: 'Groceries' };
const pay = { id: 'p', name: 'Salary' };
const accounts = [checking, food, pay];

// [description, side on checking, amount, other account]
const history = [
  ['Weekly shop', 'Credit', '40.00', 'f'],
  ['Wages', 'Debit', '2000', 'p'],
  ['weekly SHOP', 'Credit', '45.20', 'f'],
  ['Wendy', 'Credit', '3', 'f'],
  ['Coffee', 'Credit', '4', 'f'],
].map(([description, side, amount, other]) => ({
  entries: [
    { account_id: 'c', description, entry_type: side, amount },
    { account_id: other, description, entry_type: side === 'Debit' ? 'Credit' : 'Debit', amount },
  ],
}));

const row = (over) => ({ ...freshRow(today, today), description: 'Lunch', account: food, moneyOut: '12.50', ...over });

test('a fresh row is recorded for a date today or earlier, projected after', () => {
  const cases = [
    [{ y: 2024, m: 3, d: 14 }, true],
    [today, true],
    [{ y: 2024, m: 3, d: 16 }, false],
    [null, false],
  ];
  for (const [date, recorded] of cases) {
    assert.deepEqual(freshRow(date, today), {
      date,
      description: '',
      account: null,
      moneyIn: '',
      moneyOut: '',
      recorded,
    });
  }
});

test('offers earlier descriptions that start with the text typed, most recent first, each once', () => {
  const cases = [
    ['w', ['Wendy', 'weekly SHOP', 'Wages']],
    ['we', ['Wendy', 'weekly SHOP']],
    ['  WEEK', ['weekly SHOP']],
    ['x', []],
    ['', []],
  ];
  for (const [typed, expected] of cases) assert.deepEqual(offers(history, 'c', typed), expected, typed);
  assert.deepEqual(offers(history, 'c', 'w', 2), ['Wendy', 'weekly SHOP']);
});

test('fills the other account and the amount of the last use, on its side', () => {
  const start = freshRow(today, today);
  const shop = fillFrom(start, history, 'c', accounts, 'Weekly shop');
  assert.deepEqual(shop, { ...start, description: 'weekly SHOP', account: food, moneyIn: '', moneyOut: '45.20' });
  const wages = fillFrom(start, history, 'c', accounts, 'Wages');
  assert.deepEqual([wages.account, wages.moneyIn, wages.moneyOut], [pay, '2000', '']);
  // A description never used before is only the description.
  assert.deepEqual(fillFrom(start, history, 'c', accounts, 'New'), { ...start, description: 'New' });
});

test('checks the row as the editor does, field by field', () => {
  const cases = [
    [{}, []],
    [{ description: ' ' }, [['description', 'Description is required']]],
    [{ date: null }, [['date', 'Date is required']]],
    [{ moneyOut: '' }, [['moneyIn', 'A valid amount is required']]],
    [{ moneyOut: '12,50' }, [['moneyOut', 'A valid amount is required']]],
    [{ moneyIn: '1' }, [['moneyIn', 'Enter money in or money out, not both']]],
    [{ account: null }, [['account', 'Account is required']]],
    [{ account: checking }, [['account', 'The other account must be another account']]],
    [
      { description: '', account: null, moneyOut: 'x' },
      [
        ['description', 'Description is required'],
        ['moneyOut', 'A valid amount is required'],
        ['account', 'Account is required'],
      ],
    ],
  ];
  for (const [over, expected] of cases) assert.deepEqual(checkRow(row(over), 'c'), expected, JSON.stringify(over));
});

test('builds a balanced two-entry transaction: money in debits the register account', () => {
  const entry = (account_id, entry_type, amount) => ({
    id: NIL,
    transaction_id: NIL,
    date: '2024-3-15',
    description: 'Lunch',
    account_id,
    entry_type,
    amount,
  });
  assert.deepEqual(buildQuickTransaction(row({ moneyOut: '$1,012.50' }), 'c'), {
    id: NIL,
    status: 'Recorded',
    entries: [entry('c', 'Credit', '1012.50'), entry('f', 'Debit', '1012.50')],
  });
  const paid = buildQuickTransaction(row({ moneyOut: '', moneyIn: '2000', account: pay, recorded: false }), 'c');
  assert.equal(paid.status, 'Projected');
  assert.deepEqual(paid.entries, [entry('c', 'Debit', '2000'), entry('p', 'Credit', '2000')]);
});
