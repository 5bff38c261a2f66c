// Interface events: those the native menu (or the browser-mode bar) raises (File › Open
// Recent's, desktop only, with {path}), and
// "file-loaded", which the page sends itself after a books file was loaded or created.
import { listen, emit } from '../lib/backend.js';

export const events = Object.freeze({
  FILE_NEW: 'file-new',
  FILE_OPEN: 'file-open',
  FILE_OPEN_RECENT: 'file-open-recent',
  PREFERENCES: 'preferences',
  ABOUT: 'about',
  FILE_LOADED: 'file-loaded',
  EDIT_UNDO: 'edit-undo',
  EDIT_REDO: 'edit-redo',
});

/** The menu item ids and the events they raise, in the order of the browser-mode bar. */
export const menuItems = Object.freeze([
  { id: 'new', label: 'New', event: events.FILE_NEW },
  { id: 'open', label: 'Open', event: events.FILE_OPEN },
  { id: 'preferences', label: 'Preferences', event: events.PREFERENCES },
  { id: 'about', label: 'About', event: events.ABOUT },
]);

/** Subscribes each handler to its event ({eventName: handler}); returns one function that undoes all. */
export function subscribe(handlers) {
  const stops = Object.entries(handlers).map(([name, handler]) => listen(name, handler));
  return () => stops.forEach((stop) => stop?.());
}

export function fileLoaded() {
  return emit(events.FILE_LOADED, '');
}
