// Calendar dates in every time zone: a date shown is the day stored and a date
// typed or picked is the day sent. scripts/test-e2e runs this file again with
// TZ far east (Pacific/Kiritimati, UTC+14) and far west (Pacific/Pago_Pago,
// UTC-11) of Greenwich.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import {
  find,
  click,
  typeInto,
  choose,
  waitForMessages,
  waitForHeading,
  reloadPage,
  invokeInPage,
  WAIT,
  countOf,
  clickLocated,
} from './journey-helpers.js';
import {
  startLedger,
  setDisplayFormat,
  openRegister,
  openRow,
  registerRows,
  waitForRowCount,
  storedRegister,
  typeDate,
  dateText,
  setUntil,
  dayText,
} from './ledger-fixtures.js';

describe(`calendar dates (TZ=${process.env.TZ ?? 'unset'})`, () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Dates',
      accounts: [
        ['Bank', 'Asset'],
        ['Food', 'Expense'],
        ['Other', 'Asset'],
      ],
      transactions: [
        {
          entries: [
            ['Food', 'Debit', '5', '2023-05-01', 'May Day'],
            ['Bank', 'Credit', '5', '2023-05-01', 'May Day'],
          ],
        },
      ],
    }));
  });

  after(() => target?.stop());

  async function storedDates(account = 'Bank') {
    return (await storedRegister(driver, ids, account)).map((t) => [t.entries[0].description, t.entries[0].date]);
  }

  it('runs the page in the time zone of the test', async () => {
    const offset = await driver.executeScript('return new Date(2023, 4, 1).getTimezoneOffset()');
    assert.equal(offset, new Date(2023, 4, 1).getTimezoneOffset());
  });

  it('shows a stored date as the same day in every display format', async () => {
    const cases = [
      ['Regular', '01/05/2023', '01/05/2023'],
      ['US', '05/01/2023', '05/01/2023'],
      ['ISO', '2023-05-01', '2023-05-01'],
    ];
    for (const [format, inRegister, inEditor] of cases) {
      await setDisplayFormat(driver, format);
      await openRegister(driver, 'Bank');
      await waitForRowCount(driver, 1);
      assert.equal((await registerRows(driver))[0].date, inRegister, format);
      await openRow(driver, 'May Day');
      assert.equal(await dateText(driver, 'date'), inEditor, format);
      await click(driver, 'close');
    }
    await setDisplayFormat(driver, 'Locale');
    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 1);
    const shown = (await registerRows(driver))[0].date;
    assert.match(shown, /2023/);
    assert.match(shown, /(^|\D)0?1(\D|$)/, shown);
    assert.doesNotMatch(shown, /30/, shown);
    // The language's own order is the editor's too: one form of dates on every screen.
    await openRow(driver, 'May Day');
    assert.equal(await dateText(driver, 'date'), shown);
    await click(driver, 'close');
  });

  it('sends the day typed into the editor', async () => {
    const cases = [
      ['Regular', '29/02/2024', 'Leap day', '2024-02-29'],
      ['US', '12/31/2023', 'New Year Eve', '2023-12-31'],
      ['ISO', '2024-01-01', 'New Year', '2024-01-01'],
    ];
    for (const [format, typed, description, stored] of cases) {
      await setDisplayFormat(driver, format);
      await openRegister(driver, 'Bank');
      await click(driver, 'add-transaction');
      await waitForHeading(driver, 'New Transaction');
      await typeDate(driver, 'date', typed);
      await typeInto(driver, 'description', description);
      await typeInto(driver, 'amount', '1');
      await choose(driver, 'debit-account', 'Food');
      await choose(driver, 'credit-account', 'Bank');
      await click(driver, 'save');
      await waitForMessages(driver, ['Transaction saved.']);
      assert.deepEqual(
        (await storedDates()).find(([d]) => d === description),
        [description, stored],
        format,
      );
      await click(driver, 'close');
    }
  });

  it("dates a new transaction today on this computer's calendar", async () => {
    await openRegister(driver, 'Bank');
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
    await typeInto(driver, 'description', 'Today');
    await typeInto(driver, 'amount', '1');
    await choose(driver, 'debit-account', 'Bank');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);
    assert.deepEqual(
      (await storedDates()).find(([d]) => d === 'Today'),
      ['Today', dayText()],
    );
    await click(driver, 'close');
  });

  it('sends the day picked in the calendar, and keeps an unchanged date as it was', async () => {
    await openRegister(driver, 'Bank');
    await openRow(driver, 'New Year Eve');
    await click(driver, 'save');
    await backOnRegister();
    assert.deepEqual(
      (await storedDates()).find(([d]) => d === 'New Year Eve'),
      ['New Year Eve', '2023-12-31'],
    );

    await openRow(driver, 'May Day');
    const input = await (await find(driver, 'date')).findElement(By.css('input'));
    await input.click();
    await clickLocated(
      driver,
      By.xpath('//div[contains(@class,"cell") and not(contains(@class,"other-month")) and normalize-space(.)="15"]'),
      'no calendar',
    );
    await driver.wait(async () => (await dateText(driver, 'date')) === '2023-05-15', WAIT);
    await click(driver, 'save');
    await backOnRegister();
    assert.deepEqual(
      (await storedDates()).find(([d]) => d === 'May Day'),
      ['May Day', '2023-05-15'],
    );
  });

  it('sends the schedule dates as the days chosen', async () => {
    await reloadPage(driver);
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await typeInto(driver, 'schedule-name', 'Month end');
    await typeInto(driver, 'row-0-description', 'Month end');
    await choose(driver, 'row-0-account', 'Other');
    await typeInto(driver, 'row-0-debit', '0');
    await typeDate(driver, 'start-date', '2030-01-31');
    await click(driver, 'end-after');
    await typeDate(driver, 'end-date', '2030-12-31');
    await click(driver, 'save');
    await waitForMessages(driver, ['Schedule added.']);
    const [stored] = await invokeSchedules();
    assert.deepEqual([stored.start_date, stored.end_date], ['2030-01-31', '2030-12-31']);

    await click(driver, 'close');
    await setUntil(driver, '2030-03-01');
    await driver.wait(async () => (await invokeSchedules())[0].last_date === '2030-02-28', WAIT);
    await driver.wait(
      async () => (await driver.findElement(By.css('[data-testid="schedule-last"]')).getText()) === '2030-02-28',
      WAIT,
    );
    assert.deepEqual(
      (await storedDates('Other')).map(([, date]) => date),
      ['2030-01-31', '2030-02-28'],
    );
  });

  const invokeSchedules = () => invokeInPage(driver, 'schedules');

  // Back on the register after "Update".
  async function backOnRegister() {
    await driver.wait(async () => (await countOf(driver, '[data-testid="register-list"]')) > 0, WAIT);
  }
});
