// The keys of a record form, as a Svelte action on the form's element: Enter in one of its
// fields saves the form, Escape leaves it as its Close does, and the form starts with the
// focus in its first field.
import { keptForCalendar } from './calendarKeys.js';

const FIELDS = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

function isTextField(element) {
  if (element instanceof HTMLSelectElement) return true;
  return element instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit'].includes(element.type);
}

/**
 * @param {HTMLElement} node
 * @param {{ onSave?: () => void, onClose?: (() => void) | null }} handlers
 */
export function formKeys(node, handlers) {
  let current = handlers;

  function keydown(event) {
    // A calendar pop-up or a dialog takes its own Enter and Escape.
    if (event.isComposing || keptForCalendar(event)) return;
    const target = event.target;
    if (!(target instanceof Element) || target.closest('dialog')) return;
    if (event.defaultPrevented && !target.closest('.date-field')) return;
    const inForm = node.contains(target);
    if (event.key === 'Enter' && inForm && isTextField(target) && current.onSave) {
      event.preventDefault();
      current.onSave();
    } else if (event.key === 'Escape' && current.onClose && (inForm || target === document.body)) {
      event.preventDefault();
      current.onClose();
    }
  }

  const first = node.querySelector(FIELDS);
  if (first instanceof HTMLElement && !node.contains(document.activeElement)) first.focus();
  window.addEventListener('keydown', keydown);
  return {
    update(next) {
      current = next;
    },
    destroy() {
      window.removeEventListener('keydown', keydown);
    },
  };
}
