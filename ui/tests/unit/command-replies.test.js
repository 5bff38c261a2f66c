// The page's door in browser mode against a fake server: a change's answer brings the undo
// state with it, so no command is spent asking for it, and a failure keeps its kind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { get } from 'svelte/store';

const asked = [];
let answers = {};
globalThis.sessionStorage = { getItem: () => 'token', setItem() {} };
globalThis.fetch = async (url) => {
  const command = decodeURIComponent(String(url).split('/invoke/')[1]);
  asked.push(command);
  const { status = 200, body = 'null', headers = {} } = answers[command] ?? {};
  return new Response(body, { status, headers });
};

const { invoke } = await import('../../src/lib/backend.js');
const { CommandError, errorKinds } = await import('../../src/lib/commandError.js');
const { followChanges, undoState, undoNotice } = await import('../../src/stores/undo.js');

const STATE = { 'X-Quorvale-Undo-State': '{"undo":"Transaction added","redo":null,"changes":1}' };

test('a change is one command: the undo state and its notice come with the answer', async () => {
  answers = { undo_state: { body: '{"undo":null,"redo":null,"changes":0}' } };
  const stop = followChanges();
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.deepEqual(asked.splice(0), ['undo_state']);

  answers = { add_transaction: { headers: STATE }, register_rows: { body: '{"rows":[]}' } };
  assert.equal(await invoke('add_transaction', { transaction: {} }), null);
  await invoke('register_rows', { window: {} });
  assert.deepEqual(asked.splice(0), ['add_transaction', 'register_rows']);
  assert.deepEqual(get(undoState), { undo: 'Transaction added', redo: null, changes: 1 });
  assert.deepEqual(get(undoNotice), { text: 'Transaction added.', action: 'undo', error: false });
  stop();
});

test('a failure rejects with its kind and its message exactly, the undo state still read', async () => {
  const message = 'The books file /b.json was changed outside Quorvale; your change is kept here.';
  const cases = [
    { headers: { 'X-Quorvale-Error-Kind': 'changed_outside', ...STATE }, kind: errorKinds.CHANGED_OUTSIDE },
    { headers: { 'X-Quorvale-Error-Kind': 'locked' }, kind: errorKinds.LOCKED },
    { headers: {}, kind: errorKinds.FAILED },
  ];
  for (const { headers, kind } of cases) {
    undoState.set({ undo: null, redo: null, changes: 0 });
    answers = { undo_state: { body: '{"undo":null,"redo":null,"changes":0}' } };
    const stop = followChanges();
    await new Promise((resolve) => setTimeout(resolve, 0));
    answers = { add_account: { status: 422, body: JSON.stringify(message), headers } };
    const error = await invoke('add_account', {}).then(
      () => assert.fail('answered'),
      (e) => e,
    );
    assert.ok(error instanceof CommandError, String(error?.stack ?? error));
    assert.equal(error.kind, kind);
    assert.equal(String(error), message);
    assert.equal(get(undoState).changes, 'X-Quorvale-Undo-State' in headers ? 1 : 0, kind);
    stop();
  }
  asked.splice(0);
});
