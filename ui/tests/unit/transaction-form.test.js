import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NIL_ID,
  newForm,
  editForm,
  mirror,
  canShowSimply,
  compoundSwitchEnabled,
  applyColumnRule,
  openColumns,
  totals,
  checkTransaction,
  buildTransaction,
  rowsForSchedule,
} from '../../src/lib/transactionForm.js';

const today = { y: 2023, m: 5, d: 1 };
const bank = { id: '11111111-1111-4111-8111-111111111111', name: 'Bank' };
const food = { id: '22222222-2222-4222-8222-222222222222', name: 'Food' };
const accounts = [bank, food];
const TXN = '33333333-3333-4333-8333-333333333333';

const entry = (over) => ({
  id: '44444444-4444-4444-8444-444444444444',
  transaction_id: TXN,
  date: '2023-05-01',
  description: 'Lunch',
  account_id: food.id,
  entry_type: 'Debit',
  amount: '12.50',
  balance: null,
  ...over,
});

// A simple new form with the first row's fields typed in.
function simpleForm({ description = 'Lunch', amount = '12.50', debit = food, credit = bank } = {}) {
  const form = newForm(today);
  form.rows[0] = { ...form.rows[0], description, amount, account: debit };
  form.rows[1] = { ...form.rows[1], account: credit };
  return form;
}

test('a new form has a debit and a credit row dated today, simple mode, not recorded', () => {
  const form = newForm(today);
  assert.deepEqual(
    form.rows.map((r) => [r.entry_type, r.date, r.account, r.amount]),
    [
      ['Debit', today, null, null],
      ['Credit', today, null, null],
    ],
  );
  assert.equal(form.compound, false);
  assert.equal(form.simpleAllowed, true);
  assert.equal(form.recorded, false);
});

test('mirroring copies date, description and amount to the other side as a new entry', () => {
  const form = simpleForm();
  const [, second] = mirror(form.rows);
  assert.equal(second.entry_type, 'Credit');
  assert.equal(second.description, 'Lunch');
  assert.equal(second.amount, '12.50');
  assert.equal(second.id, NIL_ID);
  assert.equal(second.account, bank, 'the chosen account stays');
});

test('opening a stored transaction picks the mode it can be shown in', () => {
  const cases = [
    ['two alike entries', [entry(), entry({ account_id: bank.id, entry_type: 'Credit', id: 'b' })], false],
    [
      'descriptions differ',
      [entry(), entry({ account_id: bank.id, entry_type: 'Credit', description: 'Dinner' })],
      true,
    ],
    ['amount texts differ', [entry(), entry({ account_id: bank.id, entry_type: 'Credit', amount: '12.5' })], true],
    ['dates differ', [entry(), entry({ account_id: bank.id, entry_type: 'Credit', date: '2023-05-02' })], true],
    ['three entries', [entry(), entry({ entry_type: 'Credit' }), entry({ entry_type: 'Credit' })], true],
  ];
  for (const [name, entries, compound] of cases) {
    const form = editForm({ id: TXN, entries, status: 'Recorded', schedule_id: null }, accounts);
    assert.equal(form.compound, compound, name);
    assert.equal(form.simpleAllowed, !compound, name);
    assert.equal(compoundSwitchEnabled(form.compound, form.simpleAllowed, form.rows), !compound, name);
  }
});

test('a stored credit lands in the credit column and unknown accounts are left empty', () => {
  const form = editForm(
    {
      id: TXN,
      entries: [entry({ entry_type: 'Credit', account_id: 'gone' }), entry({ account_id: bank.id })],
      status: 'Projected',
    },
    accounts,
  );
  assert.deepEqual([form.rows[0].drAmount, form.rows[0].crAmount, form.rows[0].account], ['', '12.50', null]);
  assert.deepEqual([form.rows[1].drAmount, form.rows[1].crAmount, form.rows[1].account], ['12.50', '', bank]);
  assert.equal(form.recorded, false);
});

test('a one-entry transaction opens simply and saves back as one entry', () => {
  const stored = { id: TXN, entries: [entry()], status: 'Recorded', schedule_id: null };
  const form = editForm(stored, accounts);
  assert.equal(form.compound, false);
  assert.equal(form.rows.length, 2);
  assert.deepEqual(
    [form.rows[1].entry_type, form.rows[1].account, form.rows[1].crAmount, form.rows[1].drAmount],
    ['Credit', null, '12.50', ''],
  );
  const rows = mirror(form.rows);
  assert.deepEqual(checkTransaction(rows, { compound: false, requireDoubleEntry: false }), []);
  const sent = buildTransaction(form, rows, { compound: false, requireDoubleEntry: false, isNew: false });
  assert.deepEqual(sent, {
    id: TXN,
    status: 'Recorded',
    entries: [{ ...entry(), date: '2023-5-1' }],
  });
  assert.equal('schedule_id' in sent, false);
  // with double entry on, the missing side is reported instead
  assert.deepEqual(checkTransaction(rows, { compound: false, requireDoubleEntry: true }), [
    ['1_account', 'Account is required'],
  ]);
});

test('the compound switch follows the current rows', () => {
  const form = simpleForm();
  let rows = mirror(form.rows);
  assert.equal(compoundSwitchEnabled(true, false, rows), true, 'alike rows may go back to simple');
  rows = [rows[0], { ...rows[1], description: 'Other' }];
  assert.equal(compoundSwitchEnabled(true, true, rows), false);
  assert.equal(compoundSwitchEnabled(false, true, rows), true);
  assert.equal(canShowSimply([rows[0]]), true);
});

test('a positive amount decides the row type and closes the other column', () => {
  const row = { entry_type: 'Credit', drAmount: '', crAmount: '' };
  const cases = [
    [{ drAmount: '10' }, 'Debit', { debit: true, credit: false }],
    [{ crAmount: '7.50' }, 'Credit', { debit: false, credit: true }],
    [{ drAmount: '' }, 'Credit', { debit: true, credit: true }],
    [{ drAmount: '0' }, 'Credit', { debit: true, credit: true }],
    [{ drAmount: 'abc' }, 'Credit', { debit: true, credit: true }],
    [{ drAmount: '5', crAmount: '9' }, 'Debit', { debit: true, credit: false }],
  ];
  for (const [change, type, columns] of cases) {
    const changed = applyColumnRule({ ...row, ...change });
    assert.equal(changed.entry_type, type, JSON.stringify(change));
    assert.deepEqual(openColumns(changed), columns, JSON.stringify(change));
  }
  // clearing the debit leaves the type as it was and both columns open
  const debit = applyColumnRule({ ...row, drAmount: '10' });
  const cleared = applyColumnRule({ ...debit, drAmount: '' });
  assert.equal(cleared.entry_type, 'Debit');
  assert.deepEqual(openColumns(cleared), { debit: true, credit: true });
});

test('totals count each row on its own side only, exactly', () => {
  const rows = [
    { entry_type: 'Debit', drAmount: '0.1', crAmount: '99' },
    { entry_type: 'Debit', drAmount: '0.2', crAmount: '' },
    { entry_type: 'Credit', drAmount: '5', crAmount: '0.30' },
    { entry_type: 'Debit', drAmount: '', crAmount: '' },
  ];
  const t = totals(rows);
  assert.deepEqual([t.debitText, t.creditText, t.balanced], ['0.3', '0.30', true]);
});

test('save checks in their order with their field keys', () => {
  const blank = newForm(today).rows;
  const compoundRow = (over) => ({ ...blank[0], description: 'x', drAmount: '', crAmount: '', account: bank, ...over });
  const cases = [
    [
      'new simple form untouched, double entry off',
      mirror(blank),
      false,
      false,
      [
        ['description', 'Description is required'],
        ['amount', 'A valid amount is required'],
      ],
    ],
    [
      'new simple form untouched, double entry on',
      mirror(blank),
      false,
      true,
      [
        ['description', 'Description is required'],
        ['amount', 'A valid amount is required'],
        ['0_account', 'Account is required'],
        ['1_account', 'Account is required'],
      ],
    ],
    [
      'amount with no accounts, double entry off',
      mirror(simpleForm({ debit: null, credit: null }).rows),
      false,
      false,
      [],
    ],
    ['typed zero passes', mirror(simpleForm({ amount: '0' }).rows), false, false, []],
    [
      'letters are no amount',
      mirror(simpleForm({ amount: 'ten' }).rows),
      false,
      false,
      [['amount', 'A valid amount is required']],
    ],
    [
      'missing date',
      mirror([{ ...simpleForm().rows[0], date: null }, simpleForm().rows[1]]),
      false,
      false,
      [['date', 'Date is required']],
    ],
    [
      'compound: two rows without description',
      [
        compoundRow({ description: '', drAmount: '1' }),
        compoundRow({ description: '', entry_type: 'Credit', crAmount: '1' }),
      ],
      true,
      false,
      [
        ['0_description', 'Description is required'],
        ['1_description', 'Description is required'],
      ],
    ],
    [
      'compound: credit row checks its credit column',
      [compoundRow({ drAmount: '1' }), compoundRow({ entry_type: 'Credit', drAmount: '1' })],
      true,
      false,
      [
        ['1_crAmount', 'A valid amount is required'],
        ['totals', 'Totals should balance'],
      ],
    ],
    [
      'compound: account always required',
      [compoundRow({ drAmount: '10', account: null }), compoundRow({ entry_type: 'Credit', crAmount: '10' })],
      true,
      false,
      [['0_account', 'Account is required']],
    ],
    [
      'compound: 10 against 7.50',
      [compoundRow({ drAmount: '10' }), compoundRow({ entry_type: 'Credit', crAmount: '7.50' })],
      true,
      false,
      [['totals', 'Totals should balance']],
    ],
    [
      'compound: 10 against 10.00',
      [compoundRow({ drAmount: '10' }), compoundRow({ entry_type: 'Credit', crAmount: '10.00' })],
      true,
      false,
      [],
    ],
  ];
  for (const [name, rows, compound, requireDoubleEntry, expected] of cases) {
    assert.deepEqual(checkTransaction(rows, { compound, requireDoubleEntry }), expected, name);
  }
});

test('a new simple transaction is sent as a debit and a credit with all-zero identifiers', () => {
  const form = simpleForm();
  form.recorded = true;
  const sent = buildTransaction(form, mirror(form.rows), { compound: false, requireDoubleEntry: false, isNew: true });
  assert.deepEqual(sent, {
    id: NIL_ID,
    status: 'Recorded',
    entries: [
      {
        id: NIL_ID,
        transaction_id: NIL_ID,
        date: '2023-5-1',
        description: 'Lunch',
        account_id: food.id,
        entry_type: 'Debit',
        amount: '12.50',
      },
      {
        id: NIL_ID,
        transaction_id: NIL_ID,
        date: '2023-5-1',
        description: 'Lunch',
        account_id: bank.id,
        entry_type: 'Credit',
        amount: '12.50',
      },
    ],
  });
  const noAccounts = simpleForm({ debit: null, credit: null });
  assert.deepEqual(
    buildTransaction(noAccounts, mirror(noAccounts.rows), { compound: false, requireDoubleEntry: false, isNew: true })
      .entries,
    [],
  );
  assert.equal(
    buildTransaction(noAccounts, mirror(noAccounts.rows), { compound: false, requireDoubleEntry: false, isNew: true })
      .status,
    'Projected',
  );
});

test('a compound transaction sends each row its own column and keeps stored fields', () => {
  const stored = {
    id: TXN,
    status: 'Recorded',
    schedule_id: 'sched',
    entries: [
      entry({ id: 'e1', description: 'Pay', account_id: bank.id, amount: '100.00' }),
      entry({ id: 'e2', description: 'Tax', entry_type: 'Credit', amount: '100.00', balance: '5' }),
    ],
  };
  const form = editForm(stored, accounts);
  assert.equal(form.compound, true);
  const rows = [
    form.rows[0],
    { ...form.rows[1], crAmount: '100' },
    { ...form.rows[0], id: NIL_ID, source: null, drAmount: '0' },
  ];
  const sent = buildTransaction(form, rows, { compound: true, requireDoubleEntry: false, isNew: false });
  assert.deepEqual(
    sent.entries.map((e) => [e.id, e.amount, e.entry_type, e.balance]),
    [
      ['e1', '100.00', 'Debit', null],
      ['e2', '100', 'Credit', '5'],
      [NIL_ID, '0', 'Debit', undefined],
    ],
  );
  assert.equal(sent.id, TXN);
  assert.equal('schedule_id' in sent, false);
});

test('rows handed to a schedule carry the simple amount in their columns', () => {
  const form = simpleForm({ description: 'Rent', amount: '950' });
  const rows = rowsForSchedule(form.rows, false);
  assert.deepEqual(
    rows.map((r) => [r.description, r.entry_type, r.drAmount, r.crAmount, r.account]),
    [
      ['Rent', 'Debit', '950', '', food],
      ['Rent', 'Credit', '', '950', bank],
    ],
  );
  const compoundRows = [
    { ...form.rows[0], drAmount: '3' },
    { ...form.rows[1], crAmount: '3' },
  ];
  assert.deepEqual(
    rowsForSchedule(compoundRows, true).map((r) => [r.drAmount, r.crAmount]),
    [
      ['3', ''],
      ['', '3'],
    ],
  );
});

test('amounts typed with grouping commas or a currency symbol are checked as amounts and sent plain', () => {
  const cases = [
    ['1,234.50', [], '1234.50'],
    ['$1,200.00', [], '1200.00'],
    ['€12', [], '12'],
    ['1,23.4', [['amount', 'A valid amount is required']], null],
    ['$$5', [['amount', 'A valid amount is required']], null],
  ];
  for (const [amount, findings, plain] of cases) {
    const form = simpleForm({ amount });
    const rows = mirror(form.rows);
    const options = { compound: false, requireDoubleEntry: true, isNew: true };
    assert.deepEqual(checkTransaction(rows, options), findings, amount);
    if (plain === null) continue;
    const sent = buildTransaction(form, rows, options);
    assert.deepEqual(
      sent.entries.map((e) => e.amount),
      [plain, plain],
      amount,
    );
  }
  // A compound form totals what was typed.
  const rows = [
    { entry_type: 'Debit', drAmount: '1,000.50', crAmount: '' },
    { entry_type: 'Credit', drAmount: '', crAmount: '$1,000.50' },
  ];
  assert.equal(totals(rows).balanced, true);
  assert.equal(totals(rows).debitText, '1000.50');
});
