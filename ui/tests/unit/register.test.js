import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  registerRows,
  rowOffsets,
  rowAt,
  visibleRange,
  firstFrom,
  ROW_BASE,
  NAME_LINE,
  ROW_HEIGHT,
  MAX_HEIGHT,
  listHeight,
  scrollTopOf,
  windowLayout,
  windowHolds,
} from '../../src/lib/register.js';

const bank = { id: 'bank', name: 'Bank' };
const food = { id: 'food', name: 'Food' };
const pay = { id: 'pay', name: 'Pay' };

const e = (account_id, entry_type, amount, date, balance = null, description = 'd') => ({
  account_id,
  entry_type,
  amount,
  date,
  balance,
  description,
});

const transactions = [
  {
    id: 't1',
    status: 'Recorded',
    entries: [e('food', 'Debit', '20', '2023-01-05'), e('bank', 'Credit', '20', '2023-01-05', '80')],
  },
  {
    id: 't2',
    status: 'Projected',
    entries: [
      e('bank', 'Debit', '1234.5', '2023-05-01', '1314.50'),
      e('pay', 'Credit', '1000', '2023-05-01'),
      e('gone', 'Credit', '234.5', '2023-05-01'),
    ],
  },
  { id: 't3', status: 'Recorded', entries: [e('food', 'Debit', '1', '2023-06-01')] },
  {
    id: 't4',
    status: 'Recorded',
    entries: [e('bank', 'Debit', '5', '2023-07-01', '1319.50'), e('bank', 'Credit', '1', '2023-07-01', '1318.50')],
  },
];

test('rows show the first entry on the account with the other accounts named under it', () => {
  const rows = registerRows(transactions, 'bank', [bank, food, pay], 'Regular');
  assert.deepEqual(
    rows.map((r) => [r.transaction.id, r.date, r.debit, r.credit, r.balance, r.others, r.projected]),
    [
      ['t1', '05/01/2023', '', '20.00', '80.00', ['Food'], false],
      ['t2', '01/05/2023', '1,234.50', '', '1,314.50', ['Pay', 'None'], true],
      ['t4', '01/07/2023', '5.00', '', '1,319.50', [], false],
    ],
  );
});

test('row dates follow the display setting; texts that are no date show as they came', () => {
  const dated = (date) => ({ id: date, status: 'Recorded', entries: [e('bank', 'Debit', '1', date)] });
  const list = [dated('2023-5-1'), dated('2023-12-31'), dated('null')];
  const cases = [
    ['ISO', undefined, ['2023-5-1', '2023-12-31', 'null']],
    ['Regular', undefined, ['01/05/2023', '31/12/2023', 'null']],
    ['US', undefined, ['05/01/2023', '12/31/2023', 'null']],
    ['Locale', 'en-AU', ['01/05/2023', '31/12/2023', 'null']],
    [undefined, 'en-US', ['05/01/2023', '12/31/2023', 'null']],
  ];
  for (const [format, locale, shown] of cases) {
    const rows = registerRows(list, 'bank', [bank], format, locale);
    assert.deepEqual(
      rows.map((r) => r.date),
      shown,
      String(format),
    );
    assert.deepEqual(
      rows.map((r) => r.day),
      [{ y: 2023, m: 5, d: 1 }, { y: 2023, m: 12, d: 31 }, null],
    );
  }
});

test('row offsets follow the number of account lines', () => {
  const rows = registerRows(transactions, 'bank', [bank, food, pay], 'ISO');
  const offsets = rowOffsets(rows);
  const h = (n) => ROW_BASE + NAME_LINE * n;
  assert.deepEqual([...offsets], [0, h(1), h(1) + h(2), h(1) + h(2) + h(0)]);
  assert.equal(rowAt(offsets, 0), 0);
  assert.equal(rowAt(offsets, h(1) - 1), 0);
  assert.equal(rowAt(offsets, h(1)), 1);
  assert.equal(rowAt(offsets, 1e9), 2);
});

test('only the rows in view are drawn, with a margin', () => {
  const rows = Array.from({ length: 20000 }, () => ({ others: [] }));
  const offsets = rowOffsets(rows);
  assert.deepEqual(visibleRange(offsets, 0, 340, 5), [0, 16]);
  assert.deepEqual(visibleRange(offsets, ROW_BASE * 1000, 340, 5), [995, 1016]);
  assert.deepEqual(visibleRange(offsets, offsets[20000], 340, 5), [19994, 20000]);
  assert.deepEqual(visibleRange(rowOffsets([]), 0, 340), [0, 0]);
});

test('scroll-to-today finds the first row dated today or later', () => {
  const rows = [{ day: { y: 2023, m: 1, d: 1 } }, { day: { y: 2023, m: 5, d: 1 } }, { day: { y: 2023, m: 6, d: 1 } }];
  const cases = [
    [{ y: 2022, m: 12, d: 31 }, 0],
    [{ y: 2023, m: 5, d: 1 }, 1],
    [{ y: 2023, m: 5, d: 2 }, 2],
    [{ y: 2024, m: 1, d: 1 }, -1],
  ];
  for (const [today, index] of cases) assert.equal(firstFrom(rows, today), index, JSON.stringify(today));
});

test('a window of fixed-height rows: placed rows, spaces that add up, any row reachable', () => {
  const view = 440; // ten rows
  const cases = [
    // [rows, scrollTop, first, end]
    [0, 0, 0, 0],
    [5, 0, 0, 5],
    [1000, 0, 0, 20],
    [1000, 500 * ROW_HEIGHT, 490, 520],
    [1000, 990 * ROW_HEIGHT, 980, 1000],
    [1000, 10 ** 9, 980, 1000], // beyond the end: the last screen
  ];
  for (const [rows, scrollTop, first, end] of cases) {
    const layout = windowLayout(rows, scrollTop, view);
    assert.deepEqual([layout.first, layout.end], [first, end], `${rows} rows at ${scrollTop}`);
    if (rows > 0) {
      assert.equal(layout.top + (layout.end - layout.first) * ROW_HEIGHT + layout.bottom, listHeight(rows));
    }
  }
  assert.equal(scrollTopOf(1000, 500, view), 500 * ROW_HEIGHT);
});

test('a register taller than a browser can lay out is scrolled to scale, to its last row', () => {
  const rows = 1_000_000;
  const view = 440;
  assert.equal(listHeight(rows), MAX_HEIGHT);
  const bottom = MAX_HEIGHT - view;
  const last = windowLayout(rows, bottom, view);
  assert.equal(last.end, rows);
  assert.equal(last.top + (last.end - last.first) * ROW_HEIGHT + last.bottom, MAX_HEIGHT);
  // The last row ends at the bottom of the view.
  assert.equal(last.top + (rows - last.first) * ROW_HEIGHT, bottom + view);
  // A row's own scroll position puts it at the top.
  const middle = windowLayout(rows, scrollTopOf(rows, 600_000, view), view);
  assert.ok(middle.first <= 600_000 && 600_000 < middle.end);
  assert.equal(scrollTopOf(rows, rows, view), bottom);
});

test('a fetched window holds the rows drawn only when it covers them all', () => {
  assert.equal(windowHolds(100, 80, 100, 180), true);
  assert.equal(windowHolds(100, 80, 99, 150), false);
  assert.equal(windowHolds(100, 80, 150, 181), false);
  assert.equal(windowHolds(0, 0, 0, 0), true);
});
