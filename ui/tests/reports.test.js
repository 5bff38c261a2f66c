// The Reports screen: last month's spending and income by category as typed in, projected
// transactions and idle categories on request, the by-month table with its average, a bar that
// opens the register kept to the period, and the table exported as CSV and read back.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  click,
  find,
  startJourney,
  visible,
  waitForValue,
  chosenCaption,
  windowSize,
  WAIT,
} from './journey-helpers.js';
import { startLedger, waitForRowCount } from './ledger-fixtures.js';

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const now = new Date();
/** The day `day` of the month `k` months from this one ("0" gives the month's last day before). */
const inMonth = (k, day) => iso(new Date(now.getFullYear(), now.getMonth() + k, day));
const monthEnd = (k) => inMonth(k + 1, 0);
const monthName = new Intl.DateTimeFormat('en-AU', { month: 'short', year: 'numeric', timeZone: 'UTC' });
const heading = (k) => monthName.format(new Date(Date.UTC(now.getFullYear(), now.getMonth() + k, 1)));

const spend = (account, amount, date, description, status = 'Recorded') => ({
  status,
  entries: [
    [account, 'Debit', amount, date, description],
    ['Bank', 'Credit', amount, date, description],
  ],
});

describe('the Reports screen with no books open', () => {
  let target;
  before(async () => {
    target = await startJourney();
  });
  after(() => target?.stop());

  it('is greyed in the menu', async () => {
    const entry = await find(target.driver, 'nav-reports');
    assert.equal(await entry.getAttribute('aria-disabled'), 'true');
  });
});

describe('the Reports screen', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Reports',
      displayFormat: 'ISO',
      accounts: [
        ['Bank', 'Asset', '1000.00'],
        ['Card', 'Liability'],
        ['Salary', 'Revenue'],
        ['Groceries', 'Expense'],
        ['Rent', 'Expense'],
        ['Fuel', 'Expense'],
        ['Gifts', 'Expense'],
      ],
      transactions: [
        {
          entries: [
            ['Bank', 'Debit', '3000', inMonth(-1, 1), 'Pay'],
            ['Salary', 'Credit', '3000', inMonth(-1, 1), 'Pay'],
          ],
        },
        spend('Rent', '900.00', inMonth(-1, 2), 'Rent'),
        spend('Groceries', '100.25', inMonth(-1, 5), 'Market'),
        spend('Groceries', '30.50', inMonth(-1, 12), 'Baker'),
        // A refund makes the category smaller, not a line of its own.
        {
          entries: [
            ['Bank', 'Debit', '10', inMonth(-1, 14), 'Market refund'],
            ['Groceries', 'Credit', '10', inMonth(-1, 14), 'Market refund'],
          ],
        },
        {
          entries: [
            ['Fuel', 'Debit', '60', inMonth(-1, 20), 'Fuel'],
            ['Card', 'Credit', '60', inMonth(-1, 20), 'Fuel'],
          ],
        },
        spend('Fuel', '40', inMonth(-1, 25), 'Planned fuel', 'Projected'),
        spend('Rent', '900.00', inMonth(-2, 2), 'Rent'),
        spend('Groceries', '15', inMonth(0, 1), 'Market'),
      ],
    }));
  });

  after(() => target?.stop());

  const bars = (id) =>
    driver.executeScript(
      `const section = document.querySelector('[data-testid="' + arguments[0] + '"]');
       if (!section) return null;
       return [...section.querySelectorAll('[data-testid="report-bar"]')].map((bar) => [
         bar.querySelector('[data-testid="bar-name"]').textContent.trim(),
         bar.querySelector('[data-testid="bar-total"]').textContent.trim(),
         bar.querySelector('[data-testid="bar-share"]').textContent.trim(),
       ]);`,
      id,
    );
  const period = () =>
    driver.executeScript(
      `const body = document.querySelector('[data-testid="report-body"]');
       return body ? [body.dataset.start, body.dataset.end] : null;`,
    );
  const rowOf = (name) =>
    driver.executeScript(
      `const row = [...document.querySelectorAll('[data-testid="report-row"]')].find(
         (r) => r.querySelector('th').textContent.trim() === arguments[0]);
       return row ? [...row.querySelectorAll('td')].map((td) => td.textContent.trim()) : null;`,
      name,
    );

  async function showLastMonth() {
    await click(driver, 'nav-reports');
    await visible(driver, 'report-body');
    await click(driver, 'period-last-month');
    await waitForValue(driver, period, [inMonth(-1, 1), monthEnd(-1)]);
  }

  it("shows last month's three categories with the totals typed in, largest first", async () => {
    await showLastMonth();
    await waitForValue(driver, () => bars('report-spending'), [
      ['Rent', '900.00', '83.3%'],
      ['Groceries', '120.75', '11.2%'],
      ['Fuel', '60.00', '5.6%'],
    ]);
    assert.equal(await (await find(driver, 'report-spending-total')).getText(), '1,080.75');
    assert.deepEqual(await bars('report-income'), [['Salary', '3,000.00', '100.0%']]);
    assert.equal(await (await find(driver, 'period-last-month')).getAttribute('aria-pressed'), 'true');
  });

  it('adds projected transactions and idle categories when asked', async () => {
    await click(driver, 'report-projected');
    await waitForValue(driver, () => bars('report-spending'), [
      ['Rent', '900.00', '80.3%'],
      ['Groceries', '120.75', '10.8%'],
      ['Fuel', '100.00', '8.9%'],
    ]);
    await click(driver, 'report-idle');
    await waitForValue(driver, async () => (await bars('report-spending'))?.map((b) => b[0]), [
      'Rent',
      'Groceries',
      'Fuel',
      'Gifts',
    ]);
    await click(driver, 'report-projected');
    await click(driver, 'report-idle');
    await waitForValue(driver, async () => (await bars('report-spending'))?.length, 3);
  });

  it('shows the last 12 months as columns with each total and average', async () => {
    await click(driver, 'period-last-12');
    await waitForValue(driver, period, [inMonth(-11, 1), monthEnd(0)]);
    // A month's heading is drawn short ("Jan", its year over the first month and each January);
    // its full name is the column's label.
    const headings = await driver.executeScript(
      `return [...document.querySelectorAll('[data-testid="report-months"] thead th')]
         .map((th) => th.getAttribute('aria-label') ?? th.textContent.trim());`,
    );
    assert.deepEqual(headings, [
      'Category',
      ...[-11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0].map(heading),
      'Total',
      'Average',
    ]);
    const zeros = (n) => new Array(n).fill('0.00');
    // 1,800 over 12 months: 150 a month.
    await waitForValue(driver, () => rowOf('Rent'), [...zeros(9), '900.00', '900.00', '0.00', '1,800.00', '150.00']);
    // 135.75 over 12 months: 11.3125, to cents half to even.
    assert.deepEqual(await rowOf('Groceries'), [...zeros(10), '120.75', '15.00', '135.75', '11.31']);
  });

  it('fits twelve months, the total and the average in a 1280-pixel window', async () => {
    await click(driver, 'period-last-12');
    await waitForValue(driver, period, [inMonth(-11, 1), monthEnd(0)]);
    const usual = await driver.manage().window().getRect();
    await windowSize(driver, 1280, 800);
    try {
      const box = await find(driver, 'report-months-box');
      const fits = () => driver.executeScript('return arguments[0].scrollWidth <= arguments[0].clientWidth', box);
      await waitForValue(driver, fits, true);
    } finally {
      await driver.manage().window().setRect({ width: usual.width, height: usual.height });
    }
  });

  it('opens the register of a bar kept to the period, until the range is lifted', async () => {
    await showLastMonth();
    await waitForValue(driver, async () => (await bars('report-spending'))?.[1]?.[0], 'Groceries');
    const groceries = await driver.executeScript(
      `return [...document.querySelectorAll('[data-testid="report-spending"] [data-testid="report-bar"]')][1];`,
    );
    await groceries.click();
    await visible(driver, 'register-range');
    assert.equal(await chosenCaption(driver, 'register-account'), 'Groceries');
    await waitForValue(
      driver,
      async () => (await find(driver, 'register-range-text')).getText(),
      `Only ${inMonth(-1, 1)} to ${monthEnd(-1)}: 3 rows`,
    );
    await waitForRowCount(driver, 3);
    await click(driver, 'register-range-clear');
    await waitForRowCount(driver, 4);
    assert.equal(
      await driver.executeScript('return !!document.querySelector(\'[data-testid="register-range"]\')'),
      false,
    );
  });

  it('exports the table as a CSV file that reads back with every figure exact', async () => {
    await showLastMonth();
    await waitForValue(driver, async () => (await bars('report-spending'))?.length, 3);
    const folder = join(target.home, 'exported');
    let written;
    if (target.kind === 'browser') {
      await driver.sendDevToolsCommand('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      written = join(folder, `report-${inMonth(-1, 1)}-to-${monthEnd(-1)}.csv`);
    } else {
      written = join(target.home, 'chosen.csv');
      await driver.executeAsyncScript(
        `const [path, done] = arguments;
         window.__QUORVALE__.automation.setNextSaveFile(path).then(() => done(), () => done());`,
        written,
      );
    }
    await click(driver, 'report-export');
    await driver.wait(
      () => existsSync(written) && !readdirSync(join(written, '..')).some((f) => f.endsWith('.crdownload')),
      WAIT,
      `no file at ${written}`,
    );
    assert.equal(
      readFileSync(written, 'utf8'),
      [
        `Category,${heading(-1)},Total,Average`,
        'Rent,900.00,900.00,900.00',
        'Groceries,120.75,120.75,120.75',
        'Fuel,60,60,60.00',
        'Total spending,1080.75,1080.75,1080.75',
        'Salary,3000,3000,3000.00',
        'Total income,3000,3000,3000.00',
        '',
      ].join('\r\n'),
    );
    await driver.wait(async () => (await (await find(driver, 'report-notice')).getText()).startsWith('Exported'), WAIT);
  });
});
