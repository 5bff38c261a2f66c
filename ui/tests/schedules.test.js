// Schedules: one made from a transaction, generated to a date, reopened from a
// generated transaction, and the schedule editor's checks.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  startJourney, find, click, typeInto, valueOf, chosenCaption, waitForMessages, waitForHeading, hasClass, invokeInPage, reloadPage, WAIT,
} from './journey-helpers.js';
import { seedLedger, openRegister, openRow, clickRow, registerRows, waitForRowCount, dateText, typeDate, setNativeDate, inError } from './ledger-fixtures.js';

const GREY = 'rgb(135, 135, 135)';

describe('schedules', () => {
  let target;
  let driver;
  const year = new Date().getFullYear() + 1;

  before(async () => {
    target = await startJourney();
    driver = target.driver;
    await seedLedger(driver, {
      books: 'Plans',
      accounts: [['Bank', 'Asset', '5000'], ['Rent', 'Expense']],
      displayFormat: 'ISO',
      transactions: [{ entries: [['Rent', 'Debit', '950', '2024-01-15', 'Rent'], ['Bank', 'Credit', '950', '2024-01-15', 'Rent']] }],
    });
  });

  after(async () => {
    await target?.stop();
  });

  const cards = () => driver.executeScript(`
    return [...document.querySelectorAll('[data-testid="schedule-card"]')].map((card) => ({
      name: card.querySelector('.name').textContent.trim(),
      lines: [...card.querySelectorAll('tr')].map((tr) => [...tr.children].map((td) => td.textContent.trim())),
      last: card.querySelector('[data-testid="schedule-last"]').textContent.trim(),
    }));`);

  it('starts a schedule from a transaction, with its rows and its description as name', async () => {
    await openRegister(driver, 'Bank');
    await openRow(driver, 'Rent');
    await click(driver, 'schedule-transaction');
    await waitForHeading(driver, 'New Schedule');
    assert.equal(await valueOf(driver, 'schedule-name'), 'Rent');
    assert.deepEqual(
      [await chosenCaption(driver, 'row-0-account'), await valueOf(driver, 'row-0-debit'), await chosenCaption(driver, 'row-1-account'), await valueOf(driver, 'row-1-credit')],
      ['Rent', '950', 'Bank', '950'],
    );
    assert.equal(await chosenCaption(driver, 'period'), 'Months');
    assert.equal(await valueOf(driver, 'frequency'), '1');
    assert.equal(await (await find(driver, 'no-end-date')).isSelected(), true);

    await typeDate(driver, 'start-date', `${year}-01-15`);
    await click(driver, 'save');
    await waitForMessages(driver, ['Schedule added.']);
    const [stored] = await invokeInPage(driver, 'schedules');
    assert.deepEqual([stored.name, stored.period, stored.frequency, stored.start_date, stored.end_date, stored.last_date],
      ['Rent', 'Months', 1, `${year}-01-15`, 'null', 'null']);

    await click(driver, 'close');
    await driver.wait(async () => (await cards()).length === 1, WAIT);
    assert.deepEqual(await cards(), [{ name: 'Rent', lines: [['Rent', '950.00', ''], ['Bank', '', '950.00']], last: '-' }]);
  });

  it('generates projected transactions up to the "Schedule until" date', async () => {
    await setNativeDate(driver, 'schedule-until', `${year}-03-20`);
    await driver.wait(async () => (await cards())[0]?.last === `${year}-03-15`, WAIT, 'Last not shown');
    assert.deepEqual(await invokeInPage(driver, 'end_date'), { date: `${year}-03-20` });

    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 4);
    const rows = await registerRows(driver);
    assert.deepEqual(rows.slice(1).map((r) => [r.date, r.description, r.credit, r.colour]), [
      [`${year}-01-15`, 'Rent', '950.00', GREY],
      [`${year}-02-15`, 'Rent', '950.00', GREY],
      [`${year}-03-15`, 'Rent', '950.00', GREY],
    ]);
    assert.equal(rows[3].balance, '1,200.00');
  });

  it('opens the schedule of a generated transaction, and saving it keeps its last date', async () => {
    await clickRow(driver, 3);
    await waitForHeading(driver, 'Edit Transaction');
    await click(driver, 'schedule-transaction');
    await waitForHeading(driver, 'Edit Schedule');
    assert.equal(await valueOf(driver, 'schedule-name'), 'Rent');
    assert.equal(await dateText(driver, 'start-date'), `${year}-01-15`);
    assert.equal(await (await find(driver, 'no-end-date')).isSelected(), true);

    await typeInto(driver, 'schedule-name', 'Flat rent');
    await click(driver, 'save');
    await waitForMessages(driver, ['Schedule added.']);
    const [stored] = await invokeInPage(driver, 'schedules');
    assert.deepEqual([stored.name, stored.last_date], ['Flat rent', `${year}-03-15`]);
    await click(driver, 'close');
    await driver.wait(async () => (await cards())[0]?.name === 'Flat rent', WAIT);
  });

  it('forgets the schedule of a generated transaction once it is edited', async () => {
    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 4);
    await clickRow(driver, 2);
    await waitForHeading(driver, 'Edit Transaction');
    await click(driver, 'save');
    await waitForRowCount(driver, 4);
    await clickRow(driver, 2);
    await waitForHeading(driver, 'Edit Transaction');
    await click(driver, 'schedule-transaction');
    await waitForHeading(driver, 'New Schedule');
  });

  it('checks a new schedule before sending it', async () => {
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    // Double entry is not enforced: one row, which cannot be removed.
    assert.equal((await driver.findElements({ css: '[data-testid="schedule-row"]' })).length, 1);
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), true);

    await click(driver, 'save');
    await waitForMessages(driver, ['Name is required', 'Description is required', 'A valid amount is required', 'Account is required']);
    for (const field of ['schedule-name', 'row-0-description', 'row-0-debit', 'row-0-account']) assert.equal(await inError(driver, field), true, field);

    await typeInto(driver, 'schedule-name', 'Gym');
    await typeInto(driver, 'row-0-description', 'Gym');
    await typeInto(driver, 'row-0-debit', '25');
    await click(driver, 'add-row');
    // The second row takes the other side with the same amount.
    await driver.wait(async () => (await valueOf(driver, 'row-1-credit')) === '25', WAIT);
    assert.equal(await valueOf(driver, 'row-1-description'), 'Gym');
    await click(driver, 'end-after');
    await click(driver, 'save');
    await waitForMessages(driver, ['Account is required', 'End date is required']);

    await click(driver, 'no-end-date');
    await typeInto(driver, 'row-1-credit', '20');
    await click(driver, 'save');
    await waitForMessages(driver, ['Account is required', 'Totals should balance']);
    assert.equal(await valueOf(driver, 'debit-total'), '25');
    assert.equal(await valueOf(driver, 'credit-total'), '20');
    assert.equal((await invokeInPage(driver, 'schedules')).length, 1);
  });

  it('opens a new schedule with two rows when double entry is enforced', async () => {
    await invokeInPage(driver, 'update_settings', { settings: { require_double_entry: true } });
    await reloadPage(driver);
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    const rowCount = async () => (await driver.findElements({ css: '[data-testid="schedule-row"]' })).length;
    assert.equal(await rowCount(), 2);
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), true);
    await click(driver, 'remove-row');
    assert.equal(await rowCount(), 2);
  });
});
