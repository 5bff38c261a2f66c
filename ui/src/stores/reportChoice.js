// What the Reports screen was last showing, so coming back from a register opened from it finds
// the same report.
import { writable } from 'svelte/store';

export const reportChoice = writable({
  period: 'this-month',
  custom: { start: null, end: null },
  projected: false,
  idle: false,
});
