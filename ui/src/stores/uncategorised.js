// The transactions still booked to the books' "Uncategorised" account, which the account list
// shows so the user can work through them: the backend's `uncategorised` answer
// ({account_id, count}), or null when the books have no such account.
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';
import { newestAnswerWins } from '../lib/newestAnswer.js';

/** @type {import('svelte/store').Writable<{account_id: string, count: number} | null>} */
export const uncategorised = writable(null);

const startRequest = newestAnswerWins();

/** Asks for the count again. Failures are left to the caller; the old count stays. */
export async function loadUncategorised() {
  const isNewest = startRequest();
  const answer = await invoke('uncategorised');
  if (isNewest()) uncategorised.set(answer ?? null);
}
