// The Forecast screen: greyed with no books open; on small books the month-by-month table of
// money in and out with net worth, the low points ahead, and switching the range.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { click, find, hasClass, startJourney, visible, waitForValue } from './journey-helpers.js';
import { startLedger, dayText } from './ledger-fixtures.js';

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const now = new Date();
/** The day `day` of the month `k` months from this one ("0" gives the month's last day before). */
const inMonth = (k, day) => iso(new Date(now.getFullYear(), now.getMonth() + k, day));
const monthEnd = (k) => inMonth(k + 1, 0);

describe('the Forecast screen with no books open', () => {
  let target;
  let driver;
  before(async () => {
    target = await startJourney();
    driver = target.driver;
  });
  after(() => target?.stop());

  it('is greyed in the menu and does nothing', async () => {
    const entry = await find(driver, 'nav-forecast');
    assert.equal(await hasClass(entry, 'inert'), true);
    assert.equal(await entry.getAttribute('aria-disabled'), 'true');
  });
});

describe('the Forecast screen on small books', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Forecast',
      displayFormat: 'ISO',
      accounts: [
        ['Bank', 'Asset', '100.00'],
        ['Card', 'Liability'],
        ['Salary', 'Revenue'],
        ['Food', 'Expense'],
      ],
      transactions: [
        {
          entries: [
            ['Bank', 'Debit', '1000', dayText(0)],
            ['Salary', 'Credit', '1000', dayText(0)],
          ],
        },
        {
          status: 'Projected',
          entries: [
            ['Food', 'Debit', '150', inMonth(1, 1)],
            ['Bank', 'Credit', '150', inMonth(1, 1)],
          ],
        },
        {
          status: 'Projected',
          entries: [
            ['Bank', 'Debit', '50', inMonth(1, 1)],
            ['Card', 'Credit', '50', inMonth(1, 1)],
          ],
        },
        {
          status: 'Projected',
          entries: [
            ['Food', 'Debit', '1200.5', inMonth(2, 15)],
            ['Bank', 'Credit', '1200.5', inMonth(2, 15)],
          ],
        },
      ],
    }));
  });

  after(() => target?.stop());

  // The table and the low points, read in one script call.
  const shown = () =>
    driver.executeScript(`
      const cells = (row) => [...row.querySelectorAll('td')].map((td) => td.textContent.trim());
      return {
        start: document.querySelector('[data-testid="forecast-chart"]')?.dataset.start ?? null,
        months: [...document.querySelectorAll('[data-testid="forecast-month"]')].map((row) => [row.dataset.end, ...cells(row).slice(1)]),
        lows: [...document.querySelectorAll('[data-testid="low-point"]')].map(cells),
      };`);

  const waitForScreen = (expected) => waitForValue(driver, shown, expected);

  const quiet = (k) => [monthEnd(k), '0.00', '0.00', '0.00', '-250.50'];
  const ahead = [
    [monthEnd(0), '1,000.00', '0.00', '1,000.00', '1,100.00'],
    [monthEnd(1), '0.00', '150.00', '-150.00', '950.00'],
    [monthEnd(2), '0.00', '1,200.50', '-1,200.50', '-250.50'],
    quiet(3),
  ];
  const lows = [['Bank', inMonth(2, 15), '-200.50']];

  it('shows money in and out by month, net worth and the low points for the next 12 months', async () => {
    await click(driver, 'nav-forecast');
    await visible(driver, 'forecast-table');
    assert.equal(await (await find(driver, 'range-12')).getAttribute('aria-pressed'), 'true');
    await waitForScreen({
      start: inMonth(0, 1),
      months: [...ahead, ...[4, 5, 6, 7, 8, 9, 10, 11, 12].map(quiet)],
      lows,
    });
    const colour = await driver.executeScript(
      'return getComputedStyle(document.querySelector(\'[data-testid="low-point"] td\')).color',
    );
    assert.equal(colour, 'rgb(251, 201, 105)');
    assert.equal(
      await driver.executeScript('return !!document.querySelector(\'[data-testid="forecast-chart"] canvas\')'),
      true,
    );
  });

  it('switches the range', async () => {
    await click(driver, 'range-3');
    await waitForScreen({ start: inMonth(0, 1), months: ahead, lows });
    assert.equal(await (await find(driver, 'range-3')).getAttribute('aria-pressed'), 'true');

    await click(driver, 'range-both');
    const past = [-12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1].map((k) => [
      monthEnd(k),
      '0.00',
      '0.00',
      '0.00',
      '100.00',
    ]);
    await waitForScreen({
      start: inMonth(-12, 1),
      months: [...past, ...ahead, ...[4, 5, 6, 7, 8, 9, 10, 11, 12].map(quiet)],
      lows,
    });
  });
});
