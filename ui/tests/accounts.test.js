// The accounts list and the account form: grouping, editing, deleting.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import {
  startWithBooks,
  find,
  visible,
  present,
  click,
  clickLocated,
  typeInto,
  valueOf,
  chosenCaption,
  waitForMessages,
  waitForHeading,
  hasClass,
  invokeInPage,
  seedBooks,
  accountListRows,
  gone,
  WAIT,
} from './journey-helpers.js';

const ZERO = '00000000-0000-0000-0000-000000000000';

async function openEditor(driver, accountName) {
  await visible(driver, 'account-list');
  await clickLocated(
    driver,
    By.xpath(
      `//*[@data-testid="account-card"][.//*[contains(@class,"account-name")][normalize-space(.)="${accountName}"]]//*[@data-testid="edit-account"]`,
    ),
    `no card ${accountName}`,
  );
  await waitForHeading(driver, 'Edit Account');
}

async function accountNamed(driver, name) {
  return (await invokeInPage(driver, 'accounts')).find((a) => a.name === name);
}

describe('accounts', () => {
  let target;
  let driver;

  before(async () => {
    // The welcome About of the first run is not part of these journeys.
    ({ target, driver } = await startWithBooks('Household', [
      ['Wallet', 'Asset', '20'],
      ['Groceries', 'Expense'],
      ['Bank', 'Asset', '100.00'],
    ]));
  });

  after(async () => {
    await target?.stop();
  });

  it('groups the accounts by type, in the order the backend lists them', async () => {
    await driver.wait(async () => (await accountListRows(driver)).length === 5, WAIT);
    assert.deepEqual(await accountListRows(driver), ['# Assets', 'Bank', 'Wallet', '# Expenses', 'Groceries']);
  });

  it('opens the register of a clicked card', async () => {
    await clickLocated(driver, By.css('[data-testid="account-card"]'), 'no account card');
    await driver.wait(async () => hasClass(await find(driver, 'nav-transactions'), 'active'), WAIT);
    await click(driver, 'nav-accounts');
    await visible(driver, 'account-list');
  });

  it('edits an account without changing its type, and updates the same account again', async () => {
    const before = await accountNamed(driver, 'Wallet');
    await openEditor(driver, 'Wallet');
    assert.equal(await valueOf(driver, 'account-name'), 'Wallet');
    assert.equal(await valueOf(driver, 'account-starting-balance'), '20');
    assert.equal(await chosenCaption(driver, 'account-type'), 'Asset');
    assert.equal(await (await find(driver, 'account-type')).isEnabled(), false);
    assert.equal(await (await find(driver, 'save')).getText(), 'Update');

    await typeInto(driver, 'account-name', 'Purse');
    await click(driver, 'save');
    await waitForMessages(driver, ['Account saved.']);
    await typeInto(driver, 'account-starting-balance', '35.5');
    await click(driver, 'save');
    // The message shown is the same as before, so wait for the backend to have the new balance.
    await driver.wait(
      async () => (await accountNamed(driver, 'Purse'))?.starting_balance === '35.5',
      WAIT,
      'second update not stored',
    );
    await waitForMessages(driver, ['Account saved.']);

    const accounts = await invokeInPage(driver, 'accounts');
    assert.equal(accounts.length, 3);
    const purse = accounts.find((a) => a.id === before.id);
    assert.deepEqual(
      { name: purse.name, type: purse.account_type, start: purse.starting_balance },
      { name: 'Purse', type: 'Asset', start: '35.5' },
    );
    await click(driver, 'close');
    await driver.wait(async () => (await accountListRows(driver)).includes('Purse'), WAIT);
  });

  it('refuses a starting balance that is not a number', async () => {
    await openEditor(driver, 'Bank');
    await typeInto(driver, 'account-starting-balance', '12,50');
    await click(driver, 'save');
    await waitForMessages(driver, ['A valid starting balance is required']);
    assert.equal((await accountNamed(driver, 'Bank')).starting_balance, '100.00');
    await click(driver, 'close');
    await click(driver, 'leave-discard'); // what was typed is not kept
  });

  it('offers deletion only for an account without transactions', async () => {
    const bank = await accountNamed(driver, 'Bank');
    const groceries = await accountNamed(driver, 'Groceries');
    const entry = (account, side) => ({
      id: ZERO,
      transaction_id: ZERO,
      date: '2024-03-01',
      description: 'Shop',
      account_id: account.id,
      entry_type: side,
      amount: '42.10',
      balance: null,
    });
    await invokeInPage(driver, 'add_transaction', {
      transaction: { id: ZERO, status: 'Recorded', entries: [entry(groceries, 'Debit'), entry(bank, 'Credit')] },
    });

    await openEditor(driver, 'Bank');
    await gone(driver, 'delete-account');
    await click(driver, 'close');

    await openEditor(driver, 'Purse');
    await visible(driver, 'delete-account');
  });

  it('deletes an account at once and returns to the list', async () => {
    await click(driver, 'delete-account');
    await visible(driver, 'account-list');
    await driver.wait(async () => !(await accountListRows(driver)).includes('Purse'), WAIT);
    assert.deepEqual(await accountListRows(driver), ['# Assets', 'Bank', '# Expenses', 'Groceries']);
    assert.equal(await accountNamed(driver, 'Purse'), undefined);
  });

  it('the plus icon opens a new account form that can add several accounts', async () => {
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    assert.equal(await present(driver, 'info-box'), false, 'accounts exist already');
    await typeInto(driver, 'account-name', 'Card');
    await (
      await find(driver, 'account-type')
    )
      .findElement(By.xpath('./option[normalize-space(.)="Liability"]'))
      .click();
    await click(driver, 'save');
    await waitForMessages(driver, ['Account saved.']);
    await click(driver, 'save');
    const cardAccounts = async () => (await invokeInPage(driver, 'accounts')).filter((a) => a.name === 'Card');
    await driver.wait(async () => (await cardAccounts()).length === 2, WAIT, 'second account not stored');
    await waitForMessages(driver, ['Account saved.']);
    const cards = await cardAccounts();
    assert.equal(cards.length, 2);
    assert.ok(cards.every((a) => a.account_type === 'Liability'));
    // Deleting from a new account's form only returns to the list.
    await click(driver, 'delete-account');
    await visible(driver, 'account-list');
    const expected = ['# Assets', 'Bank', '# Liabilities', 'Card', 'Card', '# Expenses', 'Groceries'];
    let shown;
    await driver
      .wait(async () => JSON.stringify((shown = await accountListRows(driver))) === JSON.stringify(expected), WAIT)
      .catch(() => assert.deepEqual(shown, expected));
  });

  it('goes to the new account form by itself once the last account is deleted', async () => {
    await seedBooks(driver, 'Solo', [['Only', 'Equity']]);
    assert.deepEqual(await accountListRows(driver), ['# Equity', 'Only']);
    await openEditor(driver, 'Only');
    await click(driver, 'delete-account');
    await waitForHeading(driver, 'New Account');
    assert.deepEqual(await invokeInPage(driver, 'accounts'), []);
    // Two books files are known now, so the first-account box stays away.
    assert.equal(await present(driver, 'info-box'), false);
    assert.equal(await hasClass(await find(driver, 'nav-transactions'), 'inert'), true);
  });
});
