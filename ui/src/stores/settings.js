// The open books' own settings as the `settings` command answers them: require_double_entry.
// Read once at start-up; changed only through saveSettings.
import { get, writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

/** @type {import('svelte/store').Writable<{ require_double_entry?: boolean }>} */
export const settings = writable({});

export async function loadSettings() {
  const answer = await invoke('settings');
  settings.set(answer ?? {});
  return answer;
}

/**
 * Applies the changes ({require_double_entry}) and saves the whole settings. The store keeps
 * the user's choice even when saving fails; the failure is left to the caller.
 */
export async function saveSettings(changes) {
  settings.update((current) => ({ ...current, ...changes }));
  await invoke('update_settings', { settings: get(settings) });
}
