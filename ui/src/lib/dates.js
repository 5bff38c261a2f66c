// Calendar dates on the page. A stored date is a day, not an instant: texts
// are split into year, month and day numbers here and never handed to the
// Date constructor as strings (that reads them as UTC midnight and shows the
// previous day west of Greenwich).

const DATE_TEXT = /^(\d{1,4})-(\d{1,2})-(\d{1,2})$/;

function daysInMonth(y, m) {
  return [31, (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// "2023-05-01" or "2023-5-1" -> { y: 2023, m: 5, d: 1 }; anything else
// (including "null" and days that do not exist) -> null.
export function parseDate(text) {
  if (typeof text !== 'string') return null;
  const match = DATE_TEXT.exec(text);
  if (!match) return null;
  const [y, m, d] = match.slice(1).map(Number);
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

// A stored date in the configured display form. "Locale" (and no setting)
// uses the webview's own short form, computed on the UTC calendar for the
// same day so the zone cannot move it.
export function displayDate(text, format, locale = undefined) {
  if (format === 'ISO') return text;
  const date = parseDate(text);
  if (!date) return text;
  if (format === 'Regular') return `${pad2(date.d)}/${pad2(date.m)}/${date.y}`;
  if (format === 'US') return `${date.m}/${date.d}/${date.y}`;
  const instant = new Date(Date.UTC(2000, date.m - 1, date.d));
  instant.setUTCFullYear(date.y);
  return instant.toLocaleDateString(locale, { timeZone: 'UTC' });
}

// The pattern of the editors' date controls for a display setting.
export function datePattern(format) {
  if (format === 'Regular') return 'dd/MM/yyyy';
  if (format === 'US') return 'MM/dd/yyyy';
  return 'yyyy-MM-dd';
}
