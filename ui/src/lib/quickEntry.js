// Quick entry in a register: one row that records a simple transaction between the register's
// account and one other account. Money in is a debit of the register's account (its Debit
// column), money out a credit; the other account takes the opposite side. Typing a description
// offers the earlier ones, and choosing one fills the other account and the amount of its last
// use.
import { compareDates, sendText } from './dates.js';
import { DEFAULT_STYLE, editText, plainTyped } from './numberFormat.js';
import { NIL_ID } from './transactionForm.js';

/** How many earlier descriptions are offered at once. */
export const OFFERS = 8;

/** A fresh row dated `date` (the last one entered, else today): recorded when not in the future. */
export function freshRow(date, today) {
  return { date, description: '', account: null, moneyIn: '', moneyOut: '', recorded: isRecordedDay(date, today) };
}

/** Whether a transaction on this day is recorded by default: today or earlier. */
export function isRecordedDay(date, today) {
  return date !== null && compareDates(date, today) <= 0;
}

const key = (text) =>
  String(text ?? '')
    .trim()
    .toLowerCase();

/**
 * The earlier descriptions that start with the text typed, the most recent first, each once.
 * `transactions` are the register's, oldest first, as register_rows answers them.
 */
export function offers(transactions, accountId, typed, limit = OFFERS) {
  const start = key(typed);
  if (start === '') return [];
  const seen = new Set();
  const found = [];
  for (let i = transactions.length - 1; i >= 0 && found.length < limit; i -= 1) {
    const entry = transactions[i].entries.find((e) => e.account_id === accountId);
    const name = entry?.description ?? '';
    if (!key(name).startsWith(start) || seen.has(key(name))) continue;
    seen.add(key(name));
    found.push(name);
  }
  return found;
}

/**
 * The row filled from the last use of a description: its other account and its amount on the
 * side it had. The date and Recorded stay as they are.
 */
export function fillFrom(row, transactions, accountId, accounts, description, style = DEFAULT_STYLE) {
  for (let i = transactions.length - 1; i >= 0; i -= 1) {
    const entries = transactions[i].entries;
    const mine = entries.find((e) => e.account_id === accountId);
    if (!mine || key(mine.description) !== key(description)) continue;
    const other = entries.find((e) => e.account_id !== accountId);
    const inbound = mine.entry_type === 'Debit';
    return {
      ...row,
      description: mine.description,
      account: accounts.find((a) => a.id === other?.account_id) ?? row.account,
      moneyIn: inbound ? editText(mine.amount, style) : '',
      moneyOut: inbound ? '' : editText(mine.amount, style),
    };
  }
  return { ...row, description };
}

/** What is wrong with the row, as [field, message] pairs in the order the editor checks. */
export function checkRow(row, accountId, style = DEFAULT_STYLE) {
  const findings = [];
  if (row.description.trim() === '') findings.push(['description', 'Description is required']);
  if (!row.date) findings.push(['date', 'Date is required']);
  const typedIn = row.moneyIn.trim() !== '';
  const typedOut = row.moneyOut.trim() !== '';
  if (typedIn && typedOut) {
    findings.push(['moneyIn', 'Enter money in or money out, not both']);
  } else if (!typedIn && !typedOut) {
    findings.push(['moneyIn', 'A valid amount is required']);
  } else if (plainTyped(typedIn ? row.moneyIn : row.moneyOut, style) === null) {
    findings.push([typedIn ? 'moneyIn' : 'moneyOut', 'A valid amount is required']);
  }
  if (!row.account) findings.push(['account', 'Account is required']);
  else if (row.account.id === accountId) findings.push(['account', 'The other account must be another account']);
  return findings;
}

/** The balanced two-entry transaction the row records, for add_transaction. */
export function buildQuickTransaction(row, accountId, style = DEFAULT_STYLE) {
  const inbound = row.moneyIn.trim() !== '';
  const amount = plainTyped(inbound ? row.moneyIn : row.moneyOut, style);
  const entry = (account_id, entry_type) => ({
    id: NIL_ID,
    transaction_id: NIL_ID,
    date: sendText(row.date),
    description: row.description.trim(),
    account_id,
    entry_type,
    amount,
  });
  return {
    id: NIL_ID,
    status: row.recorded ? 'Recorded' : 'Projected',
    entries: [entry(accountId, inbound ? 'Debit' : 'Credit'), entry(row.account.id, inbound ? 'Credit' : 'Debit')],
  };
}
