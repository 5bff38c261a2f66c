// The schedule editor's form logic: rows from a stored schedule or from the
// transaction editor, the add-row rule, the save checks and the schedule sent.
import { DEFAULT_STYLE, editText, plainTyped } from './numberFormat.js';
import { sendText, parseDate } from './dates.js';
import { NIL_ID, totals } from './transactionForm.js';

export { totals };

// Periods in the picker's order; value and caption alike.
export const periods = Object.freeze(['Days', 'Weeks', 'Months', 'Years'].map((p) => ({ value: p, name: p })));

export function findPeriod(value) {
  return periods.find((p) => p.value === value) ?? null;
}

// The row added by the add icon (and the rows a new schedule starts with).
// A second row takes the other side of the first, with its amount.
export function addRow(rows) {
  const first = rows[0];
  const row = {
    description: first?.description ?? '',
    account: null,
    entry_type: 'Debit',
    drAmount: '',
    crAmount: '',
    schedule_id: NIL_ID,
  };
  if (rows.length === 1) {
    if (first.entry_type === 'Debit') {
      row.entry_type = 'Credit';
      row.crAmount = first.drAmount;
    } else {
      row.drAmount = first.crAmount;
    }
  }
  return [...rows, row];
}

// A new schedule: start today, every month, no end; rows from the
// transaction editor when it handed some over, else the minimum of new rows.
export function newSchedule(today, minRows, entries) {
  let rows = [];
  if (Array.isArray(entries) && entries.length > 0) {
    rows = entries.map((r) => ({
      description: r.description ?? '',
      account: r.account ?? null,
      entry_type: r.entry_type === 'Credit' ? 'Credit' : 'Debit',
      drAmount: r.drAmount ?? '',
      crAmount: r.crAmount ?? '',
      schedule_id: NIL_ID,
    }));
  } else {
    while (rows.length < minRows) rows = addRow(rows);
  }
  return {
    name: rows.length > 0 && Array.isArray(entries) && entries.length > 0 ? rows[0].description : '',
    startDate: today,
    period: findPeriod('Months'),
    frequency: '1',
    endsAfter: false,
    endDate: null,
    rows,
  };
}

// The form of a stored schedule.
export function editSchedule(schedule, accounts, style = DEFAULT_STYLE) {
  const byId = new Map(accounts.map((a) => [a.id, a]));
  const endDate = schedule.end_date === 'null' ? null : parseDate(schedule.end_date);
  return {
    name: schedule.name,
    startDate: parseDate(schedule.start_date),
    period: findPeriod(schedule.period),
    frequency: String(schedule.frequency),
    endsAfter: schedule.end_date !== 'null',
    endDate,
    rows: schedule.entries.map((e) => ({
      description: e.description,
      account: byId.get(e.account_id) ?? null,
      entry_type: e.entry_type,
      drAmount: e.entry_type === 'Credit' ? '' : editText(e.amount, style),
      crAmount: e.entry_type === 'Credit' ? editText(e.amount, style) : '',
      schedule_id: e.schedule_id,
    })),
  };
}

// The whole number the frequency text starts with, or null when it starts
// with none (the backend then refuses the schedule).
export function frequencyOf(text) {
  const digits = /^\d+/.exec(String(text ?? ''));
  if (!digits) return null;
  const n = Number(digits[0]);
  return Number.isSafeInteger(n) ? n : null;
}

// An amount as typed in the books' style is sent as the plain decimal the backend reads.
const plainText = (text, style) => plainTyped(text, style) ?? text;
const isTypedIn = (text, style) => plainTyped(text, style) !== null;

// The save checks in their order, as [field, message] pairs.
export function checkSchedule(form, style = DEFAULT_STYLE) {
  const errors = [];
  if (!form.name) errors.push(['name', 'Name is required']);
  if (!form.startDate) errors.push(['date', 'Date is required']);
  if (!form.period) errors.push(['period', 'A period needs to be selected']);
  form.rows.forEach((row, i) => {
    if (!row.description) errors.push([`${i}_description`, 'Description is required']);
    if (row.entry_type === 'Credit') {
      if (!isTypedIn(row.crAmount, style)) errors.push([`${i}_crAmount`, 'A valid amount is required']);
    } else if (!isTypedIn(row.drAmount, style)) {
      errors.push([`${i}_drAmount`, 'A valid amount is required']);
    }
    if (!row.account) errors.push([`${i}_account`, 'Account is required']);
  });
  if (!totals(form.rows, style).balanced) errors.push(['totals', 'Totals should balance']);
  // "End after" without a date would send an open-ended schedule the user did not ask for.
  if (form.endsAfter && !form.endDate) errors.push(['endDate', 'End date is required']);
  return errors;
}

// The schedule sent: the all-zero id when new; an edited schedule keeps its
// id and its last generated date, so generation carries on where it was.
export function buildSchedule(form, { id = NIL_ID, lastDate = 'null', style = DEFAULT_STYLE } = {}) {
  return {
    id,
    name: form.name,
    period: form.period.value,
    frequency: frequencyOf(form.frequency),
    start_date: sendText(form.startDate),
    end_date: form.endsAfter ? sendText(form.endDate) : 'null',
    last_date: lastDate,
    entries: form.rows.map((row) => ({
      schedule_id: row.schedule_id ?? NIL_ID,
      description: row.description,
      account_id: row.account.id,
      entry_type: row.entry_type,
      amount: plainText(row.entry_type === 'Credit' ? row.crAmount : row.drAmount, style),
    })),
  };
}

const UNITS = Object.freeze({ Days: 'day', Weeks: 'week', Months: 'month', Years: 'year' });

// A stored schedule's frequency in words, as its card shows it: "every month", "every 2 weeks".
export function frequencyWords(schedule) {
  const unit = UNITS[schedule.period];
  if (!unit) return '';
  const n = Number(schedule.frequency);
  return n === 1 ? `every ${unit}` : `every ${schedule.frequency} ${unit}s`;
}
