import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newestAnswerWins } from '../../src/lib/newestAnswer.js';
import { fakeBackend } from './fake-backend.js';

// What a screen does with the helper: ask, and keep the answer only while it is the newest.
function screen(invoke) {
  const startRequest = newestAnswerWins();
  const shown = { value: null, failure: null };
  async function ask(name) {
    const isNewest = startRequest();
    try {
      const answer = await invoke('list', { name });
      if (isNewest()) shown.value = answer;
    } catch (error) {
      if (isNewest()) shown.failure = String(error);
    }
  }
  return { ask, shown };
}

test('of answers arriving in any order, only the newest request is kept', async () => {
  const cases = [
    { order: [0, 1, 2], shown: 'c' },
    { order: [2, 1, 0], shown: 'c' },
    { order: [1, 2, 0], shown: 'c' },
    { order: [2, 0, 1], shown: 'c' },
  ];
  for (const { order, shown } of cases) {
    const backend = fakeBackend();
    const view = screen(backend.invoke);
    for (const name of ['a', 'b', 'c']) view.ask(name);
    for (const index of order) {
      backend.calls[index].resolve(backend.calls[index].args.name);
      await backend.settled();
    }
    assert.equal(view.shown.value, shown, `answered in order ${order}`);
  }
});

test('a late answer or failure of an older request changes nothing; the newest one is shown', async () => {
  const backend = fakeBackend();
  const view = screen(backend.invoke);
  view.ask('old');
  view.ask('new');
  backend.calls[1].resolve('new');
  await backend.settled();
  backend.calls[0].reject('old failed');
  await backend.settled();
  assert.deepEqual(view.shown, { value: 'new', failure: null });

  view.ask('newest');
  backend.calls[2].reject('newest failed');
  await backend.settled();
  assert.deepEqual(view.shown, { value: 'new', failure: 'newest failed' });
});

test('each line of requests counts on its own', () => {
  const first = newestAnswerWins();
  const second = newestAnswerWins();
  const a = first();
  const b = second();
  assert.equal(a(), true);
  second();
  assert.equal(a(), true);
  assert.equal(b(), false);
  first();
  assert.equal(a(), false);
});
