// A change the backend kept in memory because the books file was changed outside Quorvale: its
// message (as answered, or as shown after "We hit a snag: ") is recognised here, so the page can
// offer the two ways out.

const CHANGED_OUTSIDE = /^(?:We hit a snag: )?The books file .* was changed outside Quorvale; /s;

/** Whether a shown or answered message says the books file was changed outside Quorvale. */
export function isChangedOutside(message) {
  return CHANGED_OUTSIDE.test(String(message ?? ''));
}
