// The Budget screen: budgets set on the screen, a purchase recorded and a scheduled bill shown
// as spent and still scheduled, an overspent budget in the warning colour, unbudgeted spending,
// the month's budget beside spending in the account list and the Forecast table, a budget
// changed where it stands and the change undone, the months either side.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { click, find, visible, waitForValue, choose, typeInto, reloadPage, WAIT } from './journey-helpers.js';
import { startLedger, addTransaction } from './ledger-fixtures.js';

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const now = new Date();
const inMonth = (k, day) => iso(new Date(now.getFullYear(), now.getMonth() + k, day));
const monthText = (k) => inMonth(k, 1).slice(0, 7);

const spend = (account, amount, date, status = 'Recorded') => ({
  status,
  entries: [
    [account, 'Debit', amount, date, account],
    ['Bank', 'Credit', amount, date, account],
  ],
});

describe('the Budget screen', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Budget',
      accounts: [
        ['Bank', 'Asset', '5000.00'],
        ['Salary', 'Revenue'],
        ['Groceries', 'Expense'],
        ['Rent', 'Expense'],
        ['Fun', 'Expense'],
      ],
      transactions: [spend('Fun', '20', inMonth(0, 1))],
    }));
  });

  after(() => target?.stop());

  // Each line: account, budget, spent, still scheduled, left, and whether it is drawn as over.
  const lines = () =>
    driver.executeScript(`
      return [...document.querySelectorAll('[data-testid="budget-line"]')].map((row) => [
        row.querySelector('th').textContent.trim(),
        ...[...row.querySelectorAll('td')].slice(0, 4).map((td) => td.textContent.trim()),
        row.classList.contains('over'),
      ]);`);
  const totals = () =>
    driver.executeScript(`
      const text = (id) => document.querySelector('[data-testid="' + id + '"]')?.textContent.trim() ?? null;
      return [text('total-budget'), text('total-spent'), text('total-scheduled'), text('total-left')];`);
  const unbudgeted = () =>
    driver.executeScript(`
      return [...document.querySelectorAll('[data-testid="unbudgeted-line"]')].map((row) => [
        row.querySelector('th').textContent.trim(), row.querySelector('[data-testid="unbudgeted-spent"]').textContent.trim()]);`);

  async function addBudget(account, amount) {
    await choose(driver, 'budget-add-account', account);
    await typeInto(driver, 'budget-add-amount', amount);
    await click(driver, 'budget-add-save');
  }

  it('sets budgets and shows spending so far, what is still scheduled and what is left', async () => {
    await click(driver, 'nav-budget');
    await visible(driver, 'budget-totals');
    assert.equal(await (await find(driver, 'budget-month')).getAttribute('data-month'), monthText(0));
    await waitForValue(driver, unbudgeted, [['Fun', '20.00']]);

    await addBudget('Groceries', '400');
    await waitForValue(driver, lines, [['Groceries', '400.00', '0.00', '0.00', '400.00', false]]);
    await addBudget('Rent', '900');
    await waitForValue(driver, lines, [
      ['Groceries', '400.00', '0.00', '0.00', '400.00', false],
      ['Rent', '900.00', '0.00', '0.00', '900.00', false],
    ]);

    // A purchase recorded, and a bill scheduled before the month ends.
    await addTransaction(driver, ids, spend('Groceries', '120.50', inMonth(0, 1)));
    await addTransaction(driver, ids, spend('Rent', '950', inMonth(1, 0), 'Projected'));
    await reloadPage(driver);
    await click(driver, 'nav-budget');
    await waitForValue(driver, lines, [
      ['Groceries', '400.00', '120.50', '0.00', '279.50', false],
      ['Rent', '900.00', '0.00', '950.00', '-50.00', true],
    ]);
    await waitForValue(driver, totals, ['1,300.00', '120.50', '950.00', '229.50']);
    assert.deepEqual(await unbudgeted(), [['Fun', '20.00']]);

    // Over budget in the warning colour, the bar filled.
    const colour = await driver.executeScript(`
      const row = [...document.querySelectorAll('[data-testid="budget-line"]')][1];
      return [getComputedStyle(row.querySelector('[data-testid="budget-left"]')).color,
              getComputedStyle(row.querySelector('[data-testid="budget-bar"] .scheduled')).width !== '0px'];`);
    assert.deepEqual(colour, ['rgb(251, 201, 105)', true]);
  });

  it("shows the month's budget beside spending in the account list and the Forecast table", async () => {
    const texts = (ids) =>
      driver.executeScript(
        "return arguments[0].map((id) => document.querySelector('[data-testid=\"' + id + '\"]')?.textContent.trim() ?? null)",
        ids,
      );
    await click(driver, 'nav-accounts');
    // Spent: Fun's 20 without a budget and the groceries; the budget: Groceries and Rent.
    await waitForValue(driver, () => texts(['month-spent', 'month-budget-total']), ['140.50', '1,300.00']);

    await click(driver, 'nav-forecast');
    const thisMonth = () =>
      driver.executeScript(`
        const row = document.querySelector('[data-testid="forecast-month"]');
        const out = row?.querySelector('[data-testid="money-out"]');
        return row && [out.textContent.trim(), row.querySelector('[data-testid="month-budget"]').textContent.trim(),
                       out.classList.contains('over')];`);
    // Money out counts the projected rent too: 20 + 120.50 + 950.
    await waitForValue(driver, thisMonth, ['1,090.50', '1,300.00', false]);

    await click(driver, 'nav-budget');
    await waitForValue(driver, async () => (await lines()).length, 2);
  });

  it('changes a budget where it stands, and undoes the change', async () => {
    await click(driver, 'budget-amount');
    await typeInto(driver, 'budget-amount-field', '500');
    await (await find(driver, 'budget-amount-field')).sendKeys(Key.ENTER);
    await waitForValue(driver, async () => (await lines())[0]?.slice(0, 2), ['Groceries', '500.00']);
    await driver.wait(
      async () => (await (await find(driver, 'undo-notice-text')).getText()) === 'Budget set.',
      WAIT,
      'no undo notice for the budget',
    );
    await click(driver, 'undo-notice-undo');
    await waitForValue(driver, async () => (await lines())[0]?.slice(0, 2), ['Groceries', '400.00']);
  });

  it('keeps the monthly amount in the months either side, and removes a budget', async () => {
    await click(driver, 'budget-next');
    await waitForValue(
      driver,
      async () => (await find(driver, 'budget-month')).getAttribute('data-month'),
      monthText(1),
    );
    await waitForValue(driver, lines, [
      ['Groceries', '400.00', '0.00', '0.00', '400.00', false],
      ['Rent', '900.00', '0.00', '0.00', '900.00', false],
    ]);
    await click(driver, 'budget-prev');
    await waitForValue(driver, async () => (await lines()).length, 2);
    const removes = await driver.findElements({ css: '[data-testid="budget-remove"]' });
    await removes[1].click();
    await waitForValue(driver, async () => (await lines()).map((l) => l[0]), ['Groceries']);
  });
});
