import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CommandError, errorKind, errorKinds } from '../../src/lib/commandError.js';

const SRC = fileURLToPath(new URL('../../src', import.meta.url));

// Pieces of the backend's error messages. The page decides by an error's kind; a message is
// only ever shown, so none of these may appear in the page's code.
const BACKEND_WORDING = [
  'changed outside Quorvale',
  'open in another Quorvale',
  'Nothing to undo',
  'Nothing to redo',
  "'Nothing to",
  'not found',
  'invalid args',
  'could not be saved',
  'already exists',
];

function sourceFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(js|svelte)$/.test(entry.name) ? [path] : [];
  });
}

// Comments may name a failure to say why; only code counts.
function withoutComments(text) {
  return text
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/(^|[^:\\])\/\/.*$/gm, '$1');
}

test("the page's code never reads a backend error's wording", () => {
  const found = [];
  for (const file of sourceFiles(SRC)) {
    const code = withoutComments(readFileSync(file, 'utf8')).toLowerCase();
    for (const words of BACKEND_WORDING) {
      if (code.includes(words.toLowerCase())) found.push(`${relative(SRC, file)}: ${words}`);
    }
  }
  assert.deepEqual(found, []);
});

test('the check finds wording in code and passes it in comments', () => {
  const cases = [
    ["if (!failure.startsWith('Nothing to')) redraw();", true],
    ['const CHANGED = /was changed outside Quorvale; /;', true],
    ['// a books file changed outside Quorvale keeps the change', false],
    ['/* "Nothing to undo" is shown as it is */ show(error);', false],
    ['<!-- open in another Quorvale --><p>{message}</p>', false],
    ["const url = 'https://example.com/'; // not found here", false],
  ];
  for (const [code, flagged] of cases) {
    const text = withoutComments(code).toLowerCase();
    assert.equal(
      BACKEND_WORDING.some((words) => text.includes(words.toLowerCase())),
      flagged,
      code,
    );
  }
});

test('an error keeps its message as its text and gives its kind, unknown kinds as failed', () => {
  const cases = [
    [new CommandError('changed_outside', 'The books file changed.'), errorKinds.CHANGED_OUTSIDE],
    [new CommandError('nothing_to_undo', 'Nothing left.'), errorKinds.NOTHING_TO_UNDO],
    [new CommandError('a_kind_from_later', 'Odd.'), errorKinds.FAILED],
    [new CommandError(undefined, 'Plain.'), errorKinds.FAILED],
    ['a bridge failure', errorKinds.FAILED],
    [undefined, errorKinds.FAILED],
  ];
  for (const [error, kind] of cases) assert.equal(errorKind(error), kind, String(error));
  const error = new CommandError('locked', 'Close it there.');
  assert.equal(String(error), 'Close it there.');
  assert.equal(`We hit a snag: ${error}`, 'We hit a snag: Close it there.');
  assert.ok(error instanceof Error);
});
