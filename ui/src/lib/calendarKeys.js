// The keys a date field keeps for its own calendar (Enter picks a day, Escape shuts it), so a
// form around the field does not also save or close on them. The calendar control marks every
// key it sees as handled, also while its calendar is shut; only the keys kept here are its own.
const kept = new WeakSet();

/** @param {Event} event */
export function keepForCalendar(event) {
  kept.add(event);
}

/** @param {Event} event */
export function keptForCalendar(event) {
  return kept.has(event);
}
