// Which screen the main column shows: a view, the screen's mode and an optional payload.
import { writable } from 'svelte/store';

export const views = Object.freeze({
  ACCOUNTS: 'ACCOUNTS',
  TRANSACTIONS: 'TRANSACTIONS',
  SCHEDULES: 'SCHEDULES',
  RULES: 'RULES',
  FORECAST: 'FORECAST',
  REPORTS: 'REPORTS',
  BUDGET: 'BUDGET',
  SETTINGS: 'SETTINGS',
  BOOKS: 'BOOKS',
});

export const modes = Object.freeze({
  LIST: 'LIST',
  NEW: 'NEW',
  EDIT: 'EDIT',
  LOAD: 'LOAD', // Schedules only: find the schedule named in the payload, then edit it
});

/** Makes a page value; a page made without a payload has none. */
export function makePage(view, mode, payload) {
  return payload === undefined ? { view, mode } : { view, mode, payload };
}

export const page = writable(makePage(views.ACCOUNTS, modes.LIST));

/** Replaces the whole page: payloads never carry over from the previous page. */
export function setPage(view, mode, payload) {
  page.set(makePage(view, mode, payload));
}

export function isEditMode(p) {
  return p?.mode === modes.NEW || p?.mode === modes.EDIT;
}
