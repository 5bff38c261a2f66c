// The application configuration as the `config` command answers it: data_dir, recent_files,
// display_date_format, import_date_format, ...
import { writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

export const config = writable({});

export async function loadConfig() {
  const answer = await invoke('config');
  config.set(answer ?? {});
  return answer;
}
