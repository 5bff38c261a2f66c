// Local numbers and one form of dates: the books' number format and currency chosen in
// Settings govern what is typed and shown, while the backend keeps its plain amounts; the
// register, "Schedule until" and the Forecast table show dates in the one display form.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import {
  find,
  click,
  typeInto,
  choose,
  chosenCaption,
  waitForHeading,
  waitForMessages,
  waitForValue,
  invokeInPage,
  WAIT,
} from './journey-helpers.js';
import {
  startLedger,
  openRegister,
  openRow,
  registerRows,
  waitForRowCount,
  storedRegister,
  untilText,
  dayText,
  ZERO,
} from './ledger-fixtures.js';

const NBSP = '\u00a0';
// dd/MM/yyyy, the Regular display form these books are seeded with.
const REGULAR_DATE = /^\d{2}\/\d{2}\/\d{4}$/;
const regular = (iso) => `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)}`;

describe('number format and dates', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Harbour Lane',
      accounts: [
        ['Everyday', 'Asset', '1000'],
        ['Bakery', 'Expense'],
      ],
      displayFormat: 'Regular',
    }));
  });

  after(() => target?.stop());

  const settingsNow = () => invokeInPage(driver, 'settings');

  it('keeps the books free of the choices until they are made, then saves each at once', async () => {
    assert.deepEqual(await settingsNow(), { require_double_entry: false });
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    assert.equal(await chosenCaption(driver, 'number-format'), '1,234.56');

    await choose(driver, 'number-format', '1.234,56');
    await waitForValue(driver, settingsNow, { require_double_entry: false, number_format: '1.234,56' });

    // A currency amounts could not be read beside is explained and not saved.
    await typeInto(driver, 'currency', '12');
    await (await find(driver, 'currency')).sendKeys(Key.TAB);
    await driver.wait(
      async () => (await (await find(driver, 'currency-help')).getText()).includes('cannot hold digits'),
      WAIT,
      'no reason given',
    );
    assert.deepEqual(await settingsNow(), { require_double_entry: false, number_format: '1.234,56' });

    await typeInto(driver, 'currency', '€');
    await (await find(driver, 'currency')).sendKeys(Key.TAB);
    await waitForValue(driver, settingsNow, { require_double_entry: false, number_format: '1.234,56', currency: '€' });
  });

  it('saves "12,50" typed in the transaction editor as 12.50 and shows it as 12,50 € in the register', async () => {
    await openRegister(driver, 'Everyday');
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
    await typeInto(driver, 'description', 'Sourdough');
    await typeInto(driver, 'amount', '12,50');
    await choose(driver, 'debit-account', 'Bakery');
    await choose(driver, 'credit-account', 'Everyday');
    await click(driver, 'save');
    await waitForMessages(driver, ['Transaction saved.']);

    const [stored] = await storedRegister(driver, ids, 'Everyday');
    assert.deepEqual(
      stored.entries.map((e) => [e.account_id, e.entry_type, e.amount]),
      [
        [ids.Bakery, 'Debit', '12.50'],
        [ids.Everyday, 'Credit', '12.50'],
      ],
    );

    // A figure in the other format is refused, and nothing is stored.
    await typeInto(driver, 'description', 'Rye');
    await typeInto(driver, 'amount', '12.50');
    await click(driver, 'save');
    await waitForMessages(driver, ['A valid amount is required']);
    assert.equal((await storedRegister(driver, ids, 'Everyday')).length, 1);

    await click(driver, 'close');
    await click(driver, 'leave-discard');
    await waitForRowCount(driver, 1);
    const [row] = await registerRows(driver);
    assert.deepEqual(
      [row.date, row.description, row.credit, row.balance],
      [regular(dayText()), 'Sourdough', `12,50${NBSP}€`, `987,50${NBSP}€`],
    );
  });

  it('opens a stored amount for editing in the books format', async () => {
    await openRow(driver, 'Sourdough');
    await driver.wait(
      async () => (await (await find(driver, 'amount')).getAttribute('value')) === '12,50',
      WAIT,
      'amount not shown as 12,50',
    );
    await click(driver, 'close');
  });

  it('shows dates in the register, Schedule until and the Forecast table in one form', async () => {
    const next = new Date().getFullYear() + 1;
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Bread club',
        period: 'Months',
        frequency: 1,
        start_date: dayText(3),
        end_date: 'null',
        last_date: 'null',
        entries: [
          { schedule_id: ZERO, description: 'Bread club', account_id: ids.Bakery, entry_type: 'Debit', amount: '40' },
          {
            schedule_id: ZERO,
            description: 'Bread club',
            account_id: ids.Everyday,
            entry_type: 'Credit',
            amount: '40',
          },
        ],
      },
    });
    await click(driver, 'nav-schedules');
    const field = await (await find(driver, 'schedule-until')).findElement(By.css('input'));
    await field.click();
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    // Digits alone: the field puts the slashes in.
    await field.sendKeys(`3103${next}`, Key.ENTER);
    await driver.wait(
      async () => (await invokeInPage(driver, 'end_date'))?.date === `${next}-03-31`,
      WAIT,
      'not generated',
    );
    assert.equal(await untilText(driver), `31/03/${next}`);

    await openRegister(driver, 'Everyday');
    await waitForRowCount(driver, (await storedRegister(driver, ids, 'Everyday')).length);
    const dates = (await registerRows(driver)).map((r) => r.date);
    assert.ok(
      dates.every((d) => REGULAR_DATE.test(d)),
      dates.join(' '),
    );

    await click(driver, 'nav-forecast');
    const table = () =>
      driver.executeScript(`
        const cells = (row) => [...row.querySelectorAll('td')].map((td) => td.textContent.trim());
        return {
          months: [...document.querySelectorAll('[data-testid="forecast-month"]')].map(cells),
          lows: [...document.querySelectorAll('[data-testid="low-point"]')].map(cells),
        };`);
    await driver.wait(async () => (await table()).months.length > 0, WAIT, 'no forecast months');
    const { months, lows } = await table();
    for (const [month, ...money] of months) {
      assert.match(month, /^\d{2}\/\d{4}$/);
      for (const amount of money) assert.match(amount, new RegExp(`^-?[\\d.]+,\\d{2}${NBSP}€$`), amount);
    }
    for (const [, date] of lows) assert.match(date, REGULAR_DATE);
  });

  it('takes the choices out of the books again when they are undone in Settings', async () => {
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    await choose(driver, 'number-format', '1,234.56');
    await typeInto(driver, 'currency', '');
    await (await find(driver, 'currency')).sendKeys(Key.TAB);
    await waitForValue(driver, settingsNow, { require_double_entry: false });
  });
});
