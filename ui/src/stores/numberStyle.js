// The open books' number format and currency as one value for the formatting calls: every
// shown amount and every amount field reads it, so a change in Settings redraws them all.
import { derived } from 'svelte/store';
import { settings } from './settings.js';
import { DEFAULT_NUMBER_FORMAT } from '../lib/numberFormat.js';

/** @type {import('svelte/store').Readable<import('../lib/numberFormat.js').NumberStyle>} */
export const numberStyle = derived(settings, ($settings) => ({
  format: $settings.number_format ?? DEFAULT_NUMBER_FORMAT,
  currency: $settings.currency ?? '',
}));
