// Taking changes of the books back: what the backend can undo and redo, the notice shown after
// a change with its Undo button, and the screens drawn again after an undo or a redo.
import { get, writable } from 'svelte/store';
import { invoke, watchCommands } from '../lib/backend.js';
import { errorKind, errorKinds } from '../lib/commandError.js';
import { accounts, curAccount } from './accounts.js';
import { loadSettings } from './settings.js';
import { page, views, modes, setPage } from './page.js';
import { mayCloseForm } from './formChanges.js';

// Undo and redo set the state and the notice from their own answers.
const SETS_ITS_OWN_STATE = new Set(['undo', 'redo']);

/** The backend's undo_state: {undo: label or null, redo: label or null, changes: count}, and
 * unsaved: true while a change its save could not write is held. */
export const undoState = writable({ undo: null, redo: null, changes: 0, unsaved: false });

/** The line over the screen: {text, action: 'undo', 'redo' or null, error} or null. */
export const undoNotice = writable(null);

/** Counts undos and redos, so the screen on show is drawn again from the backend's books. */
export const booksRevision = writable(0);

async function askState() {
  try {
    showState(await invoke('undo_state'), false);
  } catch (error) {
    console.log('undo_state failed:', error);
  }
}

// The state the backend sent beside a command's answer.
function showState(state, succeeded) {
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
  askState();
  // Every command that may change the books or their history comes back with the undo state.
  const stopWatching = watchCommands((command, succeeded, state) => {
    if (state && !SETS_ITS_OWN_STATE.has(command)) showState(state, succeeded);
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
  // Putting the books back closes an editor: its unsaved changes are asked about first.
  if (!(await mayCloseForm())) return;
  let answer = null;
  let failure = '';
  let kind = null;
  try {
    answer = await invoke(command);
    undoState.set({ undo: answer.undo, redo: answer.redo, changes: answer.changes, unsaved: answer.unsaved === true });
  } catch (error) {
    failure = String(error);
    kind = errorKind(error);
  }
  try {
    // Also after a failure: an undo kept in memory but not saved has still changed the books.
    if (kind !== errorKinds.NOTHING_TO_UNDO) await redraw();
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
