import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ruleForm,
  checkRule,
  buildRule,
  conditionWords,
  actionWords,
  matchWords,
  uncategorisedWords,
  payeeText,
  ruleFromTransaction,
  movedOrder,
} from '../../src/lib/ruleForm.js';
import { NIL_ID } from '../../src/lib/transactionForm.js';

const bank = { id: '11111111-1111-4111-8111-111111111111', name: 'Bank', account_type: 'Asset' };
const card = { id: '22222222-2222-4222-8222-222222222222', name: 'Card', account_type: 'Liability' };
const groceries = { id: '33333333-3333-4333-8333-333333333333', name: 'Groceries', account_type: 'Expense' };
const uncategorised = { id: '44444444-4444-4444-8444-444444444444', name: 'Uncategorised', account_type: 'Expense' };
const accounts = [bank, card, groceries, uncategorised];
const names = new Map(accounts.map((a) => [a.id, a.name]));
const RID = '55555555-5555-4555-8555-555555555555';

test('a stored rule goes through the form and back unchanged, absent members left out', () => {
  const cases = [
    { id: RID, account_id: groceries.id },
    {
      id: RID,
      description_match: 'Contains',
      description_text: 'SAFEWAY',
      amount_min: '10.00',
      amount_max: '200',
      money_way: 'Out',
      statement_account_id: card.id,
      account_id: groceries.id,
      clean_description: 'Safeway',
    },
    { id: RID, description_match: 'Equals', description_text: 'acme payroll', money_way: 'In', account_id: bank.id },
  ];
  for (const rule of cases) {
    const form = ruleForm(rule);
    assert.deepEqual(checkRule(form), [], JSON.stringify(rule));
    assert.deepEqual(buildRule(form, rule.id), rule);
  }
});

test('the form trims texts, sends typed amounts plain and a new rule with the nil id', () => {
  const form = {
    ...ruleForm({}),
    match: 'StartsWith',
    text: '  esso ',
    min: ' $1,200.50 ',
    max: '',
    accountId: groceries.id,
    cleanDescription: '   ',
  };
  assert.deepEqual(buildRule(form), {
    id: NIL_ID,
    description_match: 'StartsWith',
    description_text: 'esso',
    amount_min: '1200.50',
    account_id: groceries.id,
  });
});

test('the form refuses what the backend could not use or would never match', () => {
  const base = { ...ruleForm({}), accountId: groceries.id };
  const cases = [
    [{ accountId: null }, [['account', 'Choose the account the rows go to']]],
    [{ match: 'Contains', text: '  ' }, [['text', 'Type the text the description is compared with']]],
    [{ min: 'ten' }, [['min', 'The smallest amount must be an amount of zero or more']]],
    [{ max: '-5' }, [['max', 'The largest amount must be an amount of zero or more']]],
    [{ min: '100', max: '99.99' }, [['max', 'The largest amount must not be below the smallest']]],
    [{ min: '100', max: '100.00' }, []],
    [{ match: 'Any', text: '' }, []],
  ];
  for (const [change, findings] of cases) {
    assert.deepEqual(checkRule({ ...base, ...change }), findings, JSON.stringify(change));
  }
});

test('a rule reads in words', () => {
  const cases = [
    [{ account_id: groceries.id }, 'Every row', 'Groceries'],
    [
      { description_match: 'Contains', description_text: 'SAFEWAY', money_way: 'Out', account_id: groceries.id },
      'Description contains "SAFEWAY", money out',
      'Groceries',
    ],
    [
      {
        description_match: 'StartsWith',
        description_text: 'esso',
        amount_min: '10',
        amount_max: '1234.5',
        account_id: card.id,
      },
      'Description starts with "esso", amount 10.00 to 1,234.50',
      'Card',
    ],
    [
      { description_match: 'Equals', description_text: 'Rent', amount_max: '0.005', account_id: bank.id },
      'Description is "Rent", amount at most 0.005',
      'Bank',
    ],
    [
      {
        amount_min: '50',
        money_way: 'In',
        statement_account_id: card.id,
        account_id: 'gone',
        clean_description: 'Refund',
      },
      'Amount at least 50.00, money in, on statements of Card',
      'a deleted account, described as "Refund"',
    ],
  ];
  for (const [rule, condition, action] of cases) {
    assert.equal(conditionWords(rule, names), condition);
    assert.equal(actionWords(rule, names), action);
  }
  assert.deepEqual([undefined, 0, 1, 1234].map(matchWords), [
    '',
    'Matches no transactions',
    'Matches 1 transaction',
    'Matches 1,234 transactions',
  ]);
  assert.deepEqual([0, 1, 12].map(uncategorisedWords), ['', '1 to categorise', '12 to categorise']);
});

test('the payee is the longest run of words without digits, a piece of the description', () => {
  const cases = [
    ['SAFEWAY #1552 02/05', 'SAFEWAY'],
    ['POS 1234 TESCO STORES 3312', 'TESCO STORES'],
    ['Corner-Cafe, London', 'Corner-Cafe, London'],
    ['  *AMAZON Mktp UK*2X4 ', 'AMAZON Mktp'],
    ['CARD 4000XXXX3333 ESSO 02/05', 'CARD'],
    ['12345 678', '12345 678'],
    ['', ''],
  ];
  for (const [description, payee] of cases) {
    assert.equal(payeeText(description), payee, description);
    assert.ok(description.includes(payee), `${payee} lies within ${description}`);
  }
});

test('a rule proposed from a transaction takes the payee and the account on the other side', () => {
  const entry = (account, description = 'SAFEWAY #1552') => ({ account_id: account?.id ?? null, description });
  const cases = [
    ['a purchase seen from the bank', [entry(groceries), entry(bank)], bank.id, 'SAFEWAY', groceries.id],
    [
      'the register account unknown: the bank side found by type',
      [entry(bank), entry(groceries)],
      null,
      'SAFEWAY',
      groceries.id,
    ],
    [
      'a card payment: the other statement account',
      [entry(bank, 'CARD PAYMENT 0412'), entry(card, 'CARD PAYMENT 0412')],
      bank.id,
      'CARD PAYMENT',
      card.id,
    ],
    [
      'a category preferred to a second bank account',
      [entry(bank), entry(card), entry(groceries)],
      bank.id,
      'SAFEWAY',
      groceries.id,
    ],
    ['a one-sided entry: no other account yet', [entry(bank), entry(null)], bank.id, 'SAFEWAY', null],
    ['an uncategorised row: the user picks the account', [entry(uncategorised), entry(bank)], bank.id, 'SAFEWAY', null],
  ];
  for (const [what, entries, registerAccount, text, other] of cases) {
    const rule = ruleFromTransaction(entries, accounts, registerAccount);
    assert.deepEqual(
      rule,
      { id: NIL_ID, description_match: 'Contains', description_text: text, account_id: other },
      what,
    );
  }
  assert.deepEqual(ruleFromTransaction([entry(bank, ''), entry(groceries, '')], accounts, bank.id), {
    id: NIL_ID,
    account_id: groceries.id,
  });
});

test('a rule moves one place at a time, never past either end', () => {
  const ids = ['a', 'b', 'c'];
  assert.deepEqual(movedOrder(ids, 0, 1), ['b', 'a', 'c']);
  assert.deepEqual(movedOrder(ids, 2, -1), ['a', 'c', 'b']);
  assert.equal(movedOrder(ids, 0, -1), null);
  assert.equal(movedOrder(ids, 2, 1), null);
  assert.deepEqual(ids, ['a', 'b', 'c']);
});
