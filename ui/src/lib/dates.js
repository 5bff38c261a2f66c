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

// The configured display form of dates, as a function of a parsed day.
// "Locale" (and no setting) uses the webview's own short form, computed on
// the UTC calendar for the same day so the zone cannot move it; the
// formatter is made once, as making one per date is slow.
function dayDisplay(format, locale = undefined) {
  if (format === 'Regular') return (date) => `${pad2(date.d)}/${pad2(date.m)}/${date.y}`;
  if (format === 'US') return (date) => `${date.m}/${date.d}/${date.y}`;
  const formatter = new Intl.DateTimeFormat(locale, { timeZone: 'UTC' });
  const shown = new Map();
  return (date) => {
    const key = (date.y * 16 + date.m) * 32 + date.d;
    let text = shown.get(key);
    if (text === undefined) {
      const instant = new Date(Date.UTC(2000, date.m - 1, date.d));
      instant.setUTCFullYear(date.y);
      text = formatter.format(instant);
      shown.set(key, text);
    }
    return text;
  };
}

// One display function per setting and locale, kept for the page's life: the
// register shows one date per row.
const displays = new Map();

// A stored date text in the configured display form; "ISO" shows the text
// exactly as received, and a text that is no date is shown as it came.
export function displayDate(text, format, locale = undefined) {
  if (format === 'ISO') return text;
  const date = parseDate(text);
  if (!date) return text;
  const key = `${format}|${locale}`;
  let show = displays.get(key);
  if (!show) {
    show = dayDisplay(format, locale);
    displays.set(key, show);
  }
  return show(date);
}

// The pattern of the editors' date controls for a display setting.
export function datePattern(format) {
  if (format === 'Regular') return 'dd/MM/yyyy';
  if (format === 'US') return 'MM/dd/yyyy';
  return 'yyyy-MM-dd';
}
