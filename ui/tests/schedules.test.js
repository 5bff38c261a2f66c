// Schedules: one made from a transaction, generated to a date, reopened from a
// generated transaction, the schedule editor's checks, a "Schedule until" date
// typed key by key, and a generation the backend refuses.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import {
  find,
  click,
  typeInto,
  valueOf,
  chosenCaption,
  waitForMessages,
  waitForHeading,
  hasClass,
  invokeInPage,
  reloadPage,
  gone,
  WAIT,
  countOf,
} from './journey-helpers.js';
import {
  startLedger,
  openRegister,
  openRow,
  clickRow,
  registerRows,
  waitForRowCount,
  dateText,
  typeDate,
  setUntil,
  untilText,
  inError,
  dayText,
  ZERO,
} from './ledger-fixtures.js';

const GREY = 'rgb(135, 135, 135)';

describe('schedules', () => {
  let target;
  let driver;
  const year = new Date().getFullYear() + 1;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Plans',
      accounts: [
        ['Bank', 'Asset', '5000'],
        ['Rent', 'Expense'],
      ],
      displayFormat: 'ISO',
      transactions: [
        {
          entries: [
            ['Rent', 'Debit', '950', '2024-01-15', 'Rent'],
            ['Bank', 'Credit', '950', '2024-01-15', 'Rent'],
          ],
        },
      ],
    }));
  });

  after(async () => {
    await target?.stop();
  });

  const cards = () =>
    driver.executeScript(`
    return [...document.querySelectorAll('[data-testid="schedule-card"]')].map((card) => ({
      name: card.querySelector('.name').textContent.trim(),
      lines: [...card.querySelectorAll('tr')].map((tr) => [...tr.children].map((td) => td.textContent.trim())),
      last: card.querySelector('[data-testid="schedule-last"]').textContent.trim(),
      next: card.querySelector('[data-testid="schedule-next"]').textContent.trim(),
      every: card.querySelector('[data-testid="schedule-frequency"]').textContent.trim(),
    }));`);

  it('starts a schedule from a transaction, with its rows and its description as name', async () => {
    await openRegister(driver, 'Bank');
    await openRow(driver, 'Rent');
    await click(driver, 'schedule-transaction');
    await waitForHeading(driver, 'New Schedule');
    assert.equal(await valueOf(driver, 'schedule-name'), 'Rent');
    assert.deepEqual(
      [
        await chosenCaption(driver, 'row-0-account'),
        await valueOf(driver, 'row-0-debit'),
        await chosenCaption(driver, 'row-1-account'),
        await valueOf(driver, 'row-1-credit'),
      ],
      ['Rent', '950', 'Bank', '950'],
    );
    assert.equal(await chosenCaption(driver, 'period'), 'Months');
    assert.equal(await valueOf(driver, 'frequency'), '1');
    assert.equal(await (await find(driver, 'no-end-date')).isSelected(), true);

    await typeDate(driver, 'start-date', `${year}-01-15`);
    await click(driver, 'save');
    await waitForMessages(driver, ['Schedule added.']);
    const [stored] = await invokeInPage(driver, 'schedules');
    assert.deepEqual(
      [stored.name, stored.period, stored.frequency, stored.start_date, stored.end_date, stored.last_date],
      ['Rent', 'Months', 1, `${year}-01-15`, 'null', 'null'],
    );

    await click(driver, 'close');
    await driver.wait(async () => (await cards()).length === 1, WAIT);
    assert.deepEqual(await cards(), [
      {
        name: 'Rent',
        lines: [
          ['Rent', '950.00', ''],
          ['Bank', '', '950.00'],
        ],
        last: '-',
        next: `${year}-01-15`,
        every: 'every month',
      },
    ]);
  });

  it('generates projected transactions up to the "Schedule until" date', async () => {
    await setUntil(driver, `${year}-03-20`);
    await driver.wait(async () => (await cards())[0]?.last === `${year}-03-15`, WAIT, 'Last not shown');
    assert.equal((await cards())[0].next, `${year}-04-15`);
    assert.deepEqual(await invokeInPage(driver, 'end_date'), { date: `${year}-03-20` });

    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 4);
    const rows = await registerRows(driver);
    assert.deepEqual(
      rows.slice(1).map((r) => [r.date, r.description, r.credit, r.colour]),
      [
        [`${year}-01-15`, 'Rent', '950.00', GREY],
        [`${year}-02-15`, 'Rent', '950.00', GREY],
        [`${year}-03-15`, 'Rent', '950.00', GREY],
      ],
    );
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
    assert.equal(await countOf(driver, '[data-testid="schedule-row"]'), 1);
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), true);

    await click(driver, 'save');
    await waitForMessages(driver, [
      'Name is required',
      'Description is required',
      'A valid amount is required',
      'Account is required',
    ]);
    for (const field of ['schedule-name', 'row-0-description', 'row-0-debit', 'row-0-account'])
      assert.equal(await inError(driver, field), true, field);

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

  // A pop-up reaching past the form's foot made the form scroll while it was open and jump back
  // when it closed, so a click aimed at Close landed on the form's background.
  it('keeps the form still when the calendar pop-up closes', async () => {
    await reloadPage(driver);
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await click(driver, 'end-after');
    const closeTop = () =>
      driver.executeScript('return document.querySelector(\'[data-testid="close"]\').getBoundingClientRect().top');
    const before = await closeTop();
    await typeDate(driver, 'end-date', `${year}-12-31`);
    const popUps = () => countOf(driver, '[data-testid="end-date"] .picker');
    if ((await popUps()) > 0) assert.equal(await closeTop(), before, 'moved while the pop-up is open');
    await click(driver, 'schedule-name');
    await driver.wait(async () => (await popUps()) === 0, WAIT, 'pop-up still open');
    assert.equal(await closeTop(), before, 'moved when the pop-up closed');
  });

  it('opens a new schedule with two rows when double entry is enforced', async () => {
    await invokeInPage(driver, 'update_settings', { settings: { require_double_entry: true } });
    await reloadPage(driver);
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    const rowCount = () => countOf(driver, '[data-testid="schedule-row"]');
    assert.equal(await rowCount(), 2);
    assert.equal(await hasClass(await find(driver, 'remove-row'), 'greyed'), true);
    await click(driver, 'remove-row');
    assert.equal(await rowCount(), 2);
  });

  const endDate = async () => (await invokeInPage(driver, 'end_date'))?.date ?? null;
  const lastDates = async () => (await invokeInPage(driver, 'schedules')).map((schedule) => schedule.last_date);

  // Digits alone, as on a keypad: the field puts the separators of the display form in.
  describe('a date typed key by key', () => {
    const commits = [
      ['Enter', async (field) => field.sendKeys(Key.ENTER)],
      ['leaving the field', async () => driver.findElement(By.css('main .heading')).click()],
    ];
    for (const [n, [how, commit]] of commits.entries()) {
      it(`is generated to once, on ${how}`, async () => {
        await click(driver, 'nav-schedules');
        const field = await (await find(driver, 'schedule-until')).findElement(By.css('input'));
        const before = [await endDate(), await lastDates()];
        const typedYear = year + 2 + n;
        await field.click();
        await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
        for (const key of `${typedYear}0520`) {
          await field.sendKeys(key);
          // No part of the date, nor the whole of it, is generated to while it is typed.
          await invokeInPage(driver, 'end_date');
          assert.deepEqual([await endDate(), await lastDates()], before, `after ${key}`);
        }
        assert.equal(await untilText(driver), `${typedYear}-05-20`);

        await commit(field);
        await driver.wait(async () => (await endDate()) === `${typedYear}-05-20`, WAIT, 'not generated');
        await driver.wait(async () => (await cards())[0]?.last === `${typedYear}-05-15`, WAIT, 'Last not shown');
        assert.deepEqual(await lastDates(), [`${typedYear}-05-15`]);
      });
    }
  });

  it('shows why a generation was refused and puts the date generated before back', async () => {
    const ids = Object.fromEntries((await invokeInPage(driver, 'accounts')).map((a) => [a.name, a.id]));
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Coffee',
        period: 'Days',
        frequency: 1,
        start_date: dayText(),
        end_date: 'null',
        last_date: 'null',
        entries: [{ schedule_id: ZERO, description: 'Coffee', account_id: ids.Rent, entry_type: 'Debit', amount: '3' }],
      },
    });
    await reloadPage(driver);
    await click(driver, 'nav-schedules');
    await driver.wait(async () => (await cards()).length === 2, WAIT, 'daily schedule not listed');
    const generated = await endDate();
    await driver.wait(async () => (await untilText(driver)) === generated, WAIT, 'until not shown');

    await setUntil(driver, '9999-12-31');
    const error = await find(driver, 'schedule-error');
    assert.match(
      await error.getText(),
      /^We hit a snag: Generating to 9999-12-31 would make [\d,]+ transactions, more than the 1,000,000 allowed$/,
    );
    assert.equal(await hasClass(error, 'error-msg'), true);
    await driver.wait(async () => (await untilText(driver)) === generated, WAIT, 'until not put back');
    assert.equal(await endDate(), generated);
    assert.deepEqual(
      (await invokeInPage(driver, 'schedules')).map((s) => [s.name, s.last_date]).find(([name]) => name === 'Coffee'),
      ['Coffee', 'null'],
    );

    // The next generation that succeeds clears the message.
    const later = `${Number(generated.slice(0, 4)) + 1}-01-10`;
    // More than 1,000 transactions (years of the daily schedule, where the dates typed before
    // went far) are asked about first.
    const { adds } = await invokeInPage(driver, 'generate_count', { date: { date: later } });
    await setUntil(driver, later);
    if (adds > 1000) {
      await driver.wait(
        () => driver.executeScript('return document.querySelector(\'[data-testid="confirm-dialog"][open]\') !== null'),
        WAIT,
        'no question asked',
      );
      await click(driver, 'confirm-ok');
    }
    await driver.wait(async () => (await endDate()) === later, WAIT, 'not generated');
    await gone(driver, 'schedule-error');
  });
});
