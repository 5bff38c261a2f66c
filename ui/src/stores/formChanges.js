// The open form's unsaved changes. A form says how to tell whether it holds changes and how to
// save them; leaving it (its Close, Escape, another screen, a menu choice) first asks whether to
// save them, discard them or keep editing, so typed work is never dropped without a word.
import { setPage } from './page.js';

/** @typedef {{ changed: () => boolean, save: () => Promise<boolean> }} WatchedForm */
/** @typedef {'save' | 'discard' | 'keep'} LeaveAnswer */

/** @type {WatchedForm | null} */
let watched = null;
/** @type {(() => Promise<LeaveAnswer>) | null} */
let question = null;

/** The form shown now; answers a function that forgets it. */
export function watchForm(/** @type {WatchedForm} */ form) {
  watched = form;
  return () => {
    if (watched === form) watched = null;
  };
}

/** The dialog that asks; answers a function that forgets it. */
export function askWith(/** @type {() => Promise<LeaveAnswer>} */ ask) {
  question = ask;
  return () => {
    if (question === ask) question = null;
  };
}

/** True when the screen may change: no unsaved changes, or the user saved or discarded them. */
export async function mayLeave() {
  const form = watched;
  if (!form || !question || !form.changed()) return true;
  const answer = await question();
  if (answer === 'discard') return true;
  if (answer === 'save') return form.save();
  return false;
}

/**
 * Before a change of the books that closes the open form (an undo or redo): true when it may go
 * ahead. Saving the form's changes takes the place of the change, so an Undo pressed then does
 * not take back the save it just made.
 */
export async function mayCloseForm() {
  const form = watched;
  if (!form || !question || !form.changed()) return true;
  const answer = await question();
  if (answer === 'discard') return true;
  if (answer === 'save') await form.save();
  return false;
}

/** Sets the page once the open form may be left. */
export async function leaveTo(view, mode, payload) {
  if (!(await mayLeave())) return false;
  setPage(view, mode, payload);
  return true;
}

/** A form's values as text, to tell later whether they changed. */
export function formText(values) {
  return JSON.stringify(values);
}
