// The Forecast screen's arithmetic: the range a choice covers, the month-by-month table of
// money in and out summed exactly from `balance_series` flows, net worth at each step end,
// and the low points ahead from `balances`.
import { add, compare, parseDecimal, toPlain, ZERO } from './decimal.js';

export const RANGES = Object.freeze([
  { id: '3', label: 'Next 3 months', back: 0, ahead: 3 },
  { id: '6', label: 'Next 6 months', back: 0, ahead: 6 },
  { id: '12', label: 'Next 12 months', back: 0, ahead: 12 },
  { id: '24', label: 'Next 24 months', back: 0, ahead: 24 },
  { id: 'both', label: 'Past and next 12 months', back: 12, ahead: 12 },
]);

const pad2 = (n) => String(n).padStart(2, '0');
const monthStart = (y, m) => {
  const month = y * 12 + (m - 1);
  return { y: Math.floor(month / 12), m: (month % 12) + 1 };
};

/**
 * Whole calendar months: from the 1st of the month `back` months before today's through the
 * last day of the month `ahead` months after it.
 * @param {{ back: number, ahead: number }} range
 * @param {{ y: number, m: number }} today
 */
export function rangeDates(range, today) {
  const first = monthStart(today.y, today.m - range.back);
  const after = monthStart(today.y, today.m + range.ahead + 1);
  const last = new Date(Date.UTC(after.y, after.m - 1, 0));
  return {
    start: `${first.y}-${pad2(first.m)}-01`,
    end: `${last.getUTCFullYear()}-${pad2(last.getUTCMonth() + 1)}-${pad2(last.getUTCDate())}`,
  };
}

const amount = (text) => parseDecimal(text ?? '') ?? ZERO;
const negate = (d) => ({ units: -d.units, scale: d.scale });
const minus = (a, b) => add(a, negate(b));

/**
 * One row per step: money in (revenue earned less refunds), money out (expenses less refunds),
 * their difference, and net worth (assets minus liabilities) at the step's end; exact texts.
 * @param {{ ends: string[], balances: { account_id: string, balances: string[] }[],
 *           flows: { account_id: string, in: string[], out: string[] }[] }} series
 * @param {{ id: string, account_type: string }[]} accounts
 */
export function monthRows(series, accounts) {
  const typeOf = new Map(accounts.map((a) => [a.id, a.account_type]));
  return (series?.ends ?? []).map((end, step) => {
    let moneyIn = ZERO;
    let moneyOut = ZERO;
    for (const flow of series.flows) {
      const net = minus(amount(flow.in[step]), amount(flow.out[step]));
      if (typeOf.get(flow.account_id) === 'Revenue') moneyIn = add(moneyIn, net);
      else if (typeOf.get(flow.account_id) === 'Expense') moneyOut = add(moneyOut, net);
    }
    let worth = ZERO;
    for (const record of series.balances) {
      const type = typeOf.get(record.account_id);
      const balance = amount(record.balances[step]);
      if (type === 'Asset') worth = add(worth, balance);
      else if (type === 'Liability') worth = minus(worth, balance);
    }
    return {
      end,
      moneyIn: toPlain(moneyIn),
      moneyOut: toPlain(moneyOut),
      net: toPlain(minus(moneyIn, moneyOut)),
      netWorth: toPlain(worth),
    };
  });
}

/**
 * The lines of the chart: each asset account, each liability account as what it takes away
 * (its balance negated), and net worth, as floats for plotting.
 * @param {{ ends: string[], balances: { account_id: string, balances: string[] }[] }} series
 * @param {{ id: string, name: string, account_type: string }[]} accounts
 */
export function chartLines(series, accounts) {
  const byId = new Map((series?.balances ?? []).map((record) => [record.account_id, record.balances]));
  const steps = series?.ends?.length ?? 0;
  const lines = [];
  const worth = new Array(steps).fill(0);
  for (const account of accounts) {
    const sign = account.account_type === 'Asset' ? 1 : account.account_type === 'Liability' ? -1 : 0;
    const balances = byId.get(account.id);
    if (sign === 0 || !balances) continue;
    const values = balances.map((text) => sign * Number(text));
    values.forEach((v, i) => (worth[i] += v));
    lines.push({ label: sign > 0 ? account.name : `${account.name} (owed)`, values });
  }
  return { lines, worth };
}

/**
 * Each asset account's lowest balance from today on, in the account list's order.
 * @param {Map<string, { lowest?: { date: string, balance: string } }>} balances by account id
 * @param {{ id: string, name: string, account_type: string }[]} accounts
 */
export function lowPoints(balances, accounts) {
  const rows = [];
  for (const account of accounts) {
    const lowest = balances.get(account.id)?.lowest;
    if (account.account_type !== 'Asset' || !lowest) continue;
    rows.push({
      account: account.name,
      date: lowest.date,
      balance: lowest.balance,
      below: compare(amount(lowest.balance), ZERO) < 0,
    });
  }
  return rows;
}
