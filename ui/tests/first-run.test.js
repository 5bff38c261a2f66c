// First run on a fresh HOME: the welcome About, the New Books form and the first account.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  startSeeded,
  find,
  visible,
  present,
  click,
  typeInto,
  valueOf,
  chosenCaption,
  waitForMessages,
  waitForHeading,
  hasClass,
  dialogOpen,
  invokeInPage,
  reloadPage,
  gone,
  WAIT,
} from './journey-helpers.js';

describe('first run', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startSeeded());
  });

  after(() => target?.stop());

  it('welcomes with the About dialog that only "Ok" closes', async () => {
    await driver.wait(() => dialogOpen(driver, 'about-dialog'), WAIT, 'welcome not shown');
    const version = await visible(driver, 'about-version');
    assert.equal(await version.getText(), 'Version 0.1.0-alpha');
    const contact = await find(driver, 'about-contact');
    assert.equal(await contact.getText(), 'Join our Discord');
    assert.equal(await contact.getAttribute('href'), (await invokeInPage(driver, 'about')).contact);
    assert.equal(await present(driver, 'dialog-close-icon'), false);
    assert.equal(await (await find(driver, 'dialog-ok')).getText(), 'Ok');
    await click(driver, 'dialog-ok');
    await driver.wait(async () => !(await dialogOpen(driver, 'about-dialog')), WAIT);
  });

  it('greys Transactions and Schedules while there are no accounts', async () => {
    for (const id of ['nav-transactions', 'nav-schedules']) {
      const entry = await find(driver, id);
      assert.equal(await hasClass(entry, 'inert'), true, id);
      assert.match(await entry.getCssValue('color'), /^rgba?\(85, 85, 85(, 1)?\)$/);
      await entry.click();
    }
    // The clicks did nothing: still the New Books form.
    await visible(driver, 'books-form');
  });

  it('checks the books name before creating the books', async () => {
    const info = await visible(driver, 'info-box');
    assert.equal(
      await info.getText(),
      'To get started give your first set of accounts a name. For example, Personal Finances.',
    );
    await waitForHeading(driver, 'New Books');
    assert.equal(await present(driver, 'close'), false, 'no Close before any books exist');

    const cases = [
      { name: '', expected: ['Name is required'] },
      { name: 'Home/Budget', expected: ['Name must be alphanumeric'] },
      { name: 'Café', expected: ['Name must be alphanumeric'] },
    ];
    for (const { name, expected } of cases) {
      await typeInto(driver, 'books-name', name);
      await click(driver, 'save');
      await waitForMessages(driver, expected);
      assert.equal(await hasClass(await find(driver, 'books-name'), 'error-field'), true, name);
    }

    // Without the starter set, so the books lead to their first account.
    await click(driver, 'starter-none');
    await typeInto(driver, 'books-name', 'Personal Finances 2024');
    await click(driver, 'save');
    await waitForHeading(driver, 'New Account');
    const config = await invokeInPage(driver, 'config');
    assert.equal(config.last_file.name, 'Personal Finances 2024');
    assert.equal(config.recent_files.length, 1);
  });

  it('leads to the first account with its information box and checks', async () => {
    const info = await visible(driver, 'info-box');
    assert.equal(
      await info.getText(),
      'Add your first account. For example, your main bank account used for everyday transactions.',
    );
    assert.equal(await valueOf(driver, 'account-name'), '');
    assert.equal(await valueOf(driver, 'account-starting-balance'), '0');
    assert.equal(await chosenCaption(driver, 'account-type'), 'Asset');
    assert.equal(await (await find(driver, 'save')).getText(), 'Add');

    const cases = [
      { name: '', balance: '0', expected: ['Name is required'], field: 'account-name' },
      {
        name: 'Bank',
        balance: '',
        expected: ['A valid starting balance is required'],
        field: 'account-starting-balance',
      },
      {
        name: 'Bank',
        balance: 'ten',
        expected: ['A valid starting balance is required'],
        field: 'account-starting-balance',
      },
      {
        name: '',
        balance: 'x',
        expected: ['Name is required', 'A valid starting balance is required'],
        field: 'account-name',
      },
    ];
    for (const { name, balance, expected, field } of cases) {
      await typeInto(driver, 'account-name', name);
      await typeInto(driver, 'account-starting-balance', balance);
      await click(driver, 'save');
      await waitForMessages(driver, expected);
      assert.equal(await hasClass(await find(driver, field), 'error-field'), true, field);
    }
    assert.deepEqual(await invokeInPage(driver, 'accounts'), [], 'nothing sent while the form is in error');

    await typeInto(driver, 'account-name', 'Bank');
    await typeInto(driver, 'account-starting-balance', '-12.50');
    await click(driver, 'save');
    await waitForMessages(driver, ['Account saved.']);
    // The form stays on a new account with the fields as typed.
    await waitForHeading(driver, 'New Account');
    assert.equal(await valueOf(driver, 'account-name'), 'Bank');
    await gone(driver, 'info-box');

    const accounts = await invokeInPage(driver, 'accounts');
    assert.equal(accounts.length, 1);
    assert.deepEqual(
      { name: accounts[0].name, type: accounts[0].account_type, start: accounts[0].starting_balance },
      { name: 'Bank', type: 'Asset', start: '-12.50' },
    );
    assert.equal(await hasClass(await find(driver, 'nav-transactions'), 'inert'), false);
  });

  it('keeps the About dialog without its close icon for the rest of the run', async () => {
    await target.menu('about');
    await driver.wait(() => dialogOpen(driver, 'about-dialog'), WAIT);
    assert.equal(await present(driver, 'dialog-close-icon'), false);
    await click(driver, 'dialog-ok');
    await driver.wait(async () => !(await dialogOpen(driver, 'about-dialog')), WAIT);
  });

  it('does not welcome again once books exist, and then offers the close icon', async () => {
    await reloadPage(driver);
    await visible(driver, 'account-list');
    assert.equal(await dialogOpen(driver, 'about-dialog'), false);
    await target.menu('about');
    await driver.wait(() => dialogOpen(driver, 'about-dialog'), WAIT);
    await click(driver, 'dialog-close-icon');
    await driver.wait(async () => !(await dialogOpen(driver, 'about-dialog')), WAIT);
  });
});
