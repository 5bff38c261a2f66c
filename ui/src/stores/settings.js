// The open books' own settings as the `settings` command answers them: require_double_entry.
// Read once at start-up; the Settings view changes it in place.
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

export const settings = writable({});

export async function loadSettings() {
  const answer = await invoke('settings');
  settings.set(answer ?? {});
  return answer;
}
