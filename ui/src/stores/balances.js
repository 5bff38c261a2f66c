// Every account's balance today and projected, with its low and high points ahead, by account
// id: the backend's `balances` answer for the computer's own today.
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';
import { isoText, todayLocal } from '../lib/dates.js';
import { newestAnswerWins } from '../lib/newestAnswer.js';

/** @type {import('svelte/store').Writable<Map<string, any>>} */
export const balances = writable(new Map());

// Only the newest request's answer is kept, so numbers from before a change never replace
// later ones.
const startRequest = newestAnswerWins();

/** Asks for the balances again. Failures are left to the caller; the old numbers stay. */
export async function loadBalances() {
  const isNewest = startRequest();
  const answer = await invoke('balances', { date: { date: isoText(todayLocal()) } });
  if (!isNewest()) return;
  balances.set(new Map((Array.isArray(answer) ? answer : []).map((record) => [record.account_id, record])));
}
