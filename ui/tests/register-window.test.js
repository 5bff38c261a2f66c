// A register longer than the rows fetched at once: scrolling to its end shows the last
// row with the balance of the whole register, a search narrows it to the rows that match
// (with their balances in the whole register) and clearing it goes back to where it was,
// and "go to date" scrolls to the first row on or after a date.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { typeInto, invokeInPage, WAIT } from './journey-helpers.js';
import { startLedger, addTransaction, openRegister, registerRows, dayText, typeDate, ZERO } from './ledger-fixtures.js';

const LIST = 'document.querySelector(\'[data-testid="register-list"]\')';

describe('register window', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Window',
      accounts: [
        ['Bank', 'Asset', '0'],
        ['Pay', 'Revenue'],
        ['Landlord', 'Expense'],
      ],
      displayFormat: 'ISO',
      transactions: [],
    }));
    // 400 rows of 1 every other day, from 900 days ago to 102 days ago.
    const entry = (account, side) => ({
      schedule_id: ZERO,
      description: 'Pay day',
      account_id: ids[account],
      entry_type: side,
      amount: '1',
    });
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Pay day',
        period: 'Days',
        frequency: 2,
        start_date: dayText(-900),
        end_date: 'null',
        last_date: 'null',
        entries: [entry('Bank', 'Debit'), entry('Pay', 'Credit')],
      },
    });
    await invokeInPage(driver, 'generate', { date: { date: dayText(-101) } });
    // Rent on odd days, so no row shares its day.
    for (const shift of [-301, -201]) {
      await addTransaction(driver, ids, {
        entries: [
          ['Landlord', 'Debit', '1234.56', dayText(shift), 'Rent'],
          ['Bank', 'Credit', '1234.56', dayText(shift), 'Rent'],
        ],
      });
    }
  });

  after(() => target?.stop());

  const scrollTop = () => driver.executeScript(`return ${LIST}.scrollTop`);
  const waitForRows = async (check, message) => {
    let rows;
    await driver.wait(
      async () => {
        rows = await registerRows(driver);
        return check(rows);
      },
      WAIT,
      message,
    );
    return rows;
  };

  it('draws only a window and shows the last row with the whole register balance', async () => {
    await openRegister(driver, 'Bank');
    await waitForRows((rows) => rows.length > 0 && rows[0].index === 0, 'first rows not drawn');
    assert.ok((await registerRows(driver)).length < 100);
    await driver.executeScript(`${LIST}.scrollTop = ${LIST}.scrollHeight`);
    const rows = await waitForRows((r) => r.some((row) => row.index === 401), 'last row not drawn');
    const last = rows.find((row) => row.index === 401);
    assert.deepEqual(
      [last.date, last.description, last.debit, last.balance],
      [dayText(-102), 'Pay day', '1.00', '-2,069.12'],
    );
    assert.ok(rows.length < 100);
  });

  it('searches descriptions, other accounts and amounts, and clearing goes back', async () => {
    const position = await scrollTop();
    for (const text of ['RENT', 'landlord', '1,234.56']) {
      await typeInto(driver, 'register-search', text);
      const rows = await waitForRows(
        (r) => r.length === 2 && r.every((row) => row.description === 'Rent'),
        `search ${text} not applied`,
      );
      assert.deepEqual(
        rows.map((r) => [r.date, r.others, r.credit, r.balance]),
        [
          [dayText(-301), ['Landlord'], '1,234.56', '-934.56'],
          [dayText(-201), ['Landlord'], '1,234.56', '-2,119.12'],
        ],
      );
      assert.equal(
        await driver.executeScript(
          'return document.querySelector(\'[data-testid="register-matches"]\').textContent.trim()',
        ),
        '2 rows match',
      );
    }
    await typeInto(driver, 'register-search', '');
    await waitForRows((r) => r.some((row) => row.index === 401), 'position not restored');
    assert.equal(await scrollTop(), position);
  });

  it('goes to the first row on or after a date', async () => {
    await typeDate(driver, 'register-go-date', dayText(-500));
    // The row of 500 days ago is the 201st: 200 pay days before it and no rent.
    const rows = await waitForRows((r) => {
      const top = r.find((row) => row.index === 200);
      return top && r[0].index <= 200 && r[r.length - 1].index < 300;
    }, 'not scrolled to the date');
    assert.equal(rows.find((row) => row.index === 200).date, dayText(-500));
    assert.equal(await scrollTop(), 200 * 44);
  });
});
