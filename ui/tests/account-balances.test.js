// The account list shows money: each account's balance today and projected, an asset's low
// point below zero, the groups' totals and net worth, refreshed after a change.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { click, visible, waitForValue } from './journey-helpers.js';
import { startLedger, addTransaction, moneyBooks } from './ledger-fixtures.js';

describe('balances on the account list', () => {
  let target;
  let driver;
  let ids;
  const next = new Date().getFullYear() + 1;

  before(async () => {
    ({ target, driver, ids } = await startLedger(moneyBooks('Money')));
  });

  after(() => target?.stop());

  // What the list shows, read in one script call: screens are redrawn while we look.
  const shown = () =>
    driver.executeScript(`
      const text = (e, id) => e.querySelector('[data-testid="' + id + '"]')?.textContent.trim() ?? null;
      const list = document.querySelector('[data-testid="account-list"]');
      const worth = document.querySelector('[data-testid="net-worth"]');
      return {
        worth: worth && [text(worth, 'net-worth-today'), text(worth, 'net-worth-projected')],
        rows: list ? [...list.children].map((e) => e.dataset.testid === 'account-group'
          ? ['#' + e.querySelector('.group-name').textContent.trim(), text(e, 'group-total-today'), text(e, 'group-total-projected')]
          : [e.querySelector('.account-name').textContent.trim(), text(e, 'account-today'), text(e, 'account-projected'), text(e, 'account-low')])
          : [],
      };`);

  const waitForList = (expected) => waitForValue(driver, shown, expected);

  it('shows today, projected, the low point, group totals and net worth', async () => {
    await visible(driver, 'account-list');
    await waitForList({
      worth: ['70.00', '-80.00'],
      rows: [
        ['#Assets', '70.00', '-60.00'],
        ['Bank', '70.00', '-60.00', `Lowest -80.00 on ${next}-03-01`],
        ['#Liabilities', '0.00', '20.00'],
        ['Card', '0.00', '20.00', null],
        ['#Expenses', '30.00', '180.00'],
        ['Food', '30.00', '180.00', null],
      ],
    });
    // The low point is drawn in the warning colour.
    const colour = await driver.executeScript(
      'return getComputedStyle(document.querySelector(\'[data-testid="account-low"]\')).color',
    );
    assert.equal(colour, 'rgb(251, 201, 105)');
  });

  it('refreshes the numbers after a change', async () => {
    await addTransaction(driver, ids, {
      entries: [
        ['Bank', 'Debit', '500', '2021-06-01'],
        ['Card', 'Credit', '500', '2021-06-01'],
      ],
    });
    await click(driver, 'nav-transactions');
    await click(driver, 'nav-accounts');
    await waitForList({
      worth: ['70.00', '-80.00'],
      rows: [
        ['#Assets', '570.00', '440.00'],
        ['Bank', '570.00', '440.00', null],
        ['#Liabilities', '500.00', '520.00'],
        ['Card', '500.00', '520.00', null],
        ['#Expenses', '30.00', '180.00'],
        ['Food', '30.00', '180.00', null],
      ],
    });
  });
});
