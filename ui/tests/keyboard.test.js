// The keyboard alone: the left menu, account cards, register rows and schedule cards open with
// Enter; arrow keys move through the register; forms start in their first field, save with
// Enter and close with Escape; Delete is the last Tab stop of the transaction editor; the native
// menu's shortcuts and File › Open Recent (desktop).
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import {
  find,
  visible,
  click,
  typeInto,
  choose,
  valueOf,
  waitForHeading,
  headingText,
  waitForMessages,
  reloadPage,
  invokeInPage,
  focusedId,
  press,
  WAIT,
} from './journey-helpers.js';
import { startLedger, dayText, registerRows, waitForRowCount, ZERO } from './ledger-fixtures.js';

async function waitForFocus(driver, id) {
  let last;
  try {
    await driver.wait(async () => (last = await focusedId(driver)) === id, WAIT);
  } catch {
    throw new Error(`focus on ${JSON.stringify(last)}, expected ${JSON.stringify(id)}`);
  }
}

/** Focuses the element as Tab would reach it, then presses the keys. */
async function focusAndPress(driver, element, ...keys) {
  await driver.executeScript('arguments[0].focus()', element);
  await press(driver, ...keys);
}

/** The register row that has the focus, by its index, or null. */
async function focusedRow(driver) {
  return driver.executeScript(
    'const e = document.activeElement; return e?.dataset?.testid === "register-row" ? Number(e.dataset.index) : null',
  );
}

describe('keyboard', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Keys',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Food', 'Expense'],
      ],
      transactions: [1, 2, 3, 4, 5].map((n) => ({
        entries: [
          ['Food', 'Debit', `${n}`, dayText(-10 + n), `Meal ${n}`],
          ['Bank', 'Credit', `${n}`, dayText(-10 + n), `Meal ${n}`],
        ],
      })),
    }));
    const accounts = await invokeInPage(driver, 'accounts');
    const bank = accounts.find((a) => a.name === 'Bank').id;
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Rent',
        period: 'Months',
        frequency: 1,
        start_date: dayText(3),
        end_date: 'null',
        last_date: 'null',
        entries: [{ schedule_id: ZERO, description: 'Rent', account_id: bank, entry_type: 'Credit', amount: '700' }],
      },
    });
    await reloadPage(driver);
  });

  after(async () => {
    await target?.stop();
  });

  it('opens screens, account cards and schedule cards with Enter', async () => {
    await waitForHeading(driver, 'Accounts');
    await focusAndPress(driver, await find(driver, 'nav-schedules'), Key.ENTER);
    await waitForHeading(driver, 'Schedules');
    const card = await (await find(driver, 'schedule-card')).findElement({ css: 'button' });
    await focusAndPress(driver, card, Key.ENTER);
    await waitForHeading(driver, 'Edit Schedule');
    await waitForFocus(driver, 'schedule-name');
    await press(driver, Key.ESCAPE);
    await waitForHeading(driver, 'Schedules');

    await focusAndPress(driver, await find(driver, 'nav-accounts'), Key.ENTER);
    await waitForHeading(driver, 'Accounts');
    const bank = await driver.executeScript(
      `return [...document.querySelectorAll('[data-testid="account-card"] .account-name')]
         .find((b) => b.textContent.trim() === 'Bank')`,
    );
    await focusAndPress(driver, bank, Key.ENTER);
    await visible(driver, 'register');
    assert.equal(await headingText(driver), null);
  });

  it('moves through the register with the arrow keys and opens the row with Enter', async () => {
    await click(driver, 'nav-transactions');
    await choose(driver, 'register-account', 'Bank');
    await waitForRowCount(driver, 5);
    const grid = await find(driver, 'register');
    assert.equal(await grid.getAttribute('tabindex'), '0', 'the register is a Tab stop');
    assert.equal(await grid.getAttribute('role'), 'grid');
    await focusAndPress(driver, grid, Key.HOME);
    assert.equal(await focusedRow(driver), 0);
    await press(driver, Key.ARROW_DOWN, Key.ARROW_DOWN);
    assert.equal(await focusedRow(driver), 2);
    await press(driver, Key.ARROW_UP);
    assert.equal(await focusedRow(driver), 1);
    await press(driver, Key.END);
    assert.equal(await focusedRow(driver), 4);
    await press(driver, Key.ARROW_DOWN); // stays on the last row
    assert.equal(await focusedRow(driver), 4);
    await press(driver, Key.ARROW_UP);
    const rows = await registerRows(driver);
    await press(driver, Key.ENTER);
    await waitForHeading(driver, 'Edit Transaction');
    assert.equal(await valueOf(driver, 'description'), rows.find((r) => r.index === 3).description);
  });

  it('starts the transaction editor in its first field and keeps Delete as the last Tab stop', async () => {
    await waitForFocus(driver, 'date');
    const order = [];
    for (let step = 0; step < 20; step += 1) {
      const id = await focusedId(driver);
      if (order.includes(id)) break;
      order.push(id);
      await press(driver, Key.TAB);
    }
    assert.equal(order[0], 'date');
    const formStops = order.slice(0, order.indexOf('delete-transaction') + 1);
    assert.deepEqual(formStops, [
      'date',
      'description',
      'amount',
      'debit-account',
      'credit-account',
      'compound',
      'recorded',
      'close',
      'save',
      'make-rule',
      'schedule-transaction',
      'delete-transaction',
    ]);
  });

  it('leaves the editor with Escape as Close does, and saves with Enter in a field', async () => {
    await (await find(driver, 'description')).sendKeys(Key.ESCAPE);
    await visible(driver, 'register');
    await waitForRowCount(driver, 5);

    await focusAndPress(driver, await find(driver, 'add-transaction'), Key.ENTER);
    await waitForHeading(driver, 'New Transaction');
    await waitForFocus(driver, 'date');
    await typeInto(driver, 'description', 'Groceries');
    await typeInto(driver, 'amount', '12.5');
    await choose(driver, 'debit-account', 'Food');
    await choose(driver, 'credit-account', 'Bank');
    await (await find(driver, 'amount')).sendKeys(Key.ENTER);
    await waitForMessages(driver, ['Transaction saved.']);
    await press(driver, Key.ESCAPE);
    await waitForRowCount(driver, 6);
  });

  it('saves the schedule, account and books forms with Enter and leaves them with Escape', async () => {
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await waitForFocus(driver, 'schedule-name');
    await (await find(driver, 'schedule-name')).sendKeys('Empty', Key.ENTER);
    // Saving was tried: the empty rows are refused with the form's own messages.
    await driver.wait(
      async () =>
        (await driver.executeScript(
          'return document.querySelectorAll(\'[data-testid="messages"] .error-msg\').length',
        )) > 0,
      WAIT,
      'Enter did not save the schedule form',
    );
    // The name typed is not saved: leaving asks first, and Discard leaves.
    await press(driver, Key.ESCAPE);
    await click(driver, 'leave-discard');
    await waitForHeading(driver, 'Schedules');

    await click(driver, 'nav-accounts');
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    await waitForFocus(driver, 'account-name');
    await (await find(driver, 'account-name')).sendKeys('Wallet', Key.ENTER);
    await waitForMessages(driver, ['Account saved.']);
    await press(driver, Key.ESCAPE);
    await waitForHeading(driver, 'Accounts');

    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await waitForFocus(driver, 'books-name');
    await press(driver, Key.ESCAPE);
    await waitForHeading(driver, 'Accounts');
  });

  it('reaches the browser-mode menu bar by keyboard', async (t) => {
    if (target.kind !== 'browser') return t.skip('the desktop has the native menu');
    await focusAndPress(driver, await find(driver, 'menu-preferences'), Key.ENTER);
    await waitForHeading(driver, 'Settings');
  });

  it('has the native shortcuts Ctrl+, Ctrl+N and Ctrl+O', async (t) => {
    if (target.kind !== 'desktop') return t.skip('only the native menu has them');
    await click(driver, 'nav-accounts');
    await waitForHeading(driver, 'Accounts');
    // Pressed on the window: WebKitWebDriver's keys reach the page only.
    assert.equal(await target.shortcut('<Control>comma'), true);
    await waitForHeading(driver, 'Settings');
    assert.equal(await target.shortcut('<Control>n'), true);
    await waitForHeading(driver, 'New Books');
    await press(driver, Key.ESCAPE);
    await waitForHeading(driver, 'Accounts');
    await target.setNextOpenFile(null); // the dialog answers "cancelled"
    assert.equal(await target.shortcut('<Control>o'), true);
    await driver.wait(
      async () => (await target.consoleMessages()).includes('event file-open'),
      WAIT,
      'Ctrl+O raised no Open',
    );
  });

  it('opens a file of File › Open Recent as Open does', async (t) => {
    if (target.kind !== 'desktop') return t.skip('only the native menu has Open Recent');
    const keys = (await invokeInPage(driver, 'config')).recent_files[0];
    await invokeInPage(driver, 'new_file', { name: 'Other' });
    await reloadPage(driver);
    await waitForHeading(driver, 'New Account'); // the new books have no accounts yet
    await target.menu(`recent:${keys.path}`);
    await waitForHeading(driver, 'Accounts');
    await driver.wait(
      async () => (await invokeInPage(driver, 'accounts')).some((a) => a.name === 'Bank'),
      WAIT,
      'the recent books were not opened',
    );
    const recent = (await invokeInPage(driver, 'config')).recent_files.map((f) => f.path);
    assert.equal(recent[0], keys.path, 'the opened books lead the recent list');
  });
});
