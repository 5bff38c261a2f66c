// At 800x600 every editor and the register can still be used: what lies beyond the window
// (the Credit column, the totals, the Save button) is reached by scrolling, and the register
// fits all its columns, Credit and Balance in view, with no sideways scroll bar.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { find, visible, click, present, waitForHeading, reachable, smallestWindow } from './journey-helpers.js';
import { startLedger, dayText, openRegister, openRow, waitForRowCount } from './ledger-fixtures.js';

async function assertReachable(driver, ids) {
  for (const id of ids) assert.equal(await reachable(driver, id), true, `${id} cannot be reached`);
}

describe('small window', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Small',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Groceries and household supplies', 'Expense'],
      ],
      transactions: Array.from({ length: 40 }, (_, n) => ({
        entries: [
          ['Groceries and household supplies', 'Debit', `${1000 + n}.25`, dayText(n - 30), `Weekly shop ${n}`],
          ['Bank', 'Credit', `${1000 + n}.25`, dayText(n - 30), `Weekly shop ${n}`],
        ],
      })),
    }));
    await smallestWindow(driver);
  });

  after(async () => {
    await target?.stop();
  });

  it("shows the register's Credit and Balance columns without scrolling sideways", async () => {
    await openRegister(driver, 'Bank');
    await waitForRowCount(
      driver,
      await driver.executeScript('return document.querySelectorAll(\'[data-testid="register-row"]\').length'),
    );
    const list = await find(driver, 'register-list');
    const wide = await driver.executeScript('return arguments[0].scrollWidth > arguments[0].clientWidth', list);
    assert.equal(wide, false, 'at 800 pixels the register is wider than its area');
    const cut = await driver.executeScript(
      `const row = document.querySelector('[data-testid="register-row"]');
       const credit = row.querySelector('[data-testid="credit"]');
       const balance = row.querySelector('[data-testid="balance"]');
       credit.dataset.testid = 'small-credit';
       balance.dataset.testid = 'small-balance';
       return [credit, balance].filter((cell) => cell.scrollWidth > cell.clientWidth).map((cell) => cell.textContent);`,
    );
    assert.deepEqual(cut, [], 'amounts cut off');
    await assertReachable(driver, ['small-credit', 'small-balance']);
  });

  it('collapses the balance chart by itself, and shows it when asked', async () => {
    await openRegister(driver, 'Bank');
    const expanded = async () =>
      (await find(driver, 'chart-toggle')).getAttribute('aria-expanded').then((value) => value === 'true');
    assert.equal(await expanded(), false, 'the chart takes the register rows');
    assert.equal(await present(driver, 'balance-chart'), false);
    await click(driver, 'chart-toggle');
    await visible(driver, 'balance-chart');
    assert.equal(await expanded(), true);
    // Shown by the user, it stays shown as the screens change.
    await click(driver, 'nav-accounts');
    await openRegister(driver, 'Bank');
    await visible(driver, 'balance-chart');
  });

  it("reaches the compound transaction editor's Credit column, totals and buttons", async () => {
    await openRegister(driver, 'Bank');
    await openRow(driver, 'Weekly shop 31');
    await click(driver, 'compound');
    await visible(driver, 'compound-entry');
    await click(driver, 'add-row');
    await click(driver, 'add-row');
    await assertReachable(driver, ['row-3-credit', 'row-0-credit', 'credit-total', 'debit-total', 'save', 'close']);
    await click(driver, 'close');
    await click(driver, 'leave-discard'); // what was typed is not kept
    await visible(driver, 'register');
  });

  it("reaches the simple transaction editor's pickers and buttons", async () => {
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
    await assertReachable(driver, ['amount', 'credit-account', 'save', 'delete-transaction']);
    await click(driver, 'close');
  });

  it("reaches the schedule editor's Credit column, totals and buttons", async () => {
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await click(driver, 'add-row');
    await click(driver, 'add-row');
    await assertReachable(driver, ['row-2-credit', 'credit-total', 'end-date', 'no-end-date', 'save', 'close']);
    await click(driver, 'close');
    await click(driver, 'leave-discard'); // what was typed is not kept
  });

  it("reaches the account and books editors' buttons and the settings", async () => {
    await click(driver, 'nav-accounts');
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    await assertReachable(driver, ['account-starting-balance', 'account-type', 'save', 'close']);
    await click(driver, 'close');
    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await assertReachable(driver, ['books-name', 'save', 'close']);
    await click(driver, 'close');
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    await assertReachable(driver, ['double-entry', 'display-date-format', 'import-date-format', 'higher-contrast']);
  });
});
