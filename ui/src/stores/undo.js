// Taking changes of the books back: what the backend can undo and redo, the notice shown after
// a change with its Undo button, and the screens drawn again after an undo or a redo.
import { get, writable } from 'svelte/store';
import { invoke, watchCommands } from '../lib/backend.js';
import { accounts, curAccount } from './accounts.js';
import { loadSettings } from './settings.js';
import { page, views, modes, setPage } from './page.js';

// Commands that only read, as the backend lists them (`commands`). After any other command
// the page asks what can now be undone; until the list has come, after every command.
let onlyReads = new Set();

async function learnCommands() {
  try {
    const list = await invoke('commands');
    onlyReads = new Set(list.filter((c) => c.only_reads).map((c) => c.name));
  } catch (error) {
    console.log('commands failed:', error);
  }
}

// Undo and redo set the state from their own answers; asking for the state or the list
// never changes anything.
const SETS_ITS_OWN_STATE = new Set(['undo', 'redo', 'undo_state', 'commands']);

/** The backend's undo_state: {undo: label or null, redo: label or null, changes: count}, and
 * unsaved: true while a change its save could not write is held. */
export const undoState = writable({ undo: null, redo: null, changes: 0, unsaved: false });

/** The line over the screen: {text, action: 'undo', 'redo' or null, error} or null. */
export const undoNotice = writable(null);

/** Counts undos and redos, so the screen on show is drawn again from the backend's books. */
export const booksRevision = writable(0);

async function refreshState(succeeded) {
  let state;
  try {
    state = await invoke('undo_state');
  } catch (error) {
    console.log('undo_state failed:', error);
    return;
  }
  const before = get(undoState);
  undoState.set(state);
  if (state.changes > before.changes && state.undo) {
    if (succeeded) undoNotice.set({ text: `${state.undo}.`, action: 'undo', error: false });
  } else if (succeeded && !state.undo && !state.redo) {
    // Other books were opened: their history starts empty. (A command that changed nothing
    // leaves the notice of the last change, which may answer after it, as it is.)
    undoNotice.set(null);
  }
}

/** Starts following the commands; returns a function that stops. */
export function followChanges() {
  learnCommands();
  refreshState(false);
  const stopWatching = watchCommands((command, succeeded) => {
    if (!onlyReads.has(command) && !SETS_ITS_OWN_STATE.has(command)) refreshState(succeeded);
  });
  // A notice belongs to the screen it was shown on.
  let view = get(page).view;
  const stopPage = page.subscribe((p) => {
    if (p.view !== view) undoNotice.set(null);
    view = p.view;
  });
  return () => {
    stopWatching();
    stopPage();
  };
}

// After the books were put back: the accounts (the chosen one kept while it exists), the
// settings, and the screen's list drawn again; an editor open on a record that may be gone
// is closed.
async function redraw() {
  const chosen = get(curAccount)?.id;
  const list = (await invoke('accounts')) ?? [];
  accounts.set(list);
  curAccount.set(list.find((a) => a.id === chosen) ?? null);
  await loadSettings();
  const { view, mode } = get(page);
  if (list.length === 0) setPage(views.ACCOUNTS, modes.NEW);
  else if (view !== views.SETTINGS && view !== views.BOOKS && mode !== modes.LIST) setPage(view, modes.LIST);
  booksRevision.update((n) => n + 1);
}

async function step(command) {
  let answer = null;
  let failure = '';
  try {
    answer = await invoke(command);
    undoState.set({ undo: answer.undo, redo: answer.redo, changes: answer.changes, unsaved: answer.unsaved === true });
  } catch (error) {
    failure = String(error);
  }
  try {
    // Also after a failure: an undo kept in memory but not saved has still changed the books.
    if (!failure.startsWith('Nothing to')) await redraw();
  } catch (error) {
    console.log('redraw after ' + command + ' failed:', error);
  }
  if (failure) {
    undoNotice.set({ text: failure, action: null, error: true });
  } else if (command === 'undo') {
    undoNotice.set({ text: `Undone: ${answer.done}.`, action: 'redo', error: false });
  } else {
    undoNotice.set({ text: `Redone: ${answer.done}.`, action: 'undo', error: false });
  }
}

/** Takes back the last change of the books. */
export function undoChange() {
  return step('undo');
}

/** Makes the last undone change again. */
export function redoChange() {
  return step('redo');
}

/** True when the element takes typed text, and so keeps its own Undo and Redo. */
export function isTextField(element) {
  if (!element) return false;
  if (element.isContentEditable) return true;
  if (element.tagName === 'TEXTAREA') return true;
  if (element.tagName !== 'INPUT') return false;
  const notText = ['button', 'checkbox', 'radio', 'submit', 'reset', 'file', 'range', 'color', 'image'];
  return !notText.includes(String(element.type).toLowerCase());
}

/**
 * Ctrl+Z undoes and Ctrl+Shift+Z redoes a change of the books unless a text field has the
 * focus (Cmd on macOS). True when the key was taken.
 */
export function handleUndoKeys(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return false;
  if (String(event.key).toLowerCase() !== 'z') return false;
  if (isTextField(document.activeElement)) return false;
  event.preventDefault();
  if (event.shiftKey) redoChange();
  else undoChange();
  return true;
}

/** Edit › Undo or Redo of the native menu: the focused text field's own, else the books'. */
export function menuUndo(redo) {
  if (isTextField(document.activeElement)) {
    document.execCommand(redo ? 'redo' : 'undo');
  } else if (redo) {
    redoChange();
  } else {
    undoChange();
  }
}
