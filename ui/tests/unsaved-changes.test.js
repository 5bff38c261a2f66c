// Closing a form that holds unsaved changes asks first (Save, Discard, Keep editing), in the
// transaction, schedule, account and books editors and when the screen is switched; each answer
// does what it says, and a form closed unchanged or after saving asks nothing.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import {
  find,
  click,
  choose,
  typeInto,
  valueOf,
  visible,
  dialogOpen,
  waitForHeading,
  waitForMessages,
  invokeInPage,
  press,
  checkAccessibility,
  WAIT,
} from './journey-helpers.js';
import { startLedger, openRegister, openRow, storedRegister, dayText } from './ledger-fixtures.js';

describe('unsaved changes', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Careful',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Groceries', 'Expense'],
      ],
      transactions: [
        {
          entries: [
            ['Groceries', 'Debit', '5', dayText(-3), 'Bread'],
            ['Bank', 'Credit', '5', dayText(-3), 'Bread'],
          ],
        },
      ],
    }));
  });

  after(() => target?.stop());

  const asked = () => dialogOpen(driver, 'leave-question');

  async function answer(button) {
    await driver.wait(asked, WAIT, 'the question was not asked');
    await click(driver, button);
    await driver.wait(async () => !(await asked()), WAIT, 'the question stayed open');
  }

  async function newTransaction() {
    await openRegister(driver, 'Bank');
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
  }

  it('asks nothing when a form is closed unchanged or after it was saved', async () => {
    await newTransaction();
    await click(driver, 'close');
    await visible(driver, 'register');
    await openRow(driver, 'Bread');
    await (await find(driver, 'description')).sendKeys(Key.ESCAPE);
    await visible(driver, 'register');

    await click(driver, 'add-transaction');
    await typeInto(driver, 'description', 'Milk');
    await typeInto(driver, 'amount', '2');
    await choose(driver, 'debit-account', 'Groceries');
    await choose(driver, 'credit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    await click(driver, 'nav-accounts');
    await waitForHeading(driver, 'Accounts');
    assert.equal(await asked(), false);
  });

  it('keeps editing, discards or saves an edited transaction as answered', async () => {
    await newTransaction();
    await typeInto(driver, 'description', 'Cheese');
    await click(driver, 'close');
    await driver.wait(asked, WAIT, 'the question was not asked');
    await checkAccessibility(driver);
    await answer('leave-keep');
    await waitForHeading(driver, 'New Transaction');
    assert.equal(await valueOf(driver, 'description'), 'Cheese');

    // Escape asks too; Save with the form incomplete keeps it open with its messages.
    await (await find(driver, 'description')).sendKeys(Key.ESCAPE);
    await answer('leave-save');
    await waitForMessages(driver, ['A valid amount is required']);
    await waitForHeading(driver, 'New Transaction');

    await press(driver, Key.ESCAPE);
    await answer('leave-discard');
    await visible(driver, 'register');
    assert.equal((await storedRegister(driver, ids, 'Bank')).length, 2);

    // Switching screens asks; Save saves, then the screen changes.
    await click(driver, 'add-transaction');
    await typeInto(driver, 'description', 'Eggs');
    await typeInto(driver, 'amount', '3');
    await choose(driver, 'debit-account', 'Groceries');
    await choose(driver, 'credit-account', 'Bank');
    await click(driver, 'nav-schedules');
    await answer('leave-save');
    await waitForHeading(driver, 'Schedules');
    const descriptions = (await storedRegister(driver, ids, 'Bank')).map((t) => t.entries[0].description);
    assert.deepEqual(descriptions.sort(), ['Bread', 'Eggs', 'Milk']);
  });

  it('asks before leaving an edited schedule, account or books form', async () => {
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await typeInto(driver, 'schedule-name', 'Gym');
    await press(driver, Key.ESCAPE);
    await answer('leave-discard');
    await waitForHeading(driver, 'Schedules');
    assert.deepEqual(await invokeInPage(driver, 'schedules'), []);

    await click(driver, 'nav-accounts');
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    await typeInto(driver, 'account-name', 'Wallet');
    await click(driver, 'nav-transactions');
    await answer('leave-save');
    await visible(driver, 'register-list');
    assert.ok((await invokeInPage(driver, 'accounts')).some((a) => a.name === 'Wallet'));

    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await typeInto(driver, 'books-name', 'Other');
    await click(driver, 'close');
    await answer('leave-keep');
    assert.equal(await valueOf(driver, 'books-name'), 'Other');
    await click(driver, 'close');
    await answer('leave-discard');
    await waitForHeading(driver, 'Accounts');
    assert.equal((await invokeInPage(driver, 'config')).recent_files.length, 1);
  });

  it('asks before an undo closes an edited form', async () => {
    await click(driver, 'nav-transactions');
    await openRegister(driver, 'Bank');
    await click(driver, 'add-transaction');
    await typeInto(driver, 'description', 'Tea');
    await typeInto(driver, 'amount', '4');
    await choose(driver, 'debit-account', 'Groceries');
    await choose(driver, 'credit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    await visible(driver, 'undo-notice-undo');
    await click(driver, 'close');
    await visible(driver, 'register');
    const stored = async () => (await storedRegister(driver, ids, 'Bank')).map((t) => t.entries[0].description).sort();

    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
    await typeInto(driver, 'description', 'Jam');
    await click(driver, 'undo-notice-undo');
    await answer('leave-keep');
    await waitForHeading(driver, 'New Transaction');
    assert.equal(await valueOf(driver, 'description'), 'Jam');
    assert.ok((await stored()).includes('Tea'), 'the undo went ahead while the editor was kept');

    await click(driver, 'undo-notice-undo');
    await answer('leave-discard');
    await visible(driver, 'register');
    await driver.wait(async () => !(await stored()).includes('Tea'), WAIT, 'the undo did not happen');
    assert.ok(!(await stored()).includes('Jam'));
  });
});
