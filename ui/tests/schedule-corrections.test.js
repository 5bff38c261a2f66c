// Correcting what schedules generated: recording due projections from the register, the
// questions before a large generation and before taking "Schedule until" back, replacing a
// changed schedule's projections, and deleting a schedule.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { click, clickLocated, countOf, find, typeInto, invokeInPage, waitForHeading, WAIT } from './journey-helpers.js';
import { startLedger, openRegister, waitForRowCount, setUntil, untilText, dayText, ZERO } from './ledger-fixtures.js';

describe('schedule corrections', () => {
  let target;
  let driver;
  let ids;

  const schedule = (name, period, start, account, amount) => ({
    schedule: {
      id: ZERO,
      name,
      period,
      frequency: 1,
      start_date: start,
      end_date: 'null',
      last_date: 'null',
      entries: [
        { schedule_id: ZERO, description: name, account_id: ids[account], entry_type: 'Debit', amount },
        { schedule_id: ZERO, description: name, account_id: ids.Bank, entry_type: 'Credit', amount },
      ],
    },
  });

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Corrections',
      accounts: [
        ['Bank', 'Asset', '5000'],
        ['Rent', 'Expense'],
        ['Coffee', 'Expense'],
      ],
      displayFormat: 'ISO',
    }));
    // Weekly rent from two weeks ago, generated three weeks ahead: three due, three to come.
    await invokeInPage(driver, 'add_schedule', schedule('Rent', 'Weeks', dayText(-14), 'Rent', '950'));
    await invokeInPage(driver, 'generate', { date: { date: dayText(21) } });
  });

  after(async () => {
    await target?.stop();
  });

  // "date status amount" of the stored transactions of one account, in stored order.
  const stored = async (account) =>
    (await invokeInPage(driver, 'transactions', { accountId: ids[account] })).map(
      (t) => `${t.entries[0].date} ${t.status} ${t.entries[0].amount}`,
    );
  const recordButtons = () => countOf(driver, '[data-testid="record-row"]');
  const endDate = async () => (await invokeInPage(driver, 'end_date'))?.date ?? null;
  // The question dialog may leave the page with its screen, so it is looked up afresh each time.
  const questionOpen = () =>
    driver.executeScript('return document.querySelector(\'[data-testid="confirm-dialog"][open]\') !== null');
  const question = async () => {
    await driver.wait(questionOpen, WAIT, 'no question asked');
    return (await driver.findElement(By.css('[data-testid="confirm-question"]'))).getText();
  };
  const answer = async (button) => {
    await click(driver, button);
    await driver.wait(async () => !(await questionOpen()), WAIT, 'question still open');
  };
  const cardNames = () =>
    driver.executeScript(
      `return [...document.querySelectorAll('[data-testid="schedule-card"] .name')].map((e) => e.textContent.trim());`,
    );

  it('records one due projected transaction, then all that are due', async () => {
    await openRegister(driver, 'Bank');
    await waitForRowCount(driver, 6);
    // Only the rows dated today or earlier offer Record.
    await driver.wait(async () => (await recordButtons()) === 3, WAIT, 'Record not offered on the due rows');
    await click(driver, 'record-row');
    await driver.wait(async () => (await recordButtons()) === 2, WAIT, 'not recorded');
    assert.equal((await stored('Bank'))[0], `${dayText(-14)} Recorded 950`);

    await click(driver, 'record-all-due');
    await driver.wait(async () => (await recordButtons()) === 0, WAIT, 'not all recorded');
    assert.deepEqual(
      (await stored('Bank')).map((line) => line.split(' ')[1]),
      ['Recorded', 'Recorded', 'Recorded', 'Projected', 'Projected', 'Projected'],
    );
  });

  it('asks before a generation of more than 1,000 transactions', async () => {
    await invokeInPage(driver, 'add_schedule', schedule('Coffee', 'Days', dayText(1), 'Coffee', '3'));
    await click(driver, 'nav-schedules');
    await driver.wait(async () => (await cardNames()).length === 2, WAIT, 'Coffee not listed');
    const far = dayText(21 + 1200);
    const { adds } = await invokeInPage(driver, 'generate_count', { date: { date: far } });
    assert.ok(adds > 1000, `${adds}`);

    await setUntil(driver, far);
    assert.equal(
      await question(),
      `Generating until ${far} adds ${adds.toLocaleString('en-US')} transactions. Continue?`,
    );
    await answer('confirm-cancel');
    await driver.wait(async () => (await untilText(driver)) === dayText(21), WAIT, 'date not put back');
    assert.equal(await endDate(), dayText(21));
    assert.equal((await stored('Coffee')).length, 0);

    await setUntil(driver, far);
    await question();
    await answer('confirm-ok');
    await driver.wait(async () => (await endDate()) === far, WAIT, 'not generated');
    // Daily from tomorrow; the rest of the count is the weekly rent.
    assert.equal((await stored('Coffee')).length, 21 + 1200);
  });

  it('takes "Schedule until" back, removing what lies after the new date', async () => {
    const back = dayText(10);
    const { removes } = await invokeInPage(driver, 'generate_count', { date: { date: back } });
    await setUntil(driver, back);
    assert.equal(
      await question(),
      `Setting the date back to ${back} removes ${removes.toLocaleString('en-US')} projected transactions. Continue?`,
    );
    await answer('confirm-ok');
    await driver.wait(async () => (await endDate()) === back, WAIT, 'not taken back');
    assert.equal((await stored('Coffee')).length, 10);
    assert.deepEqual(
      (await invokeInPage(driver, 'schedules')).map((s) => [s.name, s.last_date]),
      [
        ['Rent', dayText(7)],
        ['Coffee', back],
      ],
    );
    assert.deepEqual(
      (await stored('Rent')).map((line) => line.split(' ')[0]),
      [-14, -7, 0, 7].map((shift) => dayText(shift)),
    );
  });

  it('offers to replace the projections of a changed schedule', async () => {
    await clickLocated(
      driver,
      By.xpath('//*[@data-testid="schedule-card"]//button[normalize-space()="Rent"]'),
      'no Rent card',
    );
    await waitForHeading(driver, 'Edit Schedule');
    await typeInto(driver, 'row-0-debit', '1000');
    await typeInto(driver, 'row-1-credit', '1000');
    await click(driver, 'save');
    assert.equal(
      await question(),
      'Replace the projected transactions after today with ones from the changed schedule?',
    );
    await answer('confirm-ok');
    await driver.wait(
      async () => (await stored('Rent')).at(-1) === `${dayText(7)} Projected 1000`,
      WAIT,
      'projections not replaced',
    );
    // Recorded and due ones keep the old template.
    assert.deepEqual((await stored('Rent')).slice(0, 3), [
      `${dayText(-14)} Recorded 950`,
      `${dayText(-7)} Recorded 950`,
      `${dayText(0)} Recorded 950`,
    ]);
  });

  it('deletes a schedule with its projections after today, keeping what is recorded', async () => {
    await click(driver, 'delete-schedule');
    assert.equal(await question(), 'Delete the schedule "Rent" and its projected transactions after today?');
    await answer('confirm-cancel');
    assert.equal((await invokeInPage(driver, 'schedules')).length, 2);

    await click(driver, 'delete-schedule');
    await question();
    await answer('confirm-ok');
    await driver.wait(async () => (await cardNames()).join() === 'Coffee', WAIT, 'schedule still listed');
    assert.deepEqual(await stored('Rent'), [
      `${dayText(-14)} Recorded 950`,
      `${dayText(-7)} Recorded 950`,
      `${dayText(0)} Recorded 950`,
    ]);
  });
  // A date typed over the shown one, separators and all, passes through dates that read whole
  // (2-05-20 is no date, but 2027-05-2 is): none of them is generated to before the commit.
  it('generates once for a date typed key by key, when the date is committed', async () => {
    await click(driver, 'nav-schedules');
    await driver.wait(async () => (await untilText(driver)) === dayText(10), WAIT, 'until not shown');
    const year = String(new Date().getFullYear() + 1);
    const before = [await endDate(), (await stored('Coffee')).length];
    const field = await (await find(driver, 'schedule-until')).findElement(By.css('input'));
    await field.click();
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    for (const key of `${year}-05-20`) {
      await field.sendKeys(key);
      // Each answer the page asked for is in before the books are looked at.
      await invokeInPage(driver, 'end_date');
      assert.deepEqual([await endDate(), (await stored('Coffee')).length], before, `after ${key}`);
    }
    await driver.findElement(By.css('main .heading')).click();
    await driver.wait(async () => (await endDate()) === `${year}-05-20`, WAIT, 'not generated');
    const days = Math.round((Date.parse(`${year}-05-20`) - Date.parse(dayText(0))) / 86400000);
    assert.equal((await stored('Coffee')).length, days);
  });
});
