// Replaces a navigator.language Intl refuses (the window's "C" under a C locale) with en-US,
// before any module that reads it loads. See uplot.js.
if (typeof navigator !== 'undefined') {
  try {
    new Intl.NumberFormat(navigator.language);
  } catch {
    Object.defineProperty(navigator, 'language', { value: 'en-US', configurable: true });
  }
}
