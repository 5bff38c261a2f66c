// The screens after the first. Each is a script of its own, loaded the first time it is shown or,
// sooner, once the first screen is drawn: the window's start then waits only for the frame and
// the Accounts screen. A screen is loaded once; every later showing reuses it.
import { views } from '../stores/page.js';

const loaders = {
  [views.TRANSACTIONS]: () => import('../screens/Transactions.svelte'),
  [views.SCHEDULES]: () => import('../screens/Schedules.svelte'),
  [views.RULES]: () => import('../screens/Rules.svelte'),
  [views.FORECAST]: () => import('../screens/Forecast.svelte'),
  [views.REPORTS]: () => import('../screens/Reports.svelte'),
  [views.BUDGET]: () => import('../screens/Budget.svelte'),
  [views.SETTINGS]: () => import('../screens/Settings.svelte'),
};

const loading = new Map();

export function isLaterScreen(view) {
  return Object.hasOwn(loaders, view);
}

/**
 * The screen's component. A script that failed to load stays failed until the page is loaded
 * again (a browser keeps a failed module as failed), so the failure is kept as well.
 */
export function laterScreen(view) {
  let screen = loading.get(view);
  if (!screen) {
    screen = loaders[view]().then((module) => module.default);
    loading.set(view, screen);
  }
  return screen;
}

/** Loads every later screen, one after another, so none waits when it is first opened. */
export async function loadLaterScreens() {
  for (const view of Object.keys(loaders)) {
    try {
      await laterScreen(view);
    } catch {
      // Said on the screen itself when it is opened.
    }
  }
}
