// The "Higher contrast" setting: kept in this page's local storage (it belongs to the screen in
// front of the user, not to the books), applied as the `higher-contrast` class of the page root,
// under which global.css draws every text at 4.5:1 or more against its background.
import { writable } from 'svelte/store';

const KEY = 'quorvale.higherContrast';

function stored() {
  try {
    return localStorage.getItem(KEY) === 'on';
  } catch {
    return false; // storage refused: the setting starts off
  }
}

export const higherContrast = writable(stored());

higherContrast.subscribe((on) => {
  document.documentElement.classList.toggle('higher-contrast', on);
  try {
    if (on) localStorage.setItem(KEY, 'on');
    else localStorage.removeItem(KEY);
  } catch (error) {
    console.log('higher contrast not kept:', error);
  }
});
