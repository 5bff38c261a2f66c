// The transaction editor's form logic, kept apart from the screen so each
// rule can be exercised on its own: rows from a stored transaction, mirroring,
// the debit/credit column rule, totals, the save checks and the record sent.
import { add as addDecimal, compare, parseDecimal, toPlain, ZERO } from './decimal.js';
import { DEFAULT_STYLE, editText, plainTyped } from './numberFormat.js';
import { parseDate, sendText, compareDates } from './dates.js';

export const NIL_ID = '00000000-0000-0000-0000-000000000000';

export const opposite = (side) => (side === 'Credit' ? 'Debit' : 'Credit');

// Amounts are typed in the books' number style (`style`); these read them as exact decimals.
const typedValue = (text, style) => parseDecimal(plainTyped(text, style));
const isTypedIn = (text, style) => typedValue(text, style) !== null;
const isPositive = (text, style) => (typedValue(text, style)?.units ?? 0n) > 0n;
function sumTyped(texts, style) {
  let total = ZERO;
  for (const text of texts) {
    const value = typedValue(text, style);
    if (value) total = addDecimal(total, value);
  }
  return total;
}

// A row of the form. `amount` is the simple-mode amount (null until the user
// types one), `drAmount`/`crAmount` the compound-mode columns; `source` holds
// the entry the row was read from, so its other fields go back unchanged.
export function blankRow(date, entryType, transactionId = NIL_ID) {
  return {
    date,
    description: '',
    account: null,
    entry_type: entryType,
    amount: null,
    drAmount: '',
    crAmount: '',
    id: NIL_ID,
    transaction_id: transactionId,
    source: null,
  };
}

// A new transaction: two rows dated today, a debit and a credit.
export function newForm(today) {
  return {
    transaction: { id: NIL_ID, entries: [], status: 'Projected', schedule_id: null },
    rows: [blankRow(today, 'Debit'), blankRow(today, 'Credit')],
    compound: false,
    simpleAllowed: true,
    recorded: false,
  };
}

// The second row follows the first: same date, description and amount on the
// other side, as a new entry of the same transaction.
export function mirror(rows) {
  if (rows.length < 2) return rows;
  const [first, second, ...rest] = rows;
  return [
    first,
    {
      ...second,
      id: NIL_ID,
      transaction_id: first.transaction_id,
      entry_type: opposite(first.entry_type),
      date: first.date,
      description: first.description,
      amount: first.amount,
    },
    ...rest,
  ];
}

const sameDate = (a, b) => (a === null || b === null ? a === b : compareDates(a, b) === 0);

// Whether the rows can be shown in simple mode: one row, or two rows alike in
// description, amount text and date.
export function canShowSimply(rows) {
  if (rows.length === 1) return true;
  if (rows.length !== 2) return false;
  const [a, b] = rows;
  return (
    a.description === b.description && String(a.amount ?? '') === String(b.amount ?? '') && sameDate(a.date, b.date)
  );
}

// Rows of a stored transaction, amounts as the style types them; a one-entry
// transaction gets a mirrored second row with no account, its amount in the
// opposite column.
export function editForm(transaction, accounts, style = DEFAULT_STYLE) {
  const byId = new Map(accounts.map((a) => [a.id, a]));
  let rows = transaction.entries.map((entry) => ({
    date: parseDate(entry.date),
    description: entry.description,
    account: byId.get(entry.account_id) ?? null,
    entry_type: entry.entry_type,
    amount: editText(entry.amount, style),
    drAmount: entry.entry_type === 'Credit' ? '' : editText(entry.amount, style),
    crAmount: entry.entry_type === 'Credit' ? editText(entry.amount, style) : '',
    id: entry.id,
    transaction_id: entry.transaction_id,
    source: entry,
  }));
  if (rows.length === 1) {
    rows = mirror([rows[0], { ...blankRow(null, 'Debit') }]);
    const second = rows[1];
    if (second.entry_type === 'Credit') second.crAmount = second.amount;
    else second.drAmount = second.amount;
  }
  const simpleAllowed = canShowSimply(rows);
  return { transaction, rows, compound: !simpleAllowed, simpleAllowed, recorded: transaction.status !== 'Projected' };
}

// Whether the "Compound entry" box may be changed.
export function compoundSwitchEnabled(compound, simpleAllowed, rows) {
  return compound ? canShowSimply(rows) : simpleAllowed;
}

// A positive debit makes the row a debit, else a positive credit a credit;
// otherwise the type stays as it was.
export function applyColumnRule(row, style = DEFAULT_STYLE) {
  if (isPositive(row.drAmount, style)) return row.entry_type === 'Debit' ? row : { ...row, entry_type: 'Debit' };
  if (isPositive(row.crAmount, style)) return row.entry_type === 'Credit' ? row : { ...row, entry_type: 'Credit' };
  return row;
}

// Which amount columns of a row are open for typing.
export function openColumns(row, style = DEFAULT_STYLE) {
  if (isPositive(row.drAmount, style)) return { debit: true, credit: false };
  if (isPositive(row.crAmount, style)) return { debit: false, credit: true };
  return { debit: true, credit: true };
}

// Exact totals of the debit column over debit rows and the credit column over
// credit rows.
export function totals(rows, style = DEFAULT_STYLE) {
  const debit = sumTyped(
    rows.filter((r) => r.entry_type === 'Debit').map((r) => r.drAmount),
    style,
  );
  const credit = sumTyped(
    rows.filter((r) => r.entry_type === 'Credit').map((r) => r.crAmount),
    style,
  );
  return {
    debit,
    credit,
    debitText: toPlain(debit),
    creditText: toPlain(credit),
    balanced: compare(debit, credit) === 0,
  };
}

const empty = (text) => text === null || text === undefined || String(text).trim() === '';

// The save checks in their order, as [field, message] pairs; field keys
// carry the row number in compound mode (the account key always does). In
// simple mode the mirrored second row repeats the first row's findings, which
// are listed once.
export function checkTransaction(rows, { compound, requireDoubleEntry, style = DEFAULT_STYLE }) {
  const errors = [];
  const add = (field, message) => {
    if (!errors.some(([f, m]) => f === field && m === message)) errors.push([field, message]);
  };
  const key = (i, field) => (compound ? `${i}_${field}` : field);
  rows.forEach((row, i) => {
    if (!row.description) add(key(i, 'description'), 'Description is required');
    if (!row.date) add(key(i, 'date'), 'Date is required');
    if (!compound) {
      if (!isTypedIn(row.amount, style)) add('amount', 'A valid amount is required');
    } else if (row.entry_type === 'Credit') {
      if (!isTypedIn(row.crAmount, style)) add(`${i}_crAmount`, 'A valid amount is required');
    } else if (!isTypedIn(row.drAmount, style)) {
      add(`${i}_drAmount`, 'A valid amount is required');
    }
    if (!row.account && (requireDoubleEntry || compound)) add(`${i}_account`, 'Account is required');
  });
  if (compound && !totals(rows, style).balanced) add('totals', 'Totals should balance');
  return errors;
}

// The transaction record sent to the backend. New transactions carry the
// all-zero identifier throughout; no schedule_id is sent, so an edited
// generated transaction is stored as a hand-entered one.
export function buildTransaction(form, rows, { compound, requireDoubleEntry, isNew, style = DEFAULT_STYLE }) {
  const kept = !compound && !requireDoubleEntry ? rows.filter((r) => r.account) : rows;
  const entries = kept.map((row) => {
    const amount = compound ? (row.entry_type === 'Credit' ? row.crAmount : row.drAmount) : row.amount;
    const entry = {
      ...(row.source ?? {}),
      id: isNew ? NIL_ID : row.id,
      transaction_id: isNew ? NIL_ID : row.transaction_id,
      date: sendText(row.date),
      description: row.description,
      account_id: row.account ? row.account.id : NIL_ID,
      entry_type: row.entry_type,
      amount: plainTyped(amount, style) ?? String(amount),
    };
    return entry;
  });
  return { id: isNew ? NIL_ID : form.transaction.id, entries, status: form.recorded ? 'Recorded' : 'Projected' };
}

// The rows handed to a new schedule. In simple mode the typed amount goes
// into each row's own column, so the schedule starts with the amounts shown.
export function rowsForSchedule(rows, compound) {
  const source = compound ? rows : mirror(rows);
  return source.map((row) => {
    const copy = { ...row };
    if (!compound && !empty(row.amount)) {
      if (row.entry_type === 'Credit') copy.crAmount = String(row.amount);
      else copy.drAmount = String(row.amount);
    }
    return copy;
  });
}
