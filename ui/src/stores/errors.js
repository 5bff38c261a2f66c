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

  /** The collection of a form check's findings, [field, message] pairs in the order found. */
  static of(findings) {
    const errors = new Errors();
    for (const [field, message] of findings) errors.addError(field, message);
    return errors;
  }

  /** The collection of a backend failure: its snag message is the only one. */
  static snag(error) {
    return Errors.of([['all', snag(error)]]);
  }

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
