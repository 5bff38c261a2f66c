// The application configuration as the `config` command answers it: data_dir, recent_files,
// display_date_format, import_date_format, ...
import { get, writable } from 'svelte/store';
import { invoke } from '../lib/backend.js';

/**
 * @typedef {object} Config
 * @property {string} [data_dir]
 * @property {{ name: string, path: string }} [last_file] the open books (empty when none)
 * @property {{ name: string, path: string }[]} [recent_files]
 * @property {string} [display_date_format] Locale, Regular, US or ISO
 * @property {string} [import_date_format] a strftime pattern such as %d/%m/%Y
 */

/** @type {import('svelte/store').Writable<Config>} */
export const config = writable({});

export async function loadConfig() {
  const answer = await invoke('config');
  config.set(answer ?? {});
  return answer;
}

/**
 * Applies the changes ({display_date_format, import_date_format}) and saves both date formats.
 * The store keeps the user's choice even when saving fails; the failure is left to the caller.
 */
export async function saveDateFormats(changes) {
  config.update((current) => ({ ...current, ...changes }));
  const { display_date_format, import_date_format } = get(config);
  await invoke('update_config', { configSettings: { display_date_format, import_date_format } });
}
