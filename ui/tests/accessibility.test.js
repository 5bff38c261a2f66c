// axe-core on every screen: no critical or serious findings, colour contrast included once the
// Higher contrast setting is on (the usual palette's colours are fixed as they are).
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  find,
  visible,
  click,
  waitForHeading,
  dialogOpen,
  reloadPage,
  checkAccessibility,
  invokeInPage,
  WAIT,
} from './journey-helpers.js';
import { startLedger, dayText, openRegister, openRow, ZERO } from './ledger-fixtures.js';

// Each screen: how to reach it from the account list, and how to leave it again.
const SCREENS = [
  { name: 'account list', open: async () => {}, heading: 'Accounts' },
  {
    name: 'account editor',
    open: async (driver) => click(driver, 'new-account'),
    heading: 'New Account',
  },
  { name: 'register', open: async (driver) => openRegister(driver, 'Bank'), heading: null },
  {
    name: 'transaction editor',
    open: async (driver) => {
      await openRegister(driver, 'Bank');
      await openRow(driver, 'Salary');
    },
    heading: 'Edit Transaction',
  },
  {
    name: 'compound transaction editor',
    open: async (driver) => {
      await openRegister(driver, 'Bank');
      await click(driver, 'add-transaction');
      await waitForHeading(driver, 'New Transaction');
      await click(driver, 'compound');
      await visible(driver, 'compound-entry');
    },
    heading: 'New Transaction',
  },
  { name: 'schedules', open: async (driver) => click(driver, 'nav-schedules'), heading: 'Schedules' },
  {
    name: 'schedule editor',
    open: async (driver) => {
      await click(driver, 'nav-schedules');
      await click(driver, 'new-schedule');
    },
    heading: 'New Schedule',
  },
  { name: 'rules', open: async (driver) => click(driver, 'nav-rules'), heading: 'Rules' },
  {
    name: 'rule editor',
    open: async (driver) => {
      await click(driver, 'nav-rules');
      await click(driver, 'new-rule');
      // The account picker with its list open.
      await click(driver, 'rule-account');
      await visible(driver, 'rule-account-options');
    },
    heading: 'New Rule',
  },
  { name: 'forecast', open: async (driver) => click(driver, 'nav-forecast'), heading: 'Forecast' },
  {
    name: 'reports',
    open: async (driver) => {
      await click(driver, 'nav-reports');
      await visible(driver, 'report-months');
    },
    heading: 'Reports',
  },
  {
    name: 'budget',
    open: async (driver) => {
      await click(driver, 'nav-budget');
      await visible(driver, 'budget-lines');
    },
    heading: 'Budget',
  },
  { name: 'settings', open: async (driver, target) => target.menu('preferences'), heading: 'Settings' },
  { name: 'books editor', open: async (driver, target) => target.menu('new'), heading: 'New Books' },
];

async function showScreen(driver, target, screen) {
  await reloadPage(driver);
  await waitForHeading(driver, 'Accounts');
  await screen.open(driver, target);
  if (screen.heading) await waitForHeading(driver, screen.heading);
  else await visible(driver, 'register');
  // Every screen has its level-one heading, drawn or for screen readers only.
  const headings = await driver.executeScript('return document.querySelectorAll("main h1").length');
  assert.equal(headings, 1, `${screen.name}: level-one headings`);
}

describe('accessibility', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Readable',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Salary', 'Revenue'],
        ['Food', 'Expense'],
      ],
      transactions: [
        {
          entries: [
            ['Bank', 'Debit', '1234.50', dayText(-3), 'Salary'],
            ['Salary', 'Credit', '1234.50', dayText(-3), 'Salary'],
          ],
        },
        {
          entries: [
            ['Food', 'Debit', '80', dayText(0), 'Market'],
            ['Bank', 'Credit', '80', dayText(0), 'Market'],
          ],
        },
      ],
    }));
    const ids = Object.fromEntries((await invokeInPage(driver, 'accounts')).map((a) => [a.name, a.id]));
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Pay',
        period: 'Months',
        frequency: 1,
        start_date: dayText(5),
        end_date: 'null',
        last_date: 'null',
        entries: [{ schedule_id: ZERO, description: 'Pay', account_id: ids.Bank, entry_type: 'Debit', amount: '10' }],
      },
    });
    await invokeInPage(driver, 'add_rule', {
      rule: {
        id: ZERO,
        description_match: 'Contains',
        description_text: 'ACME',
        money_way: 'In',
        account_id: ids.Salary,
      },
    });
    // Food's budget overspent this month: the warning colour is checked too.
    await invokeInPage(driver, 'set_budget', { budget: { account_id: ids.Food, amount: '50', overrides: {} } });
  });

  after(async () => {
    await target?.stop();
  });

  it('finds nothing critical or serious on any screen', async () => {
    const failures = [];
    for (const screen of SCREENS) {
      await showScreen(driver, target, screen);
      await checkAccessibility(driver).catch((error) => failures.push(`${screen.name}: ${error.message}`));
    }
    assert.deepEqual(failures, []);
  });

  it('finds nothing on the About dialog', async () => {
    await reloadPage(driver);
    await target.menu('about');
    await driver.wait(async () => dialogOpen(driver, 'about-dialog'), WAIT, 'About not shown');
    await visible(driver, 'about-version');
    await checkAccessibility(driver);
    await click(driver, 'dialog-ok');
  });

  it('meets the contrast rule everywhere with Higher contrast on, which is kept', async () => {
    await reloadPage(driver);
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    const box = await find(driver, 'higher-contrast');
    assert.equal(await box.isSelected(), false, 'Higher contrast is off at first');
    await box.click();
    await driver.wait(
      async () => driver.executeScript('return document.documentElement.classList.contains("higher-contrast")'),
      WAIT,
      'Higher contrast not applied',
    );
    // All screens' findings in one report.
    const failures = [];
    for (const screen of SCREENS) {
      await showScreen(driver, target, screen);
      await checkAccessibility(driver, { contrast: true }).catch((error) =>
        failures.push(`${screen.name} with Higher contrast: ${error.message}`),
      );
    }
    assert.deepEqual(failures, []);
    await target.menu('about');
    await visible(driver, 'about-version');
    await checkAccessibility(driver, { contrast: true });
    await click(driver, 'dialog-ok');

    // Kept across a new run of the page, and turned off again the same way.
    await reloadPage(driver);
    assert.equal(
      await driver.executeScript('return document.documentElement.classList.contains("higher-contrast")'),
      true,
    );
    await target.menu('preferences');
    const again = await find(driver, 'higher-contrast');
    assert.equal(await again.isSelected(), true);
    await again.click();
    await reloadPage(driver);
    assert.equal(
      await driver.executeScript('return document.documentElement.classList.contains("higher-contrast")'),
      false,
    );
  });
});
