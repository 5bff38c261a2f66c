import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  mappingToSend,
  moneyLayoutOf,
  withMoneyLayout,
  answerQuestion,
  questionValue,
  describeMapping,
  columnRoles,
} from '../../src/lib/statementMapping.js';

// A bank's layout: Datum;Text;Verwendungszweck;Betrag;Saldo
const MAPPING = Object.freeze({
  separator: ';',
  encoding: 'windows-1252',
  header_row: 2,
  date_column: 0,
  date_order: 'DayMonthYear',
  description_columns: [1, 2],
  amount_column: 3,
  balance_column: 4,
  decimal_mark: 'Comma',
  positive_is_money_out: false,
});
const HEADINGS = ['Datum', 'Text', 'Verwendungszweck', 'Betrag', 'Saldo'];

test('a mapping is sent without the columns it does not use, as the backend refuses null', () => {
  const sent = mappingToSend({ ...MAPPING, money_out_column: null, direction_column: undefined });
  assert.deepEqual(Object.keys(sent).sort(), Object.keys(MAPPING).sort());
  assert.equal(sent.amount_column, 3);
});

test('changing how the money is given keeps the columns that fit and takes free ones', () => {
  const cases = [
    { layout: 'amount', from: MAPPING, want: { amount_column: 3 } },
    { layout: 'out_in', from: MAPPING, want: { money_out_column: 3, money_in_column: 4 } },
    { layout: 'direction', from: MAPPING, want: { amount_column: 3, direction_column: 4 } },
    {
      layout: 'amount',
      from: { ...MAPPING, amount_column: undefined, money_out_column: 4, money_in_column: 3 },
      want: { amount_column: 4 },
    },
  ];
  for (const { layout, from, want } of cases) {
    const next = withMoneyLayout(from, layout, HEADINGS.length);
    const money = Object.fromEntries(
      ['amount_column', 'money_out_column', 'money_in_column', 'direction_column']
        .filter((key) => next[key] !== undefined)
        .map((key) => [key, next[key]]),
    );
    assert.deepEqual(money, want, `${layout} from ${JSON.stringify(from)}`);
    assert.equal(moneyLayoutOf(next), layout);
  }
});

test('an answer sets the member its question decides, and reads back as the same choice', () => {
  const inOut = { ...MAPPING, amount_column: undefined, money_out_column: 3, money_in_column: 4 };
  const cases = [
    ['date_order', 'MonthDayYear', MAPPING, { date_order: 'MonthDayYear' }],
    ['decimal_mark', 'Point', MAPPING, { decimal_mark: 'Point' }],
    ['positive_is_money_out', 'true', MAPPING, { positive_is_money_out: true }],
    ['positive_is_money_out', 'false', { ...MAPPING, positive_is_money_out: true }, { positive_is_money_out: false }],
    ['money_columns', 'in_then_out', inOut, { money_out_column: 4, money_in_column: 3 }],
    ['money_columns', 'out_then_in', { ...inOut, money_out_column: 4, money_in_column: 3 }, { money_out_column: 3 }],
  ];
  for (const [subject, choice, from, want] of cases) {
    const next = answerQuestion(from, subject, choice);
    for (const [key, value] of Object.entries(want)) assert.equal(next[key], value, `${subject} ${choice}: ${key}`);
    assert.equal(questionValue(next, subject), choice, `${subject} ${choice} read back`);
  }
});

test('the folded mapping names each column by its heading, or by its place without a header', () => {
  assert.equal(
    describeMapping(MAPPING, HEADINGS),
    'date “Datum”, description “Text” + “Verwendungszweck”, amount “Betrag”, day first, decimal comma, windows-1252',
  );
  const card = {
    ...MAPPING,
    description_columns: [1],
    amount_column: undefined,
    money_out_column: 2,
    positive_is_money_out: true,
  };
  assert.equal(
    describeMapping(card, []),
    'date “Column 1”, description “Column 2”, money out “Column 3”, day first, decimal comma, positive is money out, windows-1252',
  );
});

test('each column is captioned with every role it has', () => {
  assert.deepEqual(columnRoles({ ...MAPPING, reference_column: 1 }, 6), [
    'date',
    'description, reference',
    'description',
    'amount',
    'balance',
    '',
  ]);
});
