// The open books' accounts in the backend's order (by type, then name), and the account the
// user last chose, which the Accounts and Transactions views share.
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

export const accounts = writable([]);

/** The account the user last chose (a record of `accounts`), or null; cleared on every reload. */
export const curAccount = writable(null);

/** Account types in the ledger's order: value, picker caption, group heading of the list. */
export const accountTypes = Object.freeze([
  { value: 'Asset', name: 'Asset', group: 'Assets' },
  { value: 'Liability', name: 'Liability', group: 'Liabilities' },
  { value: 'Revenue', name: 'Revenue', group: 'Revenues' },
  { value: 'Expense', name: 'Expense', group: 'Expenses' },
  { value: 'Equity', name: 'Equity', group: 'Equity' },
]);

/** Stores a freshly received account list; the chosen account is forgotten. */
export function setAccounts(list) {
  curAccount.set(null);
  accounts.set(Array.isArray(list) ? list : []);
}

/** Asks the backend for the accounts again. Failures are left to the caller. */
export async function loadAccounts() {
  const list = await invoke('accounts');
  setAccounts(list);
  return list;
}
