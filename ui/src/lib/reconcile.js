// Reconciling an account against a statement, the page's side: the marks as the register shows
// and toggles them, the live totals of the Reconcile dialog as ticks change, and the warnings
// about reconciled entries. Sums are exact (lib/decimal.js); the backend checks them again
// when the reconciliation is finished.
import { add, parseDecimal, toPlain, ZERO } from './decimal.js';
import { displayDate } from './dates.js';
import { DEFAULT_STYLE, editText, plainTyped } from './numberFormat.js';

// What the mark column shows, and what it says to a screen reader.
export function markSymbol(mark) {
  if (mark === 'Reconciled') return 'R';
  if (mark === 'Cleared') return 'c';
  return '';
}

export function markLabel(mark) {
  if (mark === 'Reconciled') return 'Reconciled';
  if (mark === 'Cleared') return 'Cleared';
  return 'Not cleared';
}

// The mark a click or the space key gives the entry: cleared and uncleared swap; a reconciled
// entry stays as it is (null).
export function toggledMark(mark) {
  if (mark === 'Reconciled') return null;
  return mark === 'Cleared' ? 'Uncleared' : 'Cleared';
}

// What the dialog opens with: the last imported statement's date and closing balance while no
// reconciliation has taken that statement in yet; otherwise today and a balance to type.
export function dialogDefaults(account, style = DEFAULT_STYLE) {
  const statement = account.statement_date;
  const fresh = statement && account.statement_balance && !(account.reconciled_date >= statement);
  return fresh ? { date: statement, closing: editText(account.statement_balance, style) } : { date: null, closing: '' };
}

// The candidates ticked when the dialog opens: those the bank has already shown.
export function initialTicks(candidates) {
  return new Set(candidates.filter((c) => c.entry.mark === 'Cleared').map((c) => c.entry.id));
}

// The dialog's three figures as plain decimal texts: the cleared balance (the opening plus the
// ticked entries), the statement's closing balance as typed, and the difference between them
// (null while the closing balance is not an amount). `balanced` is true at a zero difference.
export function reconcileTotals(opening, candidates, ticked, closingText, style = DEFAULT_STYLE) {
  let cleared = parseDecimal(opening) ?? ZERO;
  for (const candidate of candidates) {
    if (!ticked.has(candidate.entry.id)) continue;
    const effect = parseDecimal(candidate.effect);
    if (effect) cleared = add(cleared, effect);
  }
  const closingPlain = plainTyped(String(closingText ?? '').trim(), style);
  const closing = closingPlain === null ? null : parseDecimal(closingPlain);
  if (!closing) return { cleared: toPlain(cleared), statement: null, difference: null, balanced: false };
  const difference = add(closing, { units: -cleared.units, scale: cleared.scale });
  return {
    cleared: toPlain(cleared),
    statement: closingPlain,
    difference: toPlain(difference),
    balanced: difference.units === 0n,
  };
}

// The first reconciled entry of the transaction, or null: what the editor asks about before
// a change or a deletion.
export function reconciledEntry(transaction) {
  return transaction?.entries?.find((e) => e.mark === 'Reconciled') ?? null;
}

export function reconciledWarning(transaction, format) {
  const entry = reconciledEntry(transaction);
  if (!entry) return null;
  const day = entry.reconciled_on ? displayDate(entry.reconciled_on, format) : 'an earlier statement';
  return `This entry was reconciled on ${day}; changing it will unbalance that reconciliation.`;
}

// What the dialog says when the reconciliation does not start where the last one ended, with
// the reconciled entries changed since; null when it does.
export function openingNotice(summary, format, formatMoney) {
  if (!summary || summary.opening_agrees) return null;
  const lines = summary.changed.map(
    (c) =>
      `${displayDate(c.entry.date, format)} ${c.entry.description}: was ${formatMoney(c.was)}, now ${formatMoney(c.now)}`,
  );
  if (parseDecimal(summary.unexplained)?.units) {
    lines.push(`Reconciled entries deleted or moved: ${formatMoney(summary.unexplained)}`);
  }
  return {
    text:
      `This reconciliation starts at ${formatMoney(summary.opening)}, not at ${formatMoney(summary.last_balance)} ` +
      `where the last one (${displayDate(summary.last_date, format)}) ended.`,
    lines,
  };
}
