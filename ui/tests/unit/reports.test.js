import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  periodDates,
  shareText,
  categoryBars,
  monthTable,
  netWorthRows,
  reportCsv,
  stepRange,
} from '../../src/lib/reports.js';

test('periods are whole calendar months around today, across year ends and leap years', () => {
  const cases = [
    ['this-month', { y: 2028, m: 2 }, { start: '2028-02-01', end: '2028-02-29' }],
    ['last-month', { y: 2027, m: 1 }, { start: '2026-12-01', end: '2026-12-31' }],
    ['this-quarter', { y: 2027, m: 1 }, { start: '2027-01-01', end: '2027-03-31' }],
    ['this-quarter', { y: 2027, m: 6 }, { start: '2027-04-01', end: '2027-06-30' }],
    ['this-quarter', { y: 2027, m: 12 }, { start: '2027-10-01', end: '2027-12-31' }],
    ['this-year', { y: 2027, m: 5 }, { start: '2027-01-01', end: '2027-12-31' }],
    ['last-year', { y: 2027, m: 5 }, { start: '2026-01-01', end: '2026-12-31' }],
    ['last-12', { y: 2027, m: 3 }, { start: '2026-04-01', end: '2027-03-31' }],
    ['last-12', { y: 2027, m: 12 }, { start: '2027-01-01', end: '2027-12-31' }],
  ];
  for (const [id, today, expected] of cases) assert.deepEqual(periodDates(id, today), expected, `${id} ${today.m}`);
});

test('a custom range is taken as given, and refused when an end is missing or they cross', () => {
  const today = { y: 2027, m: 3 };
  assert.deepEqual(periodDates('custom', today, { start: '2027-1-5', end: '2027-02-10' }), {
    start: '2027-01-05',
    end: '2027-02-10',
  });
  assert.equal(periodDates('custom', today, { start: '2027-01-05', end: '' }), null);
  assert.equal(periodDates('custom', today, { start: '2027-02-11', end: '2027-02-10' }), null);
  assert.equal(periodDates('custom', today, { start: '2027-02-30', end: '2027-03-10' }), null);
});

test('shares are exact to a tenth of a percent, rounded half away from zero', () => {
  const cases = [
    ['1', '3', '33.3%'],
    ['2', '3', '66.7%'],
    ['0.0005', '1', '0.1%'], // 0.05% rounds up
    ['0.0004', '1', '0.0%'],
    ['120.00', '120', '100.0%'],
    ['-10', '100', '-10.0%'], // refunds beyond spending
    ['5', '0', ''], // no whole to share
    ['5', '-10', ''],
    // Beyond a float's exact digits.
    ['33333333333333333333.33', '100000000000000000000', '33.3%'],
  ];
  for (const [part, whole, expected] of cases) assert.equal(shareText(part, whole), expected, `${part}/${whole}`);
});

const names = new Map([
  ['food', 'Food'],
  ['rent', 'Rent'],
  ['fun', 'Fun'],
]);
const report = {
  ends: ['2027-01-31', '2027-02-28'],
  expenses: {
    lines: [
      { account_id: 'rent', amounts: ['900.00', '900.00'], total: '1800.00', average: '900.00' },
      { account_id: 'food', amounts: ['100.10', '99.95'], total: '200.05', average: '100.03' },
      { account_id: 'fun', amounts: ['-5', '0'], total: '-5', average: '-2.50' },
    ],
    totals: ['995.10', '999.95'],
    total: '1995.05',
    average: '997.53',
  },
};

test('bars keep the report order, exact totals and shares, and lengths against the largest', () => {
  const bars = categoryBars(report.expenses, names);
  assert.deepEqual(
    bars.map((b) => [b.name, b.total, b.share, b.length]),
    [
      ['Rent', '1800.00', '90.2%', 1],
      ['Food', '200.05', '10.0%', 200.05 / 1800],
      ['Fun', '-5', '-0.3%', 0],
    ],
  );
  assert.deepEqual(categoryBars({ lines: [], total: '0' }, names), []);
  assert.equal(categoryBars({ lines: [{ account_id: 'gone', total: '1' }], total: '1' }, names)[0].name, 'None');
});

test('the month table and its CSV keep every figure exact; names cannot become formulas', () => {
  const revenues = {
    lines: [{ account_id: 'pay', amounts: ['3000', '3000.50'], total: '6000.50', average: '3000.25' }],
    totals: ['3000', '3000.50'],
    total: '6000.50',
    average: '3000.25',
  };
  const withOdd = new Map([...names, ['pay', '=HYPERLINK("x")'], ['food', 'Food, "fresh"']]);
  const sections = [
    { title: 'Spending', table: monthTable(report, report.expenses, withOdd) },
    { title: 'Income', table: monthTable(report, revenues, withOdd) },
  ];
  assert.deepEqual(sections[0].table.totals, { amounts: ['995.10', '999.95'], total: '1995.05', average: '997.53' });
  const csv = reportCsv(sections, (end) => end.slice(0, 7));
  assert.equal(
    csv,
    [
      'Category,2027-01,2027-02,Total,Average',
      'Rent,900.00,900.00,1800.00,900.00',
      '"Food, ""fresh""",100.10,99.95,200.05,100.03',
      'Fun,-5,0,-5,-2.50',
      'Total spending,995.10,999.95,1995.05,997.53',
      `"'=HYPERLINK(""x"")",3000,3000.50,6000.50,3000.25`,
      'Total income,3000,3000.50,6000.50,3000.25',
      '',
    ].join('\r\n'),
  );
});

test('net worth rows keep exact texts and mark a month below zero', () => {
  const { rows, values } = netWorthRows([
    { date: '2027-01-31', assets: '100.00', liabilities: '150.50', net_worth: '-50.50' },
    { date: '2027-02-28', assets: '300', liabilities: '0', net_worth: '300' },
  ]);
  assert.deepEqual(
    rows.map((r) => [r.date, r.netWorth, r.below]),
    [
      ['2027-01-31', '-50.50', true],
      ['2027-02-28', '300', false],
    ],
  );
  assert.deepEqual(values, [-50.5, 300]);
  assert.deepEqual(netWorthRows(null), { rows: [], values: [] });
});

test('a step covers the days after the step before it through its own last day', () => {
  const ends = ['2027-01-14', '2027-02-14', '2027-03-14'];
  const cases = [
    [0, { from: '2026-12-15', to: '2027-01-14' }],
    [1, { from: '2027-01-15', to: '2027-02-14' }],
    [2, { from: '2027-02-15', to: '2027-03-14' }],
  ];
  for (const [step, expected] of cases) assert.deepEqual(stepRange(ends, '2026-12-15', step), expected, String(step));
  assert.deepEqual(stepRange(['2027-12-31', '2028-01-31'], '2027-12-01', 1), { from: '2028-01-01', to: '2028-01-31' });
});
