// The money on the account list: each type group's total today and projected, net worth
// (assets minus liabilities), and the low point an asset account falls to, all summed exactly
// from the balance texts of the backend's `balances` answer.
import { add, compare, parseDecimal, toPlain, ZERO } from './decimal.js';

const amount = (text) => parseDecimal(text ?? '') ?? ZERO;
const negate = (d) => ({ units: -d.units, scale: d.scale });

/**
 * Totals of the accounts of each type, as plain decimal texts.
 * @param {{ id: string, account_type: string }[]} accounts
 * @param {Map<string, { today: string, projected: string }>} balances by account id
 * @returns {Map<string, { today: string, projected: string }>} by account type
 */
export function groupTotals(accounts, balances) {
  const sums = new Map();
  for (const account of accounts) {
    const record = balances.get(account.id);
    if (!record) continue;
    const sum = sums.get(account.account_type) ?? { today: ZERO, projected: ZERO };
    sums.set(account.account_type, {
      today: add(sum.today, amount(record.today)),
      projected: add(sum.projected, amount(record.projected)),
    });
  }
  return new Map(
    [...sums].map(([type, sum]) => [type, { today: toPlain(sum.today), projected: toPlain(sum.projected) }]),
  );
}

/**
 * Assets minus liabilities, today and projected, from the group totals.
 * @param {Map<string, { today: string, projected: string }>} totals
 */
export function netWorth(totals) {
  const assets = totals.get('Asset');
  const liabilities = totals.get('Liability');
  const worth = (field) => toPlain(add(amount(assets?.[field]), negate(amount(liabilities?.[field]))));
  return { today: worth('today'), projected: worth('projected') };
}

/**
 * The point an asset account's balance falls below zero to from today on, or null.
 * @param {{ account_type: string }} account
 * @param {{ lowest?: { date: string, balance: string } } | undefined} record
 */
export function lowPoint(account, record) {
  if (account.account_type !== 'Asset' || !record?.lowest) return null;
  return compare(amount(record.lowest.balance), ZERO) < 0 ? record.lowest : null;
}
