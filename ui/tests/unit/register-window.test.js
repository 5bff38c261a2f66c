import { test } from 'node:test';
import assert from 'node:assert/strict';
import { get } from 'svelte/store';
import { createRegisterWindow, FETCH_MARGIN } from '../../src/lib/registerWindow.js';
import { fakeBackend } from './fake-backend.js';

// Rows as the screen makes them: only the texts' widths matter here.
const rowsOf = (rows, id) => rows.map((r) => ({ id, date: r.date, debit: r.debit, credit: '', balance: r.balance }));
const row = (date, debit = '1.00', balance = '1.00') => ({ date, debit, balance });

function answer({ start = 0, rows = [row('2026-01-01')], matches = 100, total = 100, today = null, date = null } = {}) {
  return { start, rows, matches, total, today, date };
}

function registerWith(search = () => '') {
  const backend = fakeBackend();
  const todays = [];
  const register = createRegisterWindow({
    invoke: backend.invoke,
    rowsOf,
    search,
    today: () => ({ year: 2026, month: 3, day: 14 }),
    onToday: (a) => todays.push(a.today),
  });
  return { backend, register, todays, shown: () => get(register.state) };
}

test('an account opened later wins over the late answer of the one before', async () => {
  const { backend, register, shown, todays } = registerWith();
  register.open('bank');
  register.open('cash');
  assert.deepEqual(
    backend.calls.map((c) => [c.args.window.account_id, c.args.window.before_today]),
    [
      ['bank', FETCH_MARGIN],
      ['cash', FETCH_MARGIN],
    ],
  );
  backend.calls[1].resolve(answer({ rows: [row('2026-02-02')], total: 7, today: 3 }));
  await backend.settled();
  backend.calls[0].resolve(answer({ rows: [row('2026-01-01')], total: 99, today: 5 }));
  await backend.settled();
  assert.equal(shown().listAccountId, 'cash');
  assert.equal(shown().chartAccountId, 'cash');
  assert.equal(shown().total, 7);
  assert.deepEqual(
    shown().rows.map((r) => r.id),
    ['cash'],
  );
  assert.deepEqual(todays, [3]);
});

test('of windows asked in turn and answered out of order, the newest is drawn', async () => {
  const orders = [
    [0, 1, 2],
    [2, 1, 0],
    [1, 0, 2],
  ];
  for (const order of orders) {
    const { backend, register, shown } = registerWith();
    register.open('bank');
    register.load(200, 80);
    register.load(400, 80);
    const starts = [0, 200, 400];
    for (const index of order) {
      backend.calls[index].resolve(answer({ start: starts[index], rows: [row('2026-01-0' + (index + 1))] }));
      await backend.settled();
    }
    assert.equal(shown().start, 400, `answered in order ${order}`);
    assert.equal(shown().rows[0].date, '2026-01-03', `answered in order ${order}`);
  }
});

test('rows already fetched or asked for are not asked again; others are, with a margin', async () => {
  const { backend, register } = registerWith(() => 'rent');
  register.open('bank');
  backend.calls[0].resolve(answer({ start: 0, rows: Array.from({ length: 120 }, () => row('2026-01-01')) }));
  await backend.settled();
  const cases = [
    { first: 10, end: 30, asks: null }, // fetched
    { first: 20, end: 20, asks: null }, // nothing drawn
    { first: 150, end: 170, asks: { start: 110, count: 100, search: 'rent' } },
    { first: 150, end: 170, asks: null }, // on its way
  ];
  for (const { first, end, asks } of cases) {
    const before = backend.calls.length;
    register.ensure(first, end);
    const asked = backend.calls.slice(before).map((c) => c.args.window);
    assert.deepEqual(
      asked.map(({ start, count, search }) => ({ start, count, search })),
      asks ? [asks] : [],
      `rows ${first} to ${end}`,
    );
  }
  // A failed answer lets the same rows be asked for again.
  backend.calls.at(-1).reject('busy');
  await backend.settled();
  register.ensure(150, 170);
  assert.equal(backend.calls.at(-1).args.window.start, 110);
});

test('column widths grow to the widest text fetched and hold while scrolling', async () => {
  const { backend, register, shown } = registerWith();
  register.open('bank');
  backend.calls[0].resolve(answer({ rows: [row('14/03/2026', '1,234,567.00', '-12.00')] }));
  await backend.settled();
  register.load(200, 80);
  backend.calls[1].resolve(answer({ start: 200, rows: [row('1/3/26', '5.00', '5.00')] }));
  await backend.settled();
  assert.equal(shown().dateChars, 10);
  assert.deepEqual(shown().columnChars, { debit: 12, credit: 0, balance: 6 });
  register.open('cash');
  assert.equal(shown().dateChars, 4);
  assert.deepEqual(shown().columnChars, { debit: 0, credit: 0, balance: 0 });
  assert.deepEqual(shown().rows, []);
});

test('a failed first answer still lets the chart ask for its points; reload asks for the rows held', async () => {
  const { backend, register, shown } = registerWith();
  register.open('bank');
  backend.calls[0].reject('no such account');
  await backend.settled();
  assert.equal(shown().chartAccountId, 'bank');
  register.reload();
  assert.deepEqual([backend.calls[1].args.window.start, backend.calls[1].args.window.count], [0, 2 * FETCH_MARGIN]);
});

test('a range of days goes with every window asked, and clearing it opens the account afresh', async () => {
  const backend = fakeBackend();
  let range = { from: '2026-02-01', to: '2026-02-28' };
  const register = createRegisterWindow({
    invoke: backend.invoke,
    rowsOf,
    range: () => range,
    today: () => ({ y: 2026, m: 3, d: 14 }),
  });
  register.open('food');
  backend.calls[0].resolve(answer({ matches: 200, total: 900 }));
  await backend.settled();
  register.ensure(150, 170);
  range = null;
  register.reopen();
  assert.deepEqual(
    backend.calls.map((c) => [c.args.window.from, c.args.window.to, c.args.window.before_today ?? null]),
    [
      ['2026-02-01', '2026-02-28', FETCH_MARGIN],
      ['2026-02-01', '2026-02-28', null],
      [undefined, undefined, FETCH_MARGIN],
    ],
  );
  // Rows asked under the range are asked again without it.
  backend.calls[2].resolve(answer({ matches: 900, total: 900 }));
  await backend.settled();
  register.ensure(150, 170);
  assert.equal(backend.calls.length, 4);
});
