// Books just loaded: their accounts, the screen they start on, and a line about how they came.
import { get, writable } from 'svelte/store';
import { accounts, setAccounts } from './accounts.js';
import { views, modes, setPage } from './page.js';

/**
 * Stores the account list of books just loaded and shows their accounts: the list,
 * or the account form while they have none. The page is set from the new list rather than left
 * as it was, because the Accounts view turns an empty list into the form by itself, and the books
 * open before may have been empty (for instance while the file dialog was open).
 */
export function showBooks(list) {
  setAccounts(list);
  setPage(views.ACCOUNTS, get(accounts).length === 0 ? modes.NEW : modes.LIST);
}

/** A line over the accounts screen about books just loaded or started ('' for none). */
export const booksNotice = writable('');
