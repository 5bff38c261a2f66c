// Calendar dates on the page. A stored date is a day, not an instant: texts
// are split into year, month and day numbers here and never handed to the
// Date constructor as strings (that reads them as UTC midnight and shows the
// previous day west of Greenwich).

function daysInMonth(y, m) {
  return [31, (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// Reads one to `most` digits from `text` at `at`; gives [value, next] or null.
function digits(text, at, most) {
  let value = 0;
  let i = at;
  while (i < text.length && i - at < most) {
    const c = text.charCodeAt(i) - 48;
    if (c < 0 || c > 9) break;
    value = value * 10 + c;
    i += 1;
  }
  return i === at ? null : [value, i];
}

// "2023-05-01" or "2023-5-1" -> { y: 2023, m: 5, d: 1 }; anything else
// (including "null" and days that do not exist) -> null. Hand-rolled: the
// register reads one of these per row.
export function parseDate(text) {
  if (typeof text !== 'string') return null;
  const year = digits(text, 0, 4);
  if (!year || text[year[1]] !== '-') return null;
  const month = digits(text, year[1] + 1, 2);
  if (!month || text[month[1]] !== '-') return null;
  const day = digits(text, month[1] + 1, 2);
  if (!day || day[1] !== text.length) return null;
  const [y, m, d] = [year[0], month[0], day[0]];
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return null;
  return { y, m, d };
}

const pad2 = (n) => String(n).padStart(2, '0');

// The form the editors send: no leading zeros on month and day (2023-5-1).
export function sendText(date) {
  return `${date.y}-${date.m}-${date.d}`;
}

// Four-digit year, two-digit month and day (2023-05-01).
export function isoText(date) {
  return `${String(date.y).padStart(4, '0')}-${pad2(date.m)}-${pad2(date.d)}`;
}

// Today on the computer's own calendar.
export function todayLocal(now = new Date()) {
  return { y: now.getFullYear(), m: now.getMonth() + 1, d: now.getDate() };
}

// Today as it is in UTC (the register's scroll-to-today rule uses this day).
export function todayUtc(now = new Date()) {
  return { y: now.getUTCFullYear(), m: now.getUTCMonth() + 1, d: now.getUTCDate() };
}

// Orders two dates; texts may differ in padding ("2023-5-1" vs "2023-05-01").
export function compareDates(a, b) {
  return a.y - b.y || a.m - b.m || a.d - b.d;
}

export function addYears(date, years) {
  const y = date.y + years;
  return { y, m: date.m, d: Math.min(date.d, daysInMonth(y, date.m)) };
}

// Local midnight of the day, for the calendar control, which works on Date
// objects in local time; built from numbers so the day cannot shift.
export function toLocalDate(date) {
  const value = new Date(2000, date.m - 1, date.d);
  value.setFullYear(date.y);
  return value;
}

export function fromLocalDate(value) {
  return value instanceof Date && !Number.isNaN(value.getTime()) ? todayLocal(value) : null;
}

const ISO_PATTERN = 'yyyy-MM-dd';

// The webview's own short date order and separators as a pattern of the date controls
// ("dd/MM/yyyy" in Australia, "MM/dd/yyyy" in the United States, "dd.MM.yyyy" in Germany), so
// "Locale default" types and shows dates the same way everywhere. A form the controls cannot
// type (letters between the numbers, a part missing) falls back to year-month-day.
function localePattern(locale) {
  let parts;
  try {
    const formatter = new Intl.DateTimeFormat(locale, {
      timeZone: 'UTC',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
    });
    parts = formatter.formatToParts(new Date(Date.UTC(2001, 10, 22)));
  } catch {
    return ISO_PATTERN;
  }
  const tokens = { year: 'yyyy', month: 'MM', day: 'dd' };
  let pattern = '';
  for (const part of parts) {
    if (part.type in tokens) pattern += tokens[part.type];
    else if (part.type === 'literal' && !/[\p{L}\p{N}]/u.test(part.value)) pattern += part.value;
    else return ISO_PATTERN;
  }
  const whole = ['yyyy', 'MM', 'dd'].every((token) => pattern.split(token).length === 2);
  return whole ? pattern : ISO_PATTERN;
}

const patterns = new Map();

/**
 * The one form of dates for a display setting, as a pattern of the date controls (yyyy, MM and
 * dd with the separators between them). Every date the page shows or takes typed follows it:
 * the register, the editors, "Schedule until", the Forecast table and the charts.
 */
export function datePattern(format, locale = undefined) {
  if (format === 'Regular') return 'dd/MM/yyyy';
  if (format === 'US') return 'MM/dd/yyyy';
  if (format === 'ISO') return ISO_PATTERN;
  const key = String(locale);
  let pattern = patterns.get(key);
  if (pattern === undefined) {
    pattern = localePattern(locale);
    patterns.set(key, pattern);
  }
  return pattern;
}

function fill(pattern, date) {
  return pattern
    .replace('yyyy', String(date.y).padStart(4, '0'))
    .replace('MM', pad2(date.m))
    .replace('dd', pad2(date.d));
}

// A stored date text in the configured display form; "ISO" shows the text exactly as
// received, and a text that is no date is shown as it came.
export function displayDate(text, format, locale = undefined) {
  if (format === 'ISO') return text;
  const date = parseDate(text);
  if (!date) return text;
  return fill(datePattern(format, locale), date);
}

/**
 * The month of a stored date in the display form without its day ("12/2026", "2026-12",
 * "12.2026"): the Forecast table's months and a chart's month ticks.
 */
export function displayMonth(text, format, locale = undefined) {
  const date = parseDate(text);
  if (!date) return text;
  const whole = datePattern(format, locale);
  const at = whole.indexOf('dd');
  const after = whole.slice(at + 2);
  // The day goes with the separator that joins it to the rest.
  const pattern = /[yM]/.test(after)
    ? whole.slice(0, at) + after.replace(/^[^yM]*/, '')
    : whole.slice(0, at).replace(/[^yM]*$/, '');
  return fill(pattern, date);
}
