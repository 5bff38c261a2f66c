import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  toggledMark,
  markSymbol,
  initialTicks,
  reconcileTotals,
  reconciledWarning,
  openingNotice,
  dialogDefaults,
} from '../../src/lib/reconcile.js';
import { formatAmount } from '../../src/lib/decimal.js';

const candidate = (id, effect, mark = 'Uncleared') => ({ entry: { id, mark, date: '2026-03-02' }, effect });
const candidates = [
  candidate('pay', '1250.00', 'Cleared'),
  candidate('shop', '-61.04'),
  candidate('fee', '-0.955', 'Cleared'),
];

test('a click swaps cleared and uncleared and leaves a reconciled entry alone', () => {
  for (const [mark, next, symbol] of [
    ['Uncleared', 'Cleared', ''],
    [undefined, 'Cleared', ''],
    ['Cleared', 'Uncleared', 'c'],
    ['Reconciled', null, 'R'],
  ]) {
    assert.equal(toggledMark(mark), next, String(mark));
    assert.equal(markSymbol(mark), symbol, String(mark));
  }
});

test('the dialog opens with the cleared entries ticked', () => {
  assert.deepEqual([...initialTicks(candidates)], ['pay', 'fee']);
});

test('the totals follow the ticks exactly, and only a zero difference balances', () => {
  const cases = [
    { what: 'nothing ticked', ticked: [], closing: '1288.005', cleared: '100.00', difference: '1188.005' },
    {
      what: 'all ticked',
      ticked: ['pay', 'shop', 'fee'],
      closing: '1288.005',
      cleared: '1288.005',
      difference: '0.000',
    },
    {
      what: 'typed with grouping',
      ticked: ['pay', 'shop', 'fee'],
      closing: '1,288.005',
      cleared: '1288.005',
      difference: '0.000',
    },
    { what: 'one short', ticked: ['pay', 'fee'], closing: '1288.005', cleared: '1349.045', difference: '-61.040' },
    // 0.1 + 0.2 is exactly 0.3 here, unlike in binary floating point.
    {
      what: 'no rounding',
      ticked: [],
      closing: '100.3',
      cleared: '100.00',
      difference: '0.30',
      opening: '99.7',
      extra: true,
    },
    { what: 'no closing balance yet', ticked: ['pay'], closing: '', cleared: '1350.00', difference: null },
    { what: 'not an amount', ticked: ['pay'], closing: '12,34', cleared: '1350.00', difference: null },
  ];
  for (const c of cases) {
    const list = c.extra ? [candidate('a', '0.1'), candidate('b', '0.2')] : candidates;
    const ticked = new Set(c.extra ? ['a', 'b'] : c.ticked);
    const totals = reconcileTotals(c.opening ?? '100.00', list, ticked, c.closing);
    if (c.extra) {
      assert.equal(totals.cleared, '100.0', c.what);
      assert.equal(totals.difference, '0.3', c.what);
      continue;
    }
    assert.equal(totals.cleared, c.cleared, c.what);
    assert.equal(totals.difference, c.difference, c.what);
    assert.equal(totals.balanced, c.difference !== null && /^-?0\.?0*$/.test(c.difference), c.what);
  }
});

test('the editor warns only about a transaction with a reconciled entry', () => {
  const entry = (mark, extra = {}) => ({ mark, date: '2026-03-02', ...extra });
  assert.equal(reconciledWarning({ entries: [entry('Cleared'), entry(undefined)] }, 'ISO'), null);
  assert.equal(
    reconciledWarning({ entries: [entry(undefined), entry('Reconciled', { reconciled_on: '2026-03-31' })] }, 'ISO'),
    'This entry was reconciled on 2026-03-31; changing it will unbalance that reconciliation.',
  );
});

test('a reconciliation that does not start where the last ended says what changed', () => {
  const summary = {
    opening_agrees: false,
    opening: '75.5',
    last_balance: '25.80',
    last_date: '2026-02-28',
    changed: [{ entry: { date: '2026-02-05', description: 'Bakery' }, was: '-4.20', now: '-4.50' }],
    unexplained: '-50.00',
  };
  assert.deepEqual(openingNotice(summary, 'ISO', formatAmount), {
    text: 'This reconciliation starts at 75.50, not at 25.80 where the last one (2026-02-28) ended.',
    lines: ['2026-02-05 Bakery: was -4.20, now -4.50', 'Reconciled entries deleted or moved: -50.00'],
  });
  assert.equal(openingNotice({ ...summary, opening_agrees: true }, 'ISO', formatAmount), null);
  assert.deepEqual(openingNotice({ ...summary, unexplained: '0' }, 'ISO', formatAmount).lines.length, 1);
});

test('the dialog offers the last statement only until a reconciliation has taken it in', () => {
  const statement = { statement_date: '2026-03-09', statement_balance: '434.50' };
  const cases = [
    { what: 'never reconciled', account: statement, offered: { date: '2026-03-09', closing: '434.50' } },
    { what: 'no statement yet', account: {}, offered: { date: null, closing: '' } },
    {
      what: 'reconciled before it',
      account: { ...statement, reconciled_date: '2026-02-28' },
      offered: { date: '2026-03-09', closing: '434.50' },
    },
    {
      what: 'reconciled on it',
      account: { ...statement, reconciled_date: '2026-03-09' },
      offered: { date: null, closing: '' },
    },
    {
      what: 'reconciled after it',
      account: { ...statement, reconciled_date: '2026-03-31' },
      offered: { date: null, closing: '' },
    },
  ];
  for (const c of cases) assert.deepEqual(dialogDefaults(c.account), c.offered, c.what);
});
