import { test } from 'node:test';
import assert from 'node:assert/strict';
import { get } from 'svelte/store';
import {
  createStatementImport,
  choiceOf,
  initialChoices,
  linesInOrder,
  importNotice,
} from '../../src/lib/statementImport.js';
import { fakeBackend } from './fake-backend.js';

const MAPPING = Object.freeze({
  separator: ';',
  encoding: 'UTF-8',
  header_row: 1,
  date_column: 0,
  date_order: 'DayMonthYear',
  description_columns: [1],
  amount_column: 2,
  decimal_mark: 'Comma',
  positive_is_money_out: false,
});

function row(line, description, { amount = '-3.40', other = 'food', rule = null, duplicate = null } = {}) {
  return {
    line,
    date: '2024-03-01',
    description,
    payee: description.toLowerCase(),
    amount,
    other_account_id: other,
    source: rule ? 'Rule' : 'Guess',
    rule_id: rule,
    booked_description: description,
    duplicate,
  };
}

const likely = { transaction_id: 't-hand', kind: 'Likely', date: '2024-03-01', description: 'Cafe', amount: '3.40' };
const fitid = { ...likely, transaction_id: 't-bank', kind: 'Fitid' };

function preview({
  rows = [row(2, 'Bakery')],
  questions = [],
  mapping = MAPPING,
  fingerprint = 'f1',
  unread = [],
} = {}) {
  return {
    format: 'CSV',
    fingerprint,
    mapping,
    mapping_source: questions.length ? 'Proposed' : 'Saved',
    questions,
    rows,
    unread,
  };
}

function importWith() {
  const backend = fakeBackend();
  const flow = createStatementImport({ invoke: backend.invoke, path: '/s.csv', accountId: 'bank' });
  return { backend, flow, shown: () => get(flow.state) };
}

test('the rows start ticked but the duplicates; the choice lists the ticked rows and only what changed', () => {
  const p = preview({
    rows: [row(2, 'Bakery'), row(3, 'Cafe', { duplicate: likely }), row(4, 'Shop', { duplicate: fitid })],
  });
  const choices = initialChoices(p);
  assert.deepEqual(
    choices.map((c) => c.ticked),
    [true, false, false],
  );
  assert.deepEqual(choiceOf(p, choices), { fingerprint: 'f1', rows: [{ row: 0 }] });

  const cases = [
    { name: 'account changed', change: [0, { accountId: 'rent' }], want: [{ row: 0, account_id: 'rent' }] },
    { name: 'account set back', change: [0, { accountId: 'food' }], want: [{ row: 0 }] },
    { name: 'description changed', change: [0, { description: 'Bread' }], want: [{ row: 0, description: 'Bread' }] },
    { name: 'duplicate ticked', change: [1, { ticked: true }], want: [{ row: 0 }, { row: 1 }] },
    {
      name: 'duplicate matched, its other changes dropped',
      change: [1, { ticked: true, match: true, accountId: 'rent' }],
      want: [{ row: 0 }, { row: 1, match: 't-hand' }],
    },
    // A row the books keep by its FITID is certainly imported already: never matched again.
    { name: 'exact duplicate', change: [2, { ticked: true, match: true }], want: [{ row: 0 }, { row: 2 }] },
    { name: 'unticked', change: [0, { ticked: false, accountId: 'rent' }], want: [] },
  ];
  for (const { name, change, want } of cases) {
    const changed = choices.slice();
    changed[change[0]] = { ...changed[change[0]], ...change[1] };
    assert.deepEqual(choiceOf(p, changed).rows, want, name);
  }
});

test('unread lines sit among the rows at their line in the file', () => {
  const p = preview({
    rows: [row(3, 'A'), row(6, 'B')],
    unread: [
      { line: 9, text: 'Total;;1,00', reason: 'No date' },
      { line: 4, text: 'Pending;x', reason: 'No date' },
    ],
  });
  assert.deepEqual(
    linesInOrder(p).map((l) => (l.unread ? `unread ${l.line}` : `row ${l.index}`)),
    ['row 0', 'unread 4', 'row 1', 'unread 9'],
  );
});

test('the notice says what was imported, skipped and matched', () => {
  const cases = [
    [{ imported: 1, matched: 0 }, 0, 'Imported 1 transaction, 0 duplicates skipped'],
    [{ imported: 3, matched: 0 }, 1, 'Imported 3 transactions, 1 duplicate skipped'],
    [{ imported: 0, matched: 2 }, 2, 'Imported 0 transactions, 2 duplicates skipped, 2 matched to ones in the books'],
  ];
  for (const [answer, skipped, want] of cases) assert.equal(importNotice(answer, skipped), want);
});

test('a late answer for an older mapping never replaces the newer one', async () => {
  const { backend, flow, shown } = importWith();
  flow.open();
  backend.calls[0].resolve(preview());
  await backend.settled();
  flow.changeMapping({ ...MAPPING, date_order: 'MonthDayYear', balance_column: null });
  flow.changeMapping({ ...MAPPING, date_order: 'YearMonthDay' });
  assert.deepEqual(backend.calls[1].args.mapping.date_order, 'MonthDayYear');
  assert.ok(!('balance_column' in backend.calls[1].args.mapping), 'null columns are left out');
  backend.calls[2].resolve(preview({ fingerprint: 'new', mapping: { ...MAPPING, date_order: 'YearMonthDay' } }));
  await backend.settled();
  backend.calls[1].resolve(preview({ fingerprint: 'old', mapping: { ...MAPPING, date_order: 'MonthDayYear' } }));
  await backend.settled();
  assert.equal(shown().preview.fingerprint, 'new');
  assert.equal(shown().mapping.date_order, 'YearMonthDay');
  assert.equal(shown().loading, false);

  // The import repeats the arguments of the preview shown, whose fingerprint it sends.
  const done = flow.importChosen();
  assert.deepEqual(backend.calls[3].args, {
    path: '/s.csv',
    account_id: 'bank',
    mapping: { ...MAPPING, date_order: 'YearMonthDay' },
    choice: { fingerprint: 'new', rows: [{ row: 0 }] },
  });
  backend.calls[3].resolve({ imported: 1, matched: 0, uncategorised: 0 });
  assert.deepEqual(await done, { answer: { imported: 1, matched: 0, uncategorised: 0 }, skipped: 0 });
});

test('Import waits until every question asked is answered, even those a given mapping no longer asks', async () => {
  const { backend, flow, shown } = importWith();
  const questions = [
    { subject: 'date_order', text: '?', choices: ['DayMonthYear', 'MonthDayYear'] },
    { subject: 'decimal_mark', text: '?', choices: ['Comma', 'Point'] },
  ];
  flow.open();
  backend.calls[0].resolve(preview({ questions }));
  await backend.settled();
  assert.equal(flow.ready(), false);

  // The first answer reads the rows with it; the preview of a given mapping asks nothing.
  flow.answer('date_order', 'MonthDayYear');
  assert.equal(backend.calls[1].args.mapping.date_order, 'MonthDayYear');
  backend.calls[1].resolve(preview({ mapping: backend.calls[1].args.mapping }));
  await backend.settled();
  assert.equal(flow.ready(), false, 'the decimal mark is still open');

  // Changing the member in the mapping form answers its question too.
  flow.changeMapping({ ...shown().mapping, decimal_mark: 'Point' });
  assert.equal(flow.ready(), false, 'not while the rows are read again');
  backend.calls[2].resolve(preview({ mapping: backend.calls[2].args.mapping }));
  await backend.settled();
  assert.equal(flow.ready(), true);
});

test('a file read without a mapping (QIF) is told its date order on its own', async () => {
  const { backend, flow } = importWith();
  flow.open();
  const qif = {
    ...preview({ questions: [{ subject: 'date_order', text: '?', choices: ['DayMonthYear', 'MonthDayYear'] }] }),
    format: 'QIF',
    mapping: null,
  };
  backend.calls[0].resolve(qif);
  await backend.settled();
  flow.answer('date_order', 'MonthDayYear');
  assert.deepEqual(backend.calls[1].args, { path: '/s.csv', account_id: 'bank', date_order: 'MonthDayYear' });
  backend.calls[1].resolve({ ...qif, questions: [], fingerprint: 'q2' });
  await backend.settled();
  assert.equal(flow.ready(), true);
  flow.importChosen();
  assert.equal(backend.calls[2].args.date_order, 'MonthDayYear');
});

test('another encoding is sent with the mapping given, and a failed preview blocks the import', async () => {
  const { backend, flow, shown } = importWith();
  flow.open();
  backend.calls[0].resolve(preview());
  await backend.settled();
  flow.changeMapping({ ...MAPPING, description_columns: [1, 2] });
  backend.calls[1].resolve(preview());
  await backend.settled();
  flow.changeEncoding('windows-1250');
  assert.equal(backend.calls[2].args.encoding, 'windows-1250');
  assert.equal(backend.calls[2].args.mapping.encoding, 'windows-1250');
  backend.calls[2].reject('Unable to read the statement');
  await backend.settled();
  assert.equal(shown().error, 'Unable to read the statement');
  assert.equal(flow.ready(), false);
});

test('after a rule is added the rows it decides drop their own account; other choices stay', async () => {
  const { backend, flow, shown } = importWith();
  flow.open();
  backend.calls[0].resolve(
    preview({ rows: [row(2, 'Bakery'), row(3, 'Bakery'), row(4, 'Cafe', { duplicate: likely })] }),
  );
  await backend.settled();
  flow.chooseAccount(0, 'rent');
  flow.chooseAccount(2, 'rent');
  flow.match(2, true);
  flow.tick(1, false);
  flow.ruleAdded('r1');
  backend.calls[1].resolve(
    preview({
      rows: [
        row(2, 'Bakery', { rule: 'r1', other: 'bread' }),
        row(3, 'Bakery', { rule: 'r1', other: 'bread' }),
        row(4, 'Cafe', { duplicate: likely }),
      ],
    }),
  );
  await backend.settled();
  assert.deepEqual(shown().choices, [
    { ticked: true, accountId: null, description: null, match: false },
    { ticked: false, accountId: null, description: null, match: false },
    { ticked: true, accountId: 'rent', description: null, match: true },
  ]);
  // Unticking a matched duplicate leaves it out altogether.
  flow.tick(2, false);
  assert.deepEqual(shown().choices[2], { ticked: false, accountId: 'rent', description: null, match: false });
});
