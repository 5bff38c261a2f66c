// The register: running balances, other accounts under the description,
// greyed projected rows, the money form, the scroll-to-today rule and the
// remembered scroll position.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { click, choose, visible, waitForHeading, present, WAIT } from './journey-helpers.js';
import {
  startLedger,
  writeTransactions,
  openRegister,
  registerRows,
  waitForRowCount,
  dayText,
} from './ledger-fixtures.js';

const GREY = 'rgb(135, 135, 135)';
const PLAIN = 'rgb(204, 204, 204)';

describe('register', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Register',
      accounts: [
        ['Bank', 'Asset', '1000'],
        ['Long', 'Asset'],
        ['Card', 'Liability', '0'],
        ['Food', 'Expense'],
        ['Pay', 'Revenue'],
      ],
      displayFormat: 'Regular',
      transactions: [
        // Stored out of date order: the register sorts by the account's own entry date.
        {
          status: 'Projected',
          entries: [
            ['Bank', 'Debit', '1234.5', '2099-03-01', 'Salary'],
            ['Pay', 'Credit', '1234.5', '2099-03-01', 'Salary'],
          ],
        },
        {
          entries: [
            ['Food', 'Debit', '20', '2023-01-05', 'Groceries'],
            ['Bank', 'Credit', '20', '2023-01-05', 'Groceries'],
          ],
        },
        {
          entries: [
            ['Bank', 'Credit', '0.005', '2023-02-01', 'Fee'],
            ['Food', 'Debit', '0.002', '2023-02-01', 'Fee'],
            ['Card', 'Debit', '0.003', '2023-02-01', 'Fee'],
          ],
        },
        {
          entries: [
            ['Card', 'Credit', '40', '2023-03-01', 'Dinner'],
            ['Food', 'Debit', '40', '2023-03-01', 'Dinner'],
          ],
        },
      ],
    }));
  });

  after(() => target?.stop());

  it('shows running balances, the other accounts and greyed projected rows', async () => {
    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 3);
    const rows = await registerRows(driver);
    assert.deepEqual(
      rows.map((r) => [r.date, r.description, r.others, r.debit, r.credit, r.balance, r.colour]),
      [
        ['05/01/2023', 'Groceries', ['Food'], '', '20.00', '980.00', PLAIN],
        // 979.995 and 0.005 are shown rounded half away from zero
        ['01/02/2023', 'Fee', ['Food', 'Card'], '', '0.01', '980.00', PLAIN],
        ['01/03/2099', 'Salary', ['Pay'], '1,234.50', '', '2,214.50', GREY],
      ],
    );
  });

  it('runs a liability account the other way', async () => {
    await choose(driver, 'register-account', 'Card');
    await waitForRowCount(driver, 2);
    const rows = await registerRows(driver);
    assert.deepEqual(
      rows.map((r) => [r.description, r.debit, r.credit, r.balance]),
      [
        // -0.003 rounds to zero and is shown without a sign
        ['Fee', '0.00', '', '0.00'],
        ['Dinner', '', '40.00', '40.00'],
      ],
    );
  });

  it('shows "No transactions" for an account without any', async () => {
    await choose(driver, 'register-account', 'Long');
    await waitForRowCount(driver, 0);
  });

  it('opens a long register on today and comes back to the same place from the editor', async () => {
    // 150 transactions in the past, then 150 from today on.
    await writeTransactions(
      driver,
      ids,
      Array.from({ length: 300 }, (_, i) => {
        const shift = i < 150 ? i - 400 : i - 150;
        return {
          status: i < 150 ? 'Recorded' : 'Projected',
          entries: [
            ['Long', 'Debit', '1', dayText(shift), `Row ${i}`],
            ['Pay', 'Credit', '1', dayText(shift), `Row ${i}`],
          ],
        };
      }),
    );
    await openRegister(driver, 'Long');
    // The first row on screen, read two frames after any scrolling, once the rows for the new
    // position are drawn: only rows inside the list's box count, so rows drawn for an earlier
    // position (further down) are never taken for it.
    const firstShown = async () =>
      driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const list = document.querySelector('[data-testid="register-list"]');
        const heading = list?.querySelector('th');
        if (!heading) return done(null);
        const head = heading.getBoundingClientRect().bottom;
        const foot = list.getBoundingClientRect().bottom;
        const row = [...list.querySelectorAll('[data-testid="register-row"]')]
          .find((r) => r.getBoundingClientRect().bottom > head + 1 && r.getBoundingClientRect().top < foot);
        done(row ? row.querySelector('.text').textContent : null);
      }));`);
    // Today's first transaction is at the top (its day may be yesterday or
    // tomorrow in UTC, which the rule uses, so allow one row either way).
    await driver.wait(
      async () => ['Row 149', 'Row 150', 'Row 151'].includes(await firstShown()),
      WAIT,
      'not scrolled to today',
    );
    assert.notEqual(
      await driver.executeScript('return document.querySelector(\'[data-testid="register-list"]\').scrollTop'),
      0,
    );

    // Scroll elsewhere, open a row, close the editor: the same rows are on top.
    await driver.executeScript('document.querySelector(\'[data-testid="register-list"]\').scrollTop = 2000');
    await driver.wait(async () => (await firstShown()) !== null, WAIT);
    const before = await firstShown();
    const position = await driver.executeScript(
      'return document.querySelector(\'[data-testid="register-list"]\').scrollTop',
    );
    await driver.executeScript(`
      const list = document.querySelector('[data-testid="register-list"]');
      const head = list.querySelector('th').getBoundingClientRect().bottom;
      const foot = list.getBoundingClientRect().bottom;
      [...list.querySelectorAll('[data-testid="register-row"]')]
        .find((r) => r.getBoundingClientRect().top > head + 50 && r.getBoundingClientRect().bottom < foot).click();`);
    await waitForHeading(driver, 'Edit Transaction');
    await click(driver, 'close');
    await visible(driver, 'register-list');
    await driver.wait(async () => (await firstShown()) === before, WAIT, 'scroll position not restored');
    assert.equal(
      await driver.executeScript('return document.querySelector(\'[data-testid="register-list"]\').scrollTop'),
      position,
    );
    // Only the rows on screen are drawn.
    assert.ok((await registerRows(driver)).length < 100);
  });

  it('choosing another account empties the list and loads its register from the top', async () => {
    await choose(driver, 'register-account', 'Bank');
    await waitForRowCount(driver, 3);
    assert.equal(
      await driver.executeScript('return document.querySelector(\'[data-testid="register-list"]\').scrollTop'),
      0,
    );
    assert.equal(await present(driver, 'import-transactions'), true);
  });
});
