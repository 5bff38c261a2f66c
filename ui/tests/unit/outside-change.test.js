import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isChangedOutside } from '../../src/lib/outsideChange.js';

test('the changed-outside message is told from every other snag', () => {
  const answer =
    'The books file /home/me/My Books.json was changed outside Quorvale; your change is kept ' +
    'here but not saved. Reload from disk (your change is lost) or save yours as a copy.';
  const cases = [
    [answer, true],
    ['We hit a snag: ' + answer, true],
    ['The change is kept but the books file could not be saved: /a.json: No space left on device', false],
    ['The books file /a.json is open in another Quorvale; close it there and try again.', false],
    ['We hit a snag: A file using this name already exists', false],
    ['Note: ' + answer, false],
    ['', false],
    [undefined, false],
  ];
  for (const [message, expected] of cases) assert.equal(isChangedOutside(message), expected, String(message));
});
