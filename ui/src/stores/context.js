// Whether at least one books file is known (the configuration's recent files are not empty).
import { writable } from 'svelte/store';

export const context = writable({ hasBooks: false });

export function resetContext() {
  context.set({ hasBooks: false });
}
