// The open books' own settings as the `settings` command answers them: require_double_entry,
// and number_format and currency when the books chose them.
// Read once at start-up; changed only through saveSettings.
import { get, writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

/** @type {import('svelte/store').Writable<{ require_double_entry?: boolean, number_format?: string, currency?: string }>} */
export const settings = writable({});

export async function loadSettings() {
  const answer = await invoke('settings');
  settings.set(answer ?? {});
  return answer;
}

/**
 * Applies the changes ({require_double_entry}, {number_format}, {currency}) and saves the whole
 * settings. A change to undefined or '' takes the member out, so books that go back to the
 * usual format and no currency are written as they were before. The store keeps
 * the user's choice even when saving fails; the failure is left to the caller.
 */
export async function saveSettings(changes) {
  settings.update((current) => {
    const next = { ...current, ...changes };
    for (const key of ['number_format', 'currency']) if (next[key] === undefined || next[key] === '') delete next[key];
    return next;
  });
  await invoke('update_settings', { settings: get(settings) });
}
