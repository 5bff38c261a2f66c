// At 800x600 no screen is wider than the window: books with a currency code, six-figure
// balances and long descriptions still fit every screen, the register shows all its columns
// without a sideways scroll bar and with no amount cut, and the Reports table scrolls inside
// its own box with the account column kept in view.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  click,
  find,
  visible,
  waitForHeading,
  reloadPage,
  invokeInPage,
  windowSize,
  smallestWindow,
  dialogOpen,
  WAIT,
} from './journey-helpers.js';
import { startLedger, dayText, openRegister, openRow, ZERO } from './ledger-fixtures.js';

const BANK = 'Everyday household bank account with a long name';
const SHOP = 'Groceries and household supplies from the market';
const PAY = 'Salary from the regional hospital trust';

// A month apart, back a year, so Reports has twelve months of figures.
const monthly = Array.from({ length: 13 }, (_, n) => [
  {
    entries: [
      [BANK, 'Debit', '18750.40', dayText(-30 * n - 2), `Monthly salary and overtime payment from the hospital ${n}`],
      [PAY, 'Credit', '18750.40', dayText(-30 * n - 2), `Monthly salary and overtime payment from the hospital ${n}`],
    ],
  },
  {
    entries: [
      [SHOP, 'Debit', '12345.67', dayText(-30 * n), `Weekly shop at the farmers market and the corner grocer ${n}`],
      [BANK, 'Credit', '12345.67', dayText(-30 * n), `Weekly shop at the farmers market and the corner grocer ${n}`],
    ],
  },
]).flat();

// A statement to preview: long payees, amounts in the thousands.
const STATEMENT = [
  'Date,Description,Amount',
  `${dayText(-1).split('-').reverse().join('/')},Quarterly insurance premium for the house and contents,-2345.60`,
  `${dayText(-2).split('-').reverse().join('/')},Refund from the electricity retailer for the overpaid winter bills,1234.50`,
  '',
].join('\r\n');

/**
 * How the page fits its window: the page's own width and the window's, the main column's, what
 * reaches past the window's right edge outside a box that scrolls by itself, and the boxes that
 * scroll sideways.
 */
async function fit(driver) {
  return driver.executeScript(`
    const page = document.scrollingElement;
    const main = document.querySelector('main');
    const name = (element) =>
      element.tagName.toLowerCase() + (element.dataset.testid ? '[' + element.dataset.testid + ']' : '.' + element.className);
    const clips = (element) => ['auto', 'scroll', 'hidden'].includes(getComputedStyle(element).overflowX);
    const insideBox = (element) => {
      for (let at = element.parentElement; at && at !== document.body; at = at.parentElement) if (clips(at)) return true;
      return false;
    };
    const shown = [...document.querySelectorAll('main *, dialog[open] *')].filter((e) => e.getClientRects().length > 0);
    return {
      page: [page.scrollWidth, page.clientWidth],
      main: [main.scrollWidth, main.clientWidth],
      past: shown
        .filter((element) => !insideBox(element) && element.getBoundingClientRect().right > innerWidth + 0.5)
        .map(name),
      sideways: shown
        .filter((element) => ['auto', 'scroll'].includes(getComputedStyle(element).overflowX))
        .filter((element) => element.scrollWidth > element.clientWidth + 1)
        .map(name),
    };`);
}

/** Failures of a screen's fit: `scrolls` names the one box that may scroll sideways, if any. */
function misfits(name, measured, scrolls) {
  const found = [];
  if (measured.page[0] > measured.page[1]) found.push(`the page is ${measured.page[0]} wide in ${measured.page[1]}`);
  if (measured.main[0] > measured.main[1])
    found.push(`the main column is ${measured.main[0]} wide in ${measured.main[1]}`);
  if (measured.past.length > 0) found.push(`past the window: ${measured.past.slice(0, 5).join(', ')}`);
  const sideways = measured.sideways.filter((box) => box !== scrolls);
  if (sideways.length > 0) found.push(`scrolling sideways: ${sideways.join(', ')}`);
  return found.map((text) => `${name}: ${text}`);
}

/** The register's columns: whether the list scrolls sideways and which cells cut their text. */
async function registerFit(driver) {
  return driver.executeScript(`
    const list = document.querySelector('[data-testid="register-list"]');
    const cut = [...list.querySelectorAll('[data-testid="register-row"] td.amount, td.date, th')]
      .filter((cell) => cell.scrollWidth > cell.clientWidth)
      .map((cell) => cell.dataset.testid + ': ' + cell.textContent.trim());
    const description = list.querySelector('[data-testid="register-row"] td.description');
    return {
      sideways: list.scrollWidth > list.clientWidth,
      cut,
      description: description.getBoundingClientRect().width,
      descriptionTitle: description.title,
      amounts: [...list.querySelectorAll('[data-testid="register-row"] td.amount')].length,
    };`);
}

// Each screen: how to reach it from the account list, what shows it is drawn, and the one box
// that may scroll sideways: the by-month table's, for its months.
const SCREENS = [
  { name: 'account list', open: async () => {}, heading: 'Accounts' },
  { name: 'account editor', open: (driver) => click(driver, 'new-account'), heading: 'New Account' },
  { name: 'register', open: (driver) => openRegister(driver, BANK), shown: 'register-row' },
  {
    name: 'transaction editor',
    open: async (driver) => {
      await openRegister(driver, BANK);
      await openRow(driver, 'Weekly shop at the farmers market and the corner grocer 0');
    },
    heading: 'Edit Transaction',
  },
  {
    name: 'compound transaction editor',
    open: async (driver) => {
      await openRegister(driver, BANK);
      await click(driver, 'add-transaction');
      await waitForHeading(driver, 'New Transaction');
      await click(driver, 'compound');
      await visible(driver, 'compound-entry');
    },
    heading: 'New Transaction',
  },
  {
    name: 'quick entry',
    open: async (driver) => {
      await openRegister(driver, BANK);
      await click(driver, 'quick-entry-open');
    },
    shown: 'quick-date',
  },
  {
    name: 'reconcile dialog',
    open: async (driver) => {
      await openRegister(driver, BANK);
      await click(driver, 'reconcile-open');
      await driver.wait(async () => dialogOpen(driver, 'reconcile-dialog'), WAIT, 'Reconcile not shown');
    },
    shown: 'reconcile-entry',
  },
  {
    name: 'statement import preview',
    open: async (driver, target) => {
      const path = join(target.home, 'statement.csv');
      writeFileSync(path, STATEMENT);
      await openRegister(driver, BANK);
      await target.setNextOpenFile(path);
      await click(driver, 'import-transactions');
      await target.answerOpenFile();
    },
    shown: 'import-preview-row',
  },
  { name: 'schedules', open: (driver) => click(driver, 'nav-schedules'), shown: 'schedule-card' },
  {
    name: 'schedule editor',
    open: async (driver) => {
      await click(driver, 'nav-schedules');
      await click(driver, 'new-schedule');
    },
    heading: 'New Schedule',
  },
  { name: 'rules', open: (driver) => click(driver, 'nav-rules'), heading: 'Rules' },
  { name: 'forecast', open: (driver) => click(driver, 'nav-forecast'), heading: 'Forecast' },
  {
    name: 'reports',
    open: async (driver) => {
      await click(driver, 'nav-reports');
      await click(driver, 'period-last-12');
    },
    shown: 'report-cell',
    scrolls: 'div[report-months-box]',
  },
  { name: 'budget', open: (driver) => click(driver, 'nav-budget'), shown: 'budget-line' },
  { name: 'settings', open: (driver, target) => target.menu('preferences'), heading: 'Settings' },
  { name: 'books editor', open: (driver, target) => target.menu('new'), heading: 'New Books' },
];

async function showScreen(driver, target, screen) {
  await reloadPage(driver);
  await waitForHeading(driver, 'Accounts');
  await screen.open(driver, target);
  if (screen.heading) await waitForHeading(driver, screen.heading);
  if (screen.shown) await visible(driver, screen.shown);
}

describe('narrow window', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Narrow',
      displayFormat: 'Regular',
      accounts: [
        [BANK, 'Asset', '250000.00'],
        [SHOP, 'Expense'],
        [PAY, 'Revenue'],
      ],
      transactions: monthly,
    }));
    const ids = Object.fromEntries((await invokeInPage(driver, 'accounts')).map((a) => [a.name, a.id]));
    // A code that stands apart from the number makes every amount four characters wider.
    await invokeInPage(driver, 'update_settings', {
      settings: { require_double_entry: false, number_format: "1'234.56", currency: 'CHF' },
    });
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Rent for the flat on the hill, paid to the property management company',
        period: 'Months',
        frequency: 1,
        start_date: dayText(5),
        end_date: 'null',
        last_date: 'null',
        entries: [
          {
            schedule_id: ZERO,
            description: 'Rent for the flat on the hill',
            account_id: ids[SHOP],
            entry_type: 'Debit',
            amount: '23456.78',
          },
          {
            schedule_id: ZERO,
            description: 'Rent for the flat on the hill',
            account_id: ids[BANK],
            entry_type: 'Credit',
            amount: '23456.78',
          },
        ],
      },
    });
    await invokeInPage(driver, 'add_rule', {
      rule: {
        id: ZERO,
        description_match: 'Contains',
        description_text: 'farmers market and the corner grocer',
        money_way: 'Out',
        account_id: ids[SHOP],
        clean_description: 'Weekly shop at the farmers market',
      },
    });
    await invokeInPage(driver, 'set_budget', { budget: { account_id: ids[SHOP], amount: '9876.54', overrides: {} } });
    await smallestWindow(driver);
  });

  after(async () => {
    await target?.stop();
  });

  it('keeps every screen within the window', async () => {
    const failures = [];
    for (const screen of SCREENS) {
      await showScreen(driver, target, screen);
      failures.push(...misfits(screen.name, await fit(driver), screen.scrolls));
    }
    assert.deepEqual(failures, []);
  });

  it('shows every register column whole, the description shortened with its full text at hand', async () => {
    await reloadPage(driver);
    await openRegister(driver, BANK);
    await visible(driver, 'register-row');
    const register = await registerFit(driver);
    assert.equal(register.sideways, false, 'the register scrolls sideways');
    assert.ok(register.amounts > 0, 'amounts are drawn');
    assert.deepEqual(register.cut, [], 'cells cut');
    assert.ok(register.description >= 120, `the description has ${register.description} pixels`);
    assert.match(register.descriptionTitle, /^(Monthly salary|Weekly shop)/);
  });

  it('cuts no register column at 1025 pixels either, however wide the amounts', async () => {
    await windowSize(driver, 1025, 768);
    await driver.wait(async () => (await driver.executeScript('return innerWidth')) > 900, WAIT, 'not widened');
    await reloadPage(driver);
    await openRegister(driver, BANK);
    await visible(driver, 'register-row');
    const register = await registerFit(driver);
    assert.equal(register.sideways, false, 'the register scrolls sideways');
    assert.deepEqual(register.cut, [], 'cells cut');
    await windowSize(driver, 800, 600);
    await driver.wait(async () => (await driver.executeScript('return innerWidth')) <= 800, WAIT, 'not narrowed');
  });

  it('narrows the charts with the window', async () => {
    const failures = [];
    for (const [name, open] of [
      ['forecast', () => click(driver, 'nav-forecast').then(() => visible(driver, 'forecast-chart'))],
      [
        'register',
        async () => {
          await openRegister(driver, BANK);
          const toggle = await find(driver, 'chart-toggle');
          if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
          await visible(driver, 'balance-chart');
        },
      ],
    ]) {
      await windowSize(driver, 1280, 800);
      await reloadPage(driver);
      await open();
      await windowSize(driver, 1025, 768);
      let last = [];
      await driver
        .wait(async () => (last = misfits(name, await fit(driver))).length === 0, WAIT)
        .catch(() => failures.push(...last));
    }
    await windowSize(driver, 800, 600);
    await reloadPage(driver);
    assert.deepEqual(failures, []);
  });

  it('scrolls the Reports table inside its own box, the account column staying in view', async () => {
    await showScreen(
      driver,
      target,
      SCREENS.find((screen) => screen.name === 'reports'),
    );
    const table = await driver.executeScript(`
      const box = document.querySelector('[data-testid="report-months-box"]');
      const table = box.querySelector('[data-testid="report-months"]');
      const first = () => table.querySelector('[data-testid="report-row"] > :first-child').getBoundingClientRect().left;
      const before = first();
      box.scrollLeft = box.scrollWidth;
      const after = first();
      box.scrollLeft = 0;
      return { wide: box.scrollWidth > box.clientWidth, scrolled: before - after, right: box.getBoundingClientRect().right };`);
    assert.ok(table.wide, 'at 800 pixels the months need more room than there is');
    assert.ok(table.right <= 800, `the table's box ends at ${table.right}`);
    assert.ok(Math.abs(table.scrolled) < 1, `the account column moved ${table.scrolled} pixels`);
  });
});
