// The transaction editor: simple and compound transactions, their checks,
// totals and the records sent; update and delete return to the register.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  find,
  visible,
  click,
  typeInto,
  valueOf,
  choose,
  chosenCaption,
  waitForMessages,
  waitForHeading,
  hasClass,
  present,
  reloadPage,
  invokeInPage,
  WAIT,
  countOf,
} from './journey-helpers.js';
import {
  startLedger,
  addTransaction,
  openRegister,
  openRow,
  registerRows,
  waitForRowCount,
  storedRegister,
  inError,
  dayText,
  typeDate,
  dateText,
} from './ledger-fixtures.js';

describe('transaction editor', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Editor',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Groceries', 'Expense'],
        ['Salary', 'Revenue'],
      ],
      displayFormat: 'ISO',
    }));
  });

  after(() => target?.stop());

  async function newTransaction() {
    await openRegister(driver, 'Bank');
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
  }

  it('checks a new simple transaction, then records it as a debit and a credit and stays open', async () => {
    await newTransaction();
    assert.equal(await valueOf(driver, 'amount'), '');
    assert.equal(await (await find(driver, 'recorded')).isSelected(), false);
    await click(driver, 'save');
    await waitForMessages(driver, ['Description is required', 'A valid amount is required']);
    assert.equal(await inError(driver, 'description'), true);
    assert.equal(await inError(driver, 'amount'), true);

    await typeInto(driver, 'description', 'Lunch');
    await typeInto(driver, 'amount', '12.50');
    await choose(driver, 'debit-account', 'Groceries');
    await choose(driver, 'credit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    await waitForHeading(driver, 'New Transaction');

    const [stored] = await storedRegister(driver, ids, 'Bank');
    assert.equal(stored.status, 'Projected');
    assert.equal(stored.schedule_id, null);
    assert.deepEqual(
      stored.entries.map((e) => [e.account_id, e.entry_type, e.amount, e.description, e.date]),
      [
        [ids.Groceries, 'Debit', '12.50', 'Lunch', dayText()],
        [ids.Bank, 'Credit', '12.50', 'Lunch', dayText()],
      ],
    );

    // "Add" again records a second transaction from the same form. The message shown is the
    // same as before, so wait for the second transaction itself.
    await click(driver, 'save');
    await driver.wait(
      async () => (await storedRegister(driver, ids, 'Bank')).length === 2,
      WAIT,
      'second transaction not stored',
    );
    await waitForMessages(driver, ['Transaction saved.']);
    await click(driver, 'close');
    await waitForRowCount(driver, 2);
    const rows = await registerRows(driver);
    assert.deepEqual(
      rows.map((r) => [r.description, r.credit, r.balance, r.others]),
      [
        ['Lunch', '12.50', '87.50', ['Groceries']],
        ['Lunch', '12.50', '75.00', ['Groceries']],
      ],
    );
  });

  it('asks for both accounts when double entry is enforced', async () => {
    await invokeInPage(driver, 'update_settings', { settings: { require_double_entry: true } });
    await reloadPage(driver);
    try {
      await newTransaction();
      await typeInto(driver, 'description', 'Bread');
      await typeInto(driver, 'amount', '4');
      await choose(driver, 'debit-account', 'Groceries');
      await click(driver, 'save');
      await waitForMessages(driver, ['Account is required']);
      assert.equal(await inError(driver, 'credit-account'), true);
      assert.equal(await inError(driver, 'debit-account'), false);
    } finally {
      await invokeInPage(driver, 'update_settings', { settings: { require_double_entry: false } });
      await reloadPage(driver);
    }
  });

  it('sends a one-sided simple transaction when double entry is not enforced', async () => {
    await newTransaction();
    await typeInto(driver, 'description', 'Cash found');
    await typeInto(driver, 'amount', '0');
    await choose(driver, 'debit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    const found = (await storedRegister(driver, ids, 'Bank')).find((t) => t.entries[0].description === 'Cash found');
    assert.deepEqual(
      found.entries.map((e) => [e.account_id, e.entry_type, e.amount]),
      [[ids.Bank, 'Debit', '0']],
    );

    // It opens again in simple mode with the other side at "None".
    await click(driver, 'close');
    await openRow(driver, 'Cash found');
    await visible(driver, 'simple-entry');
    assert.equal(await chosenCaption(driver, 'debit-account'), 'Bank');
    assert.equal(await chosenCaption(driver, 'credit-account'), 'None');
    await click(driver, 'close');
  });

  it('refuses a date that does not exist instead of sending the last good one', async () => {
    await newTransaction();
    await typeDate(driver, 'date', '2023-02-30');
    await typeInto(driver, 'description', 'Odd day');
    await typeInto(driver, 'amount', '3');
    await choose(driver, 'debit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Date is required']);
    assert.equal(await inError(driver, 'date'), true);
    assert.equal(await dateText(driver, 'date'), '2023-02-30');

    await typeDate(driver, 'date', '2023-02-28');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    const found = (await storedRegister(driver, ids, 'Bank')).find((t) => t.entries[0].description === 'Odd day');
    assert.equal(found.entries[0].date, '2023-02-28');
    await click(driver, 'close');
  });

  it('balances a compound transaction before sending it', async () => {
    await newTransaction();
    await click(driver, 'compound');
    await visible(driver, 'compound-entry');
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), true);

    await typeInto(driver, 'row-0-debit', '10');
    // A positive debit closes the row's credit column; clearing it opens it again.
    await driver.wait(async () => !(await (await find(driver, 'row-0-credit')).isEnabled()), WAIT);
    await typeInto(driver, 'row-0-debit', '');
    await driver.wait(async () => (await find(driver, 'row-0-credit')).isEnabled(), WAIT);
    await typeInto(driver, 'row-0-debit', '10');
    await typeInto(driver, 'row-1-credit', '7.50');
    await driver.wait(async () => (await valueOf(driver, 'credit-total')) === '7.50', WAIT);
    assert.equal(await valueOf(driver, 'debit-total'), '10');
    assert.equal(await (await find(driver, 'row-1-debit')).isEnabled(), false);

    await typeInto(driver, 'row-0-description', 'Pay');
    await typeInto(driver, 'row-1-description', 'Pay');
    await choose(driver, 'row-0-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Account is required', 'Totals should balance']);
    assert.equal(await inError(driver, 'row-1-account'), true);
    assert.equal(await inError(driver, 'row-0-account'), false);

    await choose(driver, 'row-1-account', 'Salary');
    await click(driver, 'save');
    await waitForMessages(driver, ['Totals should balance']);

    await typeInto(driver, 'row-1-credit', '10.00');
    await driver.wait(async () => (await valueOf(driver, 'credit-total')) === '10.00', WAIT);
    await click(driver, 'recorded');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    const pay = (await storedRegister(driver, ids, 'Bank')).find((t) => t.entries[0].description === 'Pay');
    assert.equal(pay.status, 'Recorded');
    assert.deepEqual(
      pay.entries.map((e) => [e.account_id, e.entry_type, e.amount]),
      [
        [ids.Bank, 'Debit', '10'],
        [ids.Salary, 'Credit', '10.00'],
      ],
    );

    // Rows come and go; the last two stay.
    await click(driver, 'add-row');
    await driver.wait(async () => (await countOf(driver, '[data-testid="entry-row"]')) === 3, WAIT);
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), false);
    await click(driver, 'remove-row');
    await click(driver, 'remove-row');
    await driver.wait(async () => (await countOf(driver, '[data-testid="entry-row"]')) === 2, WAIT);
    await click(driver, 'close');
  });

  it('opens entries that differ in description in compound mode, which cannot be left', async () => {
    await addTransaction(driver, ids, {
      entries: [
        ['Bank', 'Debit', '30', '2023-02-01', 'Refund'],
        ['Groceries', 'Credit', '30', '2023-02-01', 'Returned goods'],
      ],
    });
    await reloadPage(driver);
    await openRegister(driver, 'Bank');
    await openRow(driver, 'Refund');
    await visible(driver, 'compound-entry');
    const box = await find(driver, 'compound');
    assert.equal(await box.isSelected(), true);
    assert.equal(await box.isEnabled(), false);
    assert.equal(await valueOf(driver, 'row-0-debit'), '30');
    assert.equal(await valueOf(driver, 'row-1-credit'), '30');
    assert.equal(await (await find(driver, 'recorded')).isSelected(), true);
    await click(driver, 'close');
  });

  it('updates a transaction and returns to the register, then deletes it', async () => {
    await openRegister(driver, 'Bank');
    await openRow(driver, 'Refund');
    await typeInto(driver, 'row-0-debit', '35');
    await typeInto(driver, 'row-1-credit', '35');
    await click(driver, 'save');
    await visible(driver, 'register-list');
    await driver.wait(
      async () => (await registerRows(driver)).some((r) => r.description === 'Refund' && r.debit === '35.00'),
      WAIT,
    );

    await openRow(driver, 'Refund');
    await click(driver, 'delete-transaction');
    await visible(driver, 'register-list');
    await driver.wait(async () => !(await registerRows(driver)).some((r) => r.description === 'Refund'), WAIT);
    assert.equal(
      (await storedRegister(driver, ids, 'Bank')).some((t) => t.entries[0].description === 'Refund'),
      false,
    );
  });

  it('reports the refusal to delete a transaction never stored', async () => {
    await newTransaction();
    await click(driver, 'delete-transaction');
    const [message] = await driver.wait(async () => {
      const texts = await driver.executeScript(
        'return [...document.querySelectorAll(\'[data-testid="messages"] p\')].map((p) => p.textContent)',
      );
      return texts.length > 0 ? texts : null;
    }, WAIT);
    assert.match(message, /^We hit a snag: /);
    assert.equal(await present(driver, 'transaction-form'), true);
    await click(driver, 'close');
  });
});
