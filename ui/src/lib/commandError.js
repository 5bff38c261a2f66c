// A command's failure as the backend answers it: a message for the user, shown as it is, and a
// kind for the page to act on. The page never reads the message to decide anything.

/** The kinds the backend gives; every failure not listed is FAILED. */
export const errorKinds = Object.freeze({
  FAILED: 'failed',
  INVALID_ARGUMENT: 'invalid_argument',
  NOT_FOUND: 'not_found',
  LOCKED: 'locked',
  CHANGED_OUTSIDE: 'changed_outside',
  NOTHING_TO_UNDO: 'nothing_to_undo',
});

const KNOWN = new Set(Object.values(errorKinds));

export class CommandError extends Error {
  constructor(kind, message) {
    super(String(message ?? ''));
    this.name = 'CommandError';
    this.kind = KNOWN.has(kind) ? kind : errorKinds.FAILED;
  }

  // Shown as the message alone, as the error strings were before kinds.
  toString() {
    return this.message;
  }
}

/** The kind of anything a command rejected with; a plain string or other failure is FAILED. */
export function errorKind(error) {
  return error instanceof CommandError ? error.kind : errorKinds.FAILED;
}
