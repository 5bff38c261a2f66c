// Books just loaded: their accounts and the screen they start on.
import { get } from 'svelte/store';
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
