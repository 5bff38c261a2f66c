// The register's window on an account: which rows are fetched (`register_rows` answers the rows
// on screen and a margin, never the whole register), the counts of the last answer, and the
// column widths grown to the widest text fetched. Drawing and scrolling stay with the screen;
// `invoke` is passed in, so the window can be driven without a backend.
import { writable } from 'svelte/store';
import { isoText, todayUtc } from './dates.js';
import { newestAnswerWins } from './newestAnswer.js';
import { windowHolds } from './register.js';

// Rows fetched beyond those drawn, either side, so short scrolls need no answer.
export const FETCH_MARGIN = 40;

/**
 * @typedef {{start: number, rows: any[], count: number, total: number, listAccountId: string | null,
 *   chartAccountId: string | null, dateChars: number,
 *   columnChars: {debit: number, credit: number, balance: number}}} WindowState
 */

/** @type {WindowState} */
const EMPTY = Object.freeze({
  start: 0, // the first fetched row's number
  rows: [], // the fetched rows, as `rowsOf` made them
  count: 0, // rows matching the search
  total: 0, // rows of the register
  listAccountId: null,
  // The chart asks for its points once the register has its first rows: commands run one at a
  // time, and on large books the rows a user waits for should not queue behind the chart's.
  chartAccountId: null,
  // Column widths, so they hold still while scrolling.
  dateChars: 4,
  // Each amount column's own widest text: a column of short amounts gives its room to the others.
  columnChars: Object.freeze({ debit: 0, credit: 0, balance: 0 }),
});

/**
 * invoke(command, args): the backend. rowsOf(answerRows, accountId, clearedBalances): the rows
 * to draw.
 * search(): the search text now. range(): the days the rows are kept to ({from, to} date
 * texts), or null for every day. today(): the day counted as today. onToday(answer): an
 * account was opened and its answer says where today's rows begin.
 * @param {{invoke: (command: string, args: object) => Promise<any>,
 *   rowsOf: (rows: any[], accountId: string, cleared: string[]) => any[], search?: () => string,
 *   range?: () => ({from: string, to: string} | null),
 *   today?: () => any, onToday?: (answer: any) => void}} options
 */
export function createRegisterWindow({
  invoke,
  rowsOf,
  search = () => '',
  range = () => null,
  today = todayUtc,
  onToday = () => {},
}) {
  /** @type {import('svelte/store').Writable<WindowState>} */
  const state = writable(EMPTY);
  let current = EMPTY;
  let loadedId = null;
  let asked = null;
  const startRequest = newestAnswerWins();

  function set(changes) {
    current = { ...current, ...changes };
    state.set(current);
  }

  // Only the newest request's answer is drawn, and only while its account is the one shown.
  async function load(id, start, size, { today: aroundToday = false, date = null } = {}) {
    const isNewest = startRequest();
    const window = { account_id: id, start, count: size, today: isoText(today()) };
    const text = search();
    if (text) window.search = text;
    const days = range();
    if (days) {
      window.from = days.from;
      window.to = days.to;
    }
    if (date) window.date = isoText(date);
    // Opening: the rows around today in the same answer as today's position.
    if (aroundToday) window.before_today = FETCH_MARGIN;
    try {
      const answer = await invoke('register_rows', { window });
      if (!isNewest() || id !== loadedId) return null;
      const rows = rowsOf(answer.rows ?? [], id, answer.cleared_balances ?? []);
      let { dateChars } = current;
      const columnChars = { ...current.columnChars };
      for (const row of rows) {
        dateChars = Math.max(dateChars, row.date.length);
        for (const column of ['debit', 'credit', 'balance'])
          columnChars[column] = Math.max(columnChars[column], row[column].length);
      }
      set({
        start: answer.start,
        rows,
        count: answer.matches,
        total: answer.total,
        listAccountId: id,
        chartAccountId: id,
        dateChars,
        columnChars,
      });
      asked = null;
      if (aroundToday && answer.today !== null) onToday(answer);
      return answer;
    } catch (error) {
      asked = null;
      if (id === loadedId) set({ chartAccountId: id });
      console.log('register_rows failed:', error);
      return null;
    }
  }

  function openAround(id) {
    loadedId = id;
    asked = null;
    set({ ...EMPTY, listAccountId: id });
    return id ? load(id, 0, 3 * FETCH_MARGIN, { today: true }) : Promise.resolve(null);
  }

  return {
    state,

    /** The account shown: an empty list, then its rows around today. */
    open(id) {
      if (id === loadedId) return Promise.resolve(null);
      return openAround(id);
    },

    /** The same account afresh, as when it was opened (after its range was cleared). */
    reopen: () => openAround(loadedId),

    /** The account whose rows are asked for, or null. */
    accountId: () => loadedId,

    /** The fetched row number `index`, or null. */
    row: (index) => current.rows[index - current.start] ?? null,

    /** Asks for the rows first to end (and a margin) unless they are fetched or asked for. */
    ensure(first, end) {
      if (!loadedId || end <= first || windowHolds(current.start, current.rows.length, first, end)) return;
      const start = Math.max(0, first - FETCH_MARGIN);
      const days = range();
      const wanted = `${start}:${search()}:${days ? `${days.from}:${days.to}` : ''}`;
      if (asked === wanted) return;
      asked = wanted;
      load(loadedId, start, end - first + 2 * FETCH_MARGIN);
    },

    /** `size` rows from `start`; with `date`, also where that date begins. The answer, or null. */
    load(start, size, options = {}) {
      return loadedId ? load(loadedId, start, size, options) : Promise.resolve(null);
    },

    /** The rows fetched, fetched again after a change. */
    reload() {
      if (!loadedId) return Promise.resolve(null);
      return load(loadedId, current.start, Math.max(current.rows.length, 2 * FETCH_MARGIN));
    },
  };
}
