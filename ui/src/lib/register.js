// The register's rows and their layout. A row shows the transaction's first
// entry on the account; its height follows from the number of other accounts
// named under the description, so the list can place any row without drawing
// the rows above it (a 20,000-row register draws only what is on screen).
import { parseDate, compareDates, displayDate } from './dates.js';
import { DEFAULT_STYLE, formatMoney } from './numberFormat.js';

// Fixed heights in pixels; the stylesheet of the register uses the same
// numbers (cell padding 8 + line 18 + 8, and 10 per account line).
export const ROW_BASE = 34;
export const NAME_LINE = 10;

export function rowHeight(row) {
  return ROW_BASE + NAME_LINE * row.others.length;
}

// One row per transaction that posts to the account, in the order received,
// with dates in the display format (the date text as received for "ISO") and amounts in the
// books' number style. `cleared` holds the running cleared balance after each of them, when known.
export function registerRows(
  transactions,
  accountId,
  accounts,
  format,
  locale = undefined,
  cleared = [],
  style = DEFAULT_STYLE,
) {
  const names = new Map(accounts.map((a) => [a.id, a.name]));
  const rows = [];
  for (const [i, transaction] of transactions.entries()) {
    const entry = transaction.entries.find((e) => e.account_id === accountId);
    if (!entry) continue;
    const others = transaction.entries
      .filter((e) => e.account_id !== accountId)
      .map((e) => names.get(e.account_id) ?? 'None');
    rows.push({
      transaction,
      entry,
      date: displayDate(entry.date, format, locale),
      day: parseDate(entry.date),
      description: entry.description,
      others,
      debit: entry.entry_type === 'Debit' ? formatMoney(entry.amount, style) : '',
      credit: entry.entry_type === 'Credit' ? formatMoney(entry.amount, style) : '',
      balance: formatMoney(entry.balance, style),
      cleared: formatMoney(cleared[i], style),
      projected: transaction.status === 'Projected',
    });
  }
  return rows;
}

// offsets[i] is the top of row i; offsets[rows.length] the total height.
export function rowOffsets(rows) {
  const offsets = new Float64Array(rows.length + 1);
  for (let i = 0; i < rows.length; i += 1) offsets[i + 1] = offsets[i] + rowHeight(rows[i]);
  return offsets;
}

// Index of the row that covers the y position (the last row whose top is at
// or above it).
export function rowAt(offsets, y) {
  let lo = 0;
  let hi = offsets.length - 2;
  if (hi < 0) return 0;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// The rows to draw for a view of the list from `top` for `height` pixels,
// with a margin of extra rows either side: [first, end).
export function visibleRange(offsets, top, height, margin = 10) {
  const count = offsets.length - 1;
  if (count <= 0) return [0, 0];
  const first = Math.max(0, rowAt(offsets, Math.max(0, top)) - margin);
  const end = Math.min(count, rowAt(offsets, Math.max(0, top + height)) + 1 + margin);
  return [first, end];
}

// The first row dated on or after the day, or -1.
export function firstFrom(rows, day) {
  return rows.findIndex((row) => row.day && compareDates(row.day, day) >= 0);
}

// The widest text of a column, in characters, so the column keeps one width
// while rows come and go from the screen.
export function widest(rows, field) {
  let width = 0;
  for (const row of rows) width = Math.max(width, row[field].length);
  return width;
}

// The windowed register (`register_rows`) draws every row at one height, so
// any row's place is known before it is fetched: padding 8 + description 18
// + one line of other accounts 10 + 8.
export const ROW_HEIGHT = 44;
// Browsers lay boxes out up to about 33 million pixels; a taller register is
// scrolled to scale: the scroll range maps linearly onto the rows.
export const MAX_HEIGHT = 16_000_000;

// The height of the list's content (below its headings) for `count` rows.
export function listHeight(count) {
  return Math.min(count * ROW_HEIGHT, MAX_HEIGHT);
}

// The row at the top of a view of `view` pixels scrolled to `scrollTop`, as
// a fractional row number.
function rowAtTop(count, scrollTop, view) {
  if (count * ROW_HEIGHT <= MAX_HEIGHT) return Math.max(0, Math.min(scrollTop, count * ROW_HEIGHT - view)) / ROW_HEIGHT;
  const maxScroll = Math.max(0, listHeight(count) - view);
  const maxRow = Math.max(0, count - view / ROW_HEIGHT);
  if (maxScroll === 0) return 0;
  return (Math.min(Math.max(0, scrollTop), maxScroll) / maxScroll) * maxRow;
}

// The scroll position that puts row `index` at the top of the view.
export function scrollTopOf(count, index, view) {
  const maxScroll = Math.max(0, listHeight(count) - view);
  const maxRow = Math.max(0, count - view / ROW_HEIGHT);
  if (maxRow === 0) return 0;
  return Math.round((Math.min(index, maxRow) / maxRow) * maxScroll);
}

// What to draw for the view: rows [first, end) with `top` pixels of space
// above them and `bottom` below, `margin` extra rows either side.
export function windowLayout(count, scrollTop, view, margin = 10) {
  if (count <= 0) return { first: 0, end: 0, top: 0, bottom: 0 };
  // The browser never scrolls past the end; a position asked beyond it is the end.
  const scrolled = Math.max(0, Math.min(scrollTop, listHeight(count) - view));
  const at = rowAtTop(count, scrolled, view);
  const first = Math.max(0, Math.floor(at) - margin);
  const end = Math.min(count, Math.ceil(at + view / ROW_HEIGHT) + margin);
  const top = Math.max(0, Math.round(scrolled - (at - first) * ROW_HEIGHT));
  const bottom = Math.max(0, listHeight(count) - top - (end - first) * ROW_HEIGHT);
  return { first, end, top, bottom };
}

// True when the fetched window [start, start + size) holds rows [first, end).
export function windowHolds(start, size, first, end) {
  return first >= start && end <= start + size;
}
