// What the schedule corrections ask and send: today from the computer's clock (the ledger has
// none), which projected transactions are due, and the wordings of their questions.
import { isoText, todayLocal, displayDate, parseDate } from './dates.js';

/** A generation adding more transactions than this asks first. */
export const ASK_ABOVE = 1000;

/** Today as the commands take it: {"date":"2027-06-15"}. */
export function todayParam(now = new Date()) {
  return { date: isoText(todayLocal(now)) };
}

/** Whether a transaction is projected and dated (by its first entry) today or earlier. */
export function isDue(transaction, today = todayParam().date) {
  const dated = transaction?.entries?.[0]?.date;
  return transaction?.status === 'Projected' && typeof dated === 'string' && dated <= today;
}

const grouped = (count) => count.toLocaleString('en-US');

/**
 * The question before a large generation; none when it may go ahead without asking, and none
 * for one the backend refuses: its refusal says why.
 */
export function generateQuestion(counts, date, format) {
  if (!counts || !counts.allowed || counts.adds <= ASK_ABOVE) return null;
  return `Generating until ${displayDate(date, format)} adds ${grouped(counts.adds)} transactions. Continue?`;
}

/** The question before taking the generation back; none when nothing would be removed. */
export function trimQuestion(counts, date, format) {
  if (!counts || counts.removes <= 0) return null;
  const what = counts.removes === 1 ? 'projected transaction' : 'projected transactions';
  return `Setting the date back to ${displayDate(date, format)} removes ${grouped(counts.removes)} ${what}. Continue?`;
}

// A date text in one spelling ("2024-1-5" and "2024-01-05" alike); "null" as it is.
const sameDate = (text) => {
  const day = parseDate(text);
  return day ? isoText(day) : String(text);
};

// An amount text in one spelling: "950", "950.0" and "950.00" alike.
const sameAmount = (text) => {
  const plain = String(text ?? '').trim();
  return plain.includes('.') ? plain.replace(/0+$/, '').replace(/\.$/, '') : plain;
};

// What a schedule's generated transactions are made from: not its name or last date.
const template = (schedule) =>
  JSON.stringify([
    schedule.period,
    Number(schedule.frequency),
    sameDate(schedule.start_date),
    sameDate(schedule.end_date),
    (schedule.entries ?? []).map((e) => [e.description, e.account_id, e.entry_type, sameAmount(e.amount)]),
  ]);

/** Whether a change of the schedule changes what it generates (a new name does not). */
export function templateChanged(before, after) {
  return template(before) !== template(after);
}
