import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Errors } from '../../src/stores/errors.js';

test('a form check lists each message once, in order, and marks every field it names', () => {
  const cases = [
    { findings: [], messages: [], fields: [] },
    { findings: [['name', 'Name is required']], messages: ['Name is required'], fields: ['name'] },
    {
      // Two rows refused for the same reason: one message, both rows marked.
      findings: [
        ['0_account', 'Account is required'],
        ['amount', 'Amount is invalid'],
        ['1_account', 'Account is required'],
      ],
      messages: ['Account is required', 'Amount is invalid'],
      fields: ['0_account', 'amount', '1_account'],
    },
  ];
  for (const { findings, messages, fields } of cases) {
    const errors = Errors.of(findings);
    assert.deepEqual(errors.getErrorMessages(), messages);
    assert.equal(errors.hasErrors(), messages.length > 0);
    for (const field of fields) assert.equal(errors.isInError(field), true, field);
    assert.equal(errors.isInError('date'), false);
  }
});

test('a backend failure is the one message, marked on no field of the form', () => {
  const errors = Errors.snag('Account 1 not found.');
  assert.deepEqual(errors.getErrorMessages(), ['We hit a snag: Account 1 not found.']);
  assert.equal(errors.isInError('name'), false);
});
