// The date up to which projected transactions have been generated ("Schedule until").
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

/** The generation end date as "YYYY-MM-DD", or null when nothing was generated yet. */
export const endDate = writable(null);

export async function loadEndDate() {
  const answer = await invoke('end_date');
  endDate.set(answer?.date ?? null);
  return answer?.date ?? null;
}

/** Generates the projected transactions up to date ("YYYY-MM-DD"). */
export async function generateTo(date) {
  endDate.set(date);
  return invoke('generate', { date: { date } });
}
