// The Budget screen's shaping of `budget_month`: the month asked for and its neighbours, each
// line's bar (spent, then still scheduled, against the budget), and the budget to send when the
// figure on screen is changed; and the month's budget total beside spending that the account
// list and the Forecast screen show. Figures stay exact texts; only the bars' lengths are floats.
import { add, compare, parseDecimal, plainAmount, toPlain, ZERO } from './decimal.js';
import { DEFAULT_STYLE, plainTyped } from './numberFormat.js';

const pad2 = (n) => String(n).padStart(2, '0');

/** "2027-03" for a day's month. */
export function monthOf(date) {
  return `${String(date.y).padStart(4, '0')}-${pad2(date.m)}`;
}

/** The month `delta` months from a "YYYY-MM" text. */
export function shiftMonth(month, delta) {
  const [y, m] = month.split('-').map(Number);
  const n = y * 12 + (m - 1) + delta;
  return `${String(Math.floor(n / 12)).padStart(4, '0')}-${pad2((n % 12) + 1)}`;
}

const amount = (text) => parseDecimal(text ?? '') ?? ZERO;
const clamp = (x) => (Number.isFinite(x) ? Math.min(1, Math.max(0, x)) : 0);

/**
 * How much of a line's bar is spent and how much still scheduled, each from 0 to 1 of the bar;
 * the bar stands for the budget, or for what went out when that is more.
 * @param {{ budget: string, spent: string, scheduled: string }} line
 */
export function barParts(line) {
  const spent = Math.max(0, Number(line.spent));
  const scheduled = Math.max(0, Number(line.scheduled));
  const whole = Math.max(Number(line.budget), spent + scheduled);
  if (!(whole > 0)) return { spent: 0, scheduled: 0 };
  return { spent: clamp(spent / whole), scheduled: clamp(scheduled / whole) };
}

/**
 * The month's lines and unbudgeted accounts with their names, in the answer's order.
 * @param {{ lines: any[], unbudgeted: any[] }} answer
 * @param {Map<string, string>} names
 */
export function budgetLines(answer, names) {
  const lines = (answer?.lines ?? []).map((line) => ({
    ...line,
    name: names.get(line.account_id) ?? 'None',
    bar: barParts(line),
  }));
  const unbudgeted = (answer?.unbudgeted ?? []).map((line) => ({
    ...line,
    name: names.get(line.account_id) ?? 'None',
  }));
  return { lines, unbudgeted };
}

/**
 * The amount as typed, read as the plain text a budget holds, or null when it is not an
 * amount of zero or more. It is typed in the books' number style.
 * @param {string} typed
 * @param {import('./numberFormat.js').NumberStyle} [style]
 */
export function budgetAmount(typed, style = DEFAULT_STYLE) {
  const plain = plainTyped(typed, style);
  if (plain === null) return null;
  return compare(amount(plain), ZERO) < 0 ? null : plain;
}

/**
 * The budget `set_budget` is sent when the figure shown for `month` becomes `plain`: that
 * month's own amount when it has one, otherwise the monthly amount; other months' amounts
 * stay as they are.
 * @param {{ account_id: string, amount: string, overrides?: Record<string, string> }[]} budgets
 * @param {string} accountId
 * @param {string} month
 * @param {string} plain
 */
export function changedBudget(budgets, accountId, month, plain) {
  const budget = (budgets ?? []).find((b) => b.account_id === accountId);
  if (!budget) return { account_id: accountId, amount: plain, overrides: {} };
  const overrides = budget.overrides ?? {};
  if (month in overrides) return { ...budget, overrides: { ...overrides, [month]: plain } };
  return { ...budget, overrides, amount: plain };
}

const expenseIds = (accounts) => new Set((accounts ?? []).filter((a) => a.account_type === 'Expense').map((a) => a.id));

/**
 * The month's budget total over the expense accounts' budgets (each month's own amount when it
 * has one, else the monthly amount), as an exact text; null when no expense account has one.
 * Revenue budgets are income, not a limit on spending, and stay out.
 * @param {{ account_id: string, amount: string, overrides?: Record<string, string> }[]} budgets
 * @param {{ id: string, account_type: string }[]} accounts
 * @param {string} month "YYYY-MM"
 */
export function monthBudgetTotal(budgets, accounts, month) {
  const expenses = expenseIds(accounts);
  let total = null;
  for (const budget of budgets ?? []) {
    if (!expenses.has(budget.account_id)) continue;
    const own = budget.overrides?.[month];
    total = add(total ?? ZERO, amount(own ?? budget.amount));
  }
  return total === null ? null : toPlain(total);
}

/**
 * What `budget_month` says of spending: the recorded spending of every expense account, with
 * a budget or without, beside the expense budgets' total; null before the answer is in or when
 * no expense account has a budget.
 * @param {{ lines: any[], unbudgeted: any[] } | null} answer
 * @param {{ id: string, account_type: string }[]} accounts
 */
export function spendingBesideBudget(answer, accounts) {
  if (!answer) return null;
  const expenses = expenseIds(accounts);
  const lines = (answer.lines ?? []).filter((line) => expenses.has(line.account_id));
  if (lines.length === 0) return null;
  let spent = ZERO;
  let budget = ZERO;
  for (const line of lines) {
    spent = add(spent, amount(line.spent));
    budget = add(budget, amount(line.budget));
  }
  for (const line of answer.unbudgeted ?? []) if (expenses.has(line.account_id)) spent = add(spent, amount(line.spent));
  return { spent: toPlain(spent), budget: toPlain(budget), over: compare(spent, budget) > 0 };
}
