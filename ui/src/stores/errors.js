// The error collection of a form: distinct messages in the order they were added, and the
// message of each field so the form can draw that field with the error border.

export const SNAG = 'We hit a snag: ';

/** The message shown for a backend failure. */
export function snag(error) {
  return SNAG + String(error);
}

export class Errors {
  #messages = [];
  #fields = new Map();

  addError(field, message) {
    if (!this.#messages.includes(message)) this.#messages.push(message);
    this.#fields.set(field, message);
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
