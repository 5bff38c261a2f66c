// Checks of amounts typed into forms. The texts are sent as typed; the backend reads them as
// exact decimals and stays the final judge.

// Plain decimal text with an optional sign ("-12.50", "0", "3."), or scientific notation ("1.5e3").
const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function isNumberText(text) {
  return typeof text === 'string' && NUMBER.test(text.trim());
}
