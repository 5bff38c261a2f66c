// The month the Budget screen shows ("2027-03"), kept while the page lives: an undo draws the
// screen afresh and must find the same month.
import { writable } from 'svelte/store';
import { monthOf } from '../lib/budget.js';
import { todayLocal } from '../lib/dates.js';

export const budgetMonth = writable(monthOf(todayLocal()));
