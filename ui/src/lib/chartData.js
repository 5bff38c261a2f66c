// Turning balance answers into what uPlot draws: times in seconds, balances as floats (for
// plotting only; every number shown as text stays the exact decimal the backend sent).
import { displayDate, displayMonth, parseDate } from './dates.js';
import { decimalMark, DEFAULT_STYLE, formatWhole } from './numberFormat.js';

// The page's colours, as its stylesheet has them.
export const COLOURS = Object.freeze({
  text: '#c0c0c0',
  faint: '#666666',
  grid: '#4a4a4a',
  line: '#c0c0c0',
  projected: '#878787',
  warning: '#fbc969',
  today: '#8fb3d9',
});

/** "2027-05-01" -> seconds since the epoch at that day's UTC midnight (NaN when not a day). */
export function dayTime(text) {
  const day = parseDate(text);
  return day ? Date.UTC(day.y, day.m - 1, day.d) / 1000 : NaN;
}

/** Seconds back to "2027-05-01". */
export function timeDay(seconds) {
  return new Date(seconds * 1000).toISOString().slice(0, 10);
}

/**
 * The drawing of one account's `balance_points` answer. A point at today is added (carrying
 * the balance before it) so the today line and a low point dated today sit on the line. The
 * segment into a point is dashed when that point is projected: `solid` and `dashed` keep only
 * the ends of their own segments, uPlot leaving gaps elsewhere.
 */
export function accountChart(answer) {
  const points = (answer?.points ?? []).map((p) => ({ ...p }));
  const today = answer?.today;
  if (today) {
    const at = points.findIndex((p) => p.date >= today);
    if (at < 0 || points[at].date !== today) {
      const before = at < 0 ? points.at(-1) : points[at - 1];
      const carried = { date: today, balance: before ? before.balance : answer.starting_balance, projected: false };
      points.splice(at < 0 ? points.length : at, 0, carried);
    }
  }
  const n = points.length;
  const xs = points.map((p) => dayTime(p.date));
  const ys = points.map((p) => Number(p.balance));
  const ownSegment = (i, projected) => points[i].projected === projected;
  const keep = (projected) =>
    ys.map((y, i) => (ownSegment(i, projected) || (i + 1 < n && ownSegment(i + 1, projected)) ? y : null));
  const lowestIndex = answer?.lowest
    ? points.findIndex((p) => p.date === answer.lowest.date && p.date >= (today ?? ''))
    : -1;
  const low = ys.map((y, i) => (i === lowestIndex ? Number(answer.lowest.balance) : null));
  return {
    points,
    data: [xs, keep(false), keep(true), low],
    today: today ? dayTime(today) : null,
    todayText: today ?? null,
    lowest: answer?.lowest ?? null,
  };
}

/**
 * The x axis's tick labels in the display form of dates: months when every tick falls on the
 * first of a month (the axis steps by months), whole dates otherwise.
 */
export function dateTicks(times, dateFormat) {
  const days = times.map(timeDay);
  const monthly = days.length > 0 && days.every((day) => day.endsWith('-01'));
  return days.map((day) => (monthly ? displayMonth(day, dateFormat) : displayDate(day, dateFormat)));
}

/**
 * Axes in the page's colours, dates along x as the calendar days they are (UTC), labelled in
 * the display form of dates (`dateFormat`), money along y labelled by `money`.
 */
export function baseOptions({ width, height, money, dateFormat = undefined }) {
  const axis = {
    stroke: COLOURS.text,
    grid: { stroke: COLOURS.grid, width: 1 },
    ticks: { stroke: COLOURS.grid, width: 1 },
    font: '11px sans-serif',
  };
  return {
    width,
    height,
    // Shown in local time, so shifted by the local offset to read as the UTC day it stands for.
    tzDate: (ts) => {
      const date = new Date(ts * 1e3);
      return new Date(date.getTime() + date.getTimezoneOffset() * 60000);
    },
    legend: { show: false },
    // No drag zooming; and a click is always handed on (uPlot stops one it takes for a drag).
    cursor: { drag: { x: false, y: false, click: () => {} }, points: { size: 6 } },
    // Whole dates need more room than uPlot's own short labels.
    axes: [
      { ...axis, space: 90, values: (_u, values) => dateTicks(values, dateFormat) },
      { ...axis, size: 70, values: (_u, values) => values.map(money) },
    ],
  };
}

/** A vertical line at a time, across the plot: the hook draws it after the series. */
export function verticalLine(u, time, colour) {
  if (time === null || time === undefined) return;
  const x = u.valToPos(time, 'x', true);
  if (x < u.bbox.left || x > u.bbox.left + u.bbox.width) return;
  const { ctx } = u;
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1;
  ctx.setLineDash([3, 3]);
  ctx.beginPath();
  ctx.moveTo(x, u.bbox.top);
  ctx.lineTo(x, u.bbox.top + u.bbox.height);
  ctx.stroke();
  ctx.restore();
}

/**
 * Short money on the y axis in the books' number style: 1,200 or 12k or 3.4M, with the style's
 * decimal mark (3,4M) (floats: the axis only).
 */
export function axisMoney(value, style = DEFAULT_STYLE) {
  const size = Math.abs(value);
  if (size >= 1e6) return (value / 1e6).toFixed(1).replace('.', decimalMark(style)) + 'M';
  if (size >= 1e4) return (value / 1e3).toFixed(0) + 'k';
  return formatWhole(value, style);
}
