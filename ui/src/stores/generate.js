// The date up to which projected transactions have been generated ("Schedule until").
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

/** The generation end date as "YYYY-MM-DD", or null when nothing was generated yet. */
export const endDate = writable(null);

// Counts the changes of endDate: an answer to end_date asked before the user chose a date is
// older than that choice and must not undo it.
let changes = 0;

export async function loadEndDate() {
  const asked = changes;
  const answer = await invoke('end_date');
  if (asked !== changes) return null;
  endDate.set(answer?.date ?? null);
  return answer?.date ?? null;
}

/** Generates the projected transactions up to date ("YYYY-MM-DD"). */
export async function generateTo(date) {
  changes += 1;
  endDate.set(date);
  return invoke('generate', { date: { date } });
}

/** Forgets the generation end date shown (the field was cleared). */
export function clearEndDate() {
  changes += 1;
  endDate.set(null);
}
