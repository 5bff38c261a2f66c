// Which dates the "Schedule until" field may generate to. A year typed digit by digit passes
// through 0002, 0020 and 0208 on its way to 2082, and generated transactions stay in the books.

const WHOLE_DATE = /^(\d{4})-\d{2}-\d{2}$/;

/**
 * Whether date ("YYYY-MM-DD", as a date field gives it) is one to generate to: a year of four
 * digits from 1000 on, and not before the year in which the first of the schedules starts.
 */
export function canGenerateTo(date, schedules = []) {
  const match = WHOLE_DATE.exec(date ?? '');
  if (!match) return false;
  const year = Number(match[1]);
  if (year < 1000) return false;
  const startYears = schedules.map((s) => Number(String(s.start_date ?? '').slice(0, 4))).filter((y) => y > 0);
  return startYears.length === 0 || year >= Math.min(...startYears);
}
