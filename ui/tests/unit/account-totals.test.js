import { test } from 'node:test';
import assert from 'node:assert/strict';
import { groupTotals, netWorth, lowPoint } from '../../src/lib/accountTotals.js';

const accounts = [
  { id: 'bank', account_type: 'Asset' },
  { id: 'wallet', account_type: 'Asset' },
  { id: 'card', account_type: 'Liability' },
  { id: 'food', account_type: 'Expense' },
  { id: 'new', account_type: 'Asset' }, // no balance known yet
];
const balances = new Map([
  ['bank', { today: '1200.50', projected: '-300.25' }],
  ['wallet', { today: '0.1', projected: '0.2' }],
  ['card', { today: '450', projected: '1000.00' }],
  ['food', { today: '99.99', projected: '199.99' }],
]);

test('group totals add exactly, keeping the larger scale', () => {
  const totals = groupTotals(accounts, balances);
  assert.deepEqual(totals.get('Asset'), { today: '1200.60', projected: '-300.05' });
  assert.deepEqual(totals.get('Liability'), { today: '450', projected: '1000.00' });
  assert.deepEqual(totals.get('Expense'), { today: '99.99', projected: '199.99' });
  assert.equal(totals.has('Revenue'), false);
});

test('net worth is assets minus liabilities; a missing side counts as zero', () => {
  const cases = [
    [groupTotals(accounts, balances), { today: '750.60', projected: '-1300.05' }],
    [new Map([['Asset', { today: '10', projected: '20' }]]), { today: '10', projected: '20' }],
    [new Map([['Liability', { today: '10', projected: '0.5' }]]), { today: '-10', projected: '-0.5' }],
    [new Map(), { today: '0', projected: '0' }],
  ];
  for (const [totals, expected] of cases) assert.deepEqual(netWorth(totals), expected);
});

test('a low point shows only for an asset account falling below zero', () => {
  const low = { date: '2027-08-01', balance: '-50.00' };
  const cases = [
    [{ account_type: 'Asset' }, { lowest: low }, low],
    [{ account_type: 'Asset' }, { lowest: { date: '2027-08-01', balance: '0.00' } }, null],
    [{ account_type: 'Asset' }, { lowest: { date: '2027-08-01', balance: '12' } }, null],
    [{ account_type: 'Liability' }, { lowest: low }, null],
    [{ account_type: 'Asset' }, undefined, null],
  ];
  for (const [account, record, expected] of cases) assert.deepEqual(lowPoint(account, record), expected);
});
