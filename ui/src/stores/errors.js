// The error collection of a form: distinct messages in the order they were added, the message
// of each field so the form can draw that field with the error border, and the kind of a
// backend failure so the form can offer what that failure calls for.
import { errorKind } from '../lib/commandError.js';

export const SNAG = 'We hit a snag: ';

/** The message shown for a backend failure. */
export function snag(error) {
  return SNAG + String(error);
}

export class Errors {
  #messages = [];
  #fields = new Map();
  #kinds = new Map();

  /** The collection of a form check's findings, [field, message] pairs in the order found. */
  static of(findings) {
    const errors = new Errors();
    for (const [field, message] of findings) errors.addError(field, message);
    return errors;
  }

  /** The collection of a backend failure: its snag message is the only one. */
  static snag(error) {
    const errors = new Errors();
    errors.addError('all', snag(error), errorKind(error));
    return errors;
  }

  addError(field, message, kind = null) {
    if (!this.#messages.includes(message)) this.#messages.push(message);
    this.#fields.set(field, message);
    if (kind) this.#kinds.set(message, kind);
  }

  /** The backend's kind of a message that came from a failed command, else null. */
  kindOf(message) {
    return this.#kinds.get(message) ?? null;
  }

  isInError(field) {
    return this.#fields.has(field);
  }

  getErrorMessages() {
    return [...this.#messages];
  }

  hasErrors() {
    return this.#messages.length > 0;
  }
}
