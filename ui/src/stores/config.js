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

/** The pattern of the date controls for the configured display format. */
export function dateFormat(cfg) {
  switch (cfg?.display_date_format) {
    case 'Regular': return 'dd/MM/yyyy';
    case 'US': return 'MM/dd/yyyy';
    default: return 'yyyy-MM-dd';
  }
}
