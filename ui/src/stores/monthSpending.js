// This month's spending beside its budget, which the account list shows under the expense
// accounts: `spendingBesideBudget` of the backend's `budget_month` for today's month, or null
// when no expense account has a budget.
import { get, writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';
import { newestAnswerWins } from '../lib/newestAnswer.js';
import { monthOf, spendingBesideBudget } from '../lib/budget.js';
import { todayLocal } from '../lib/dates.js';
import { accounts } from './accounts.js';

/** @type {import('svelte/store').Writable<{spent: string, budget: string, over: boolean} | null>} */
export const monthSpending = writable(null);

const startRequest = newestAnswerWins();

/** Asks for this month's figures again. Failures are left to the caller; the old ones stay. */
export async function loadMonthSpending() {
  const isNewest = startRequest();
  const answer = await invoke('budget_month', { month: monthOf(todayLocal()) });
  if (isNewest()) monthSpending.set(spendingBesideBudget(answer, get(accounts)));
}
