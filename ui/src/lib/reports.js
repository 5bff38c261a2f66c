// The Reports screen's shaping of `category_report` and `net_worth`: the dates a period choice
// covers, the categories as sorted bars with exact amounts and shares, the month-by-month
// table, net worth at each month end, and the table as CSV text. Figures stay exact texts; only
// the lengths of bars and the chart's points are floats.
import { compare, parseDecimal, ZERO } from './decimal.js';
import { isoText, parseDate, compareDates } from './dates.js';

export const PERIODS = Object.freeze([
  { id: 'this-month', label: 'This month' },
  { id: 'last-month', label: 'Last month' },
  { id: 'this-quarter', label: 'This quarter' },
  { id: 'this-year', label: 'This year' },
  { id: 'last-year', label: 'Last year' },
  { id: 'last-12', label: 'Last 12 months' },
  { id: 'custom', label: 'Custom range' },
]);

const lastDay = (y, m) => new Date(Date.UTC(y, m, 0)).getUTCDate();
// A month counted from year 0, back to a year and month.
const monthOf = (n) => ({ y: Math.floor(n / 12), m: (n % 12) + 1 });
const months = (firstMonth, lastMonth) => {
  const first = monthOf(firstMonth);
  const last = monthOf(lastMonth);
  return {
    start: isoText({ ...first, d: 1 }),
    end: isoText({ ...last, d: lastDay(last.y, last.m) }),
  };
};

/**
 * The first and last day a period covers, as date texts; a custom range as given, or null when
 * either end is missing or the ends are crossed.
 * @param {string} id one of PERIODS
 * @param {{ y: number, m: number }} today
 * @param {{ start?: string, end?: string }} [custom]
 */
export function periodDates(id, today, custom = {}) {
  const now = today.y * 12 + today.m - 1;
  const quarterStart = now - ((today.m - 1) % 3);
  switch (id) {
    case 'this-month':
      return months(now, now);
    case 'last-month':
      return months(now - 1, now - 1);
    case 'this-quarter':
      return months(quarterStart, quarterStart + 2);
    case 'this-year':
      return months(today.y * 12, today.y * 12 + 11);
    case 'last-year':
      return months((today.y - 1) * 12, (today.y - 1) * 12 + 11);
    case 'last-12':
      return months(now - 11, now);
    default: {
      const start = parseDate(custom.start ?? '');
      const end = parseDate(custom.end ?? '');
      if (!start || !end || compareDates(start, end) > 0) return null;
      return { start: isoText(start), end: isoText(end) };
    }
  }
}

const amount = (text) => parseDecimal(text ?? '') ?? ZERO;
const units = (d, scale) => d.units * 10n ** BigInt(scale - d.scale);

/** A part of a whole as a percentage with one decimal, rounded half away from zero ("42.5%"). */
export function shareText(part, whole) {
  const a = amount(part);
  const b = amount(whole);
  if (b.units <= 0n) return '';
  const scale = Math.max(a.scale, b.scale);
  const tenths = units(a, scale) * 1000n;
  const total = units(b, scale);
  const negative = tenths < 0n;
  const magnitude = negative ? -tenths : tenths;
  let rounded = magnitude / total;
  if ((magnitude % total) * 2n >= total) rounded += 1n;
  const digits = rounded.toString().padStart(2, '0');
  return `${negative && rounded > 0n ? '-' : ''}${digits.slice(0, -1)}.${digits.slice(-1)}%`;
}

/**
 * One section's categories as bars, largest first (as the report orders them): the account,
 * its exact total and share of the section, and the bar's length from 0 to 1 against the
 * largest total (a category with refunds beyond its spending draws none).
 * @param {{ lines: { account_id: string, total: string }[], total: string }} section
 * @param {Map<string, string>} names account names by id
 */
export function categoryBars(section, names) {
  const lines = section?.lines ?? [];
  const largest = lines.reduce((most, line) => Math.max(most, Number(line.total)), 0);
  return lines.map((line) => ({
    accountId: line.account_id,
    name: names.get(line.account_id) ?? 'None',
    total: line.total,
    share: shareText(line.total, section.total),
    length: largest > 0 ? Math.max(0, Number(line.total)) / largest : 0,
  }));
}

/**
 * The month-by-month table of one section: a row per category with its amount in each step,
 * its total and average, and the totals row; columns are the steps' last days.
 * @param {{ ends: string[] }} report
 * @param {{ lines: { account_id: string, amounts: string[], total: string, average: string }[],
 *           totals: string[], total: string, average: string }} section
 * @param {Map<string, string>} names
 */
export function monthTable(report, section, names) {
  return {
    ends: report?.ends ?? [],
    rows: (section?.lines ?? []).map((line) => ({
      accountId: line.account_id,
      name: names.get(line.account_id) ?? 'None',
      amounts: line.amounts,
      total: line.total,
      average: line.average,
    })),
    totals: { amounts: section?.totals ?? [], total: section?.total ?? '0', average: section?.average ?? '0' },
  };
}

/**
 * Net worth at each step's end for the table, and as floats for the line.
 * @param {{ date: string, assets: string, liabilities: string, net_worth: string }[]} points
 */
export function netWorthRows(points) {
  const rows = (Array.isArray(points) ? points : []).map((p) => ({
    date: p.date,
    assets: p.assets,
    liabilities: p.liabilities,
    netWorth: p.net_worth,
    below: compare(amount(p.net_worth), ZERO) < 0,
  }));
  return { rows, values: rows.map((r) => Number(r.netWorth)) };
}

/** Account names by id, from the accounts store. */
export function namesOf(accounts) {
  return new Map((accounts ?? []).map((a) => [a.id, a.name]));
}

// A spreadsheet runs a cell that starts with one of these as a formula: a name is written so it
// stays text.
const FORMULA_START = /^[=+\-@\t\r]/;

function csvCell(value, { text = false } = {}) {
  let cell = String(value ?? '');
  if (text && FORMULA_START.test(cell)) cell = `'${cell}`;
  return /[",\r\n]/.test(cell) ? `"${cell.replaceAll('"', '""')}"` : cell;
}

// The first cell names (text from the user); the rest are figures.
const csvLine = (name, figures) => [csvCell(name, { text: true }), ...figures.map((f) => csvCell(f))].join(',');

/**
 * The month tables as CSV: a heading row, then each section's categories and its total, amounts
 * as exact plain decimals; lines end with CRLF, as spreadsheets expect.
 * @param {{ title: string, table: ReturnType<typeof monthTable> }[]} sections
 * @param {(end: string) => string} heading a column's heading from its step's last day
 */
export function reportCsv(sections, heading) {
  const ends = sections[0]?.table.ends ?? [];
  const lines = [csvLine('Category', [...ends.map(heading), 'Total', 'Average'])];
  for (const { title, table } of sections) {
    for (const row of table.rows) lines.push(csvLine(row.name, [...row.amounts, row.total, row.average]));
    const { amounts, total, average } = table.totals;
    lines.push(csvLine(`Total ${title.toLowerCase()}`, [...amounts, total, average]));
  }
  return lines.join('\r\n') + '\r\n';
}

const dayAfter = (text) => {
  const day = parseDate(text);
  if (!day) return text;
  const next = new Date(Date.UTC(day.y, day.m - 1, day.d + 1));
  return isoText({ y: next.getUTCFullYear(), m: next.getUTCMonth() + 1, d: next.getUTCDate() });
};

/**
 * The days one step of a report covers: from the range's start or the day after the step
 * before, through the step's last day.
 * @param {string[]} ends the steps' last days
 * @param {string} start the range's first day
 * @param {number} step
 */
export function stepRange(ends, start, step) {
  return { from: step === 0 ? start : dayAfter(ends[step - 1]), to: ends[step] };
}
