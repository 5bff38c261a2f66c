// Answers that arrive late or out of order: a form shows itself only once it can act, and a list
// never goes back to an older answer. The page's fetch is wrapped so that the test decides when a
// held answer arrives; the desktop bridge cannot be wrapped, so this runs in browser mode.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  visible,
  present,
  click,
  valueOf,
  typeInto,
  choose,
  waitForHeading,
  waitForMessages,
  WAIT,
} from './journey-helpers.js';
import { startLedger, openRegister, clickRow, setUntil, untilText, typeDate } from './ledger-fixtures.js';
import { targetName } from './harness.js';

describe('late answers', { skip: targetName() !== 'browser' && 'wraps the browser-mode fetch' }, () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Late',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Rent', 'Expense'],
        ['Spare', 'Asset'],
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

  after(() => target?.stop());

  /** The next answer to each named command is held (after the backend has answered) until released. */
  const hold = (...commands) =>
    driver.executeScript(
      `
    const original = window.__originalFetch ?? window.fetch.bind(window);
    window.__originalFetch = original;
    // Whatever an earlier case left held arrives now: each case counts only its own.
    (window.__held ?? []).splice(0).forEach((release) => release());
    window.__held = [];
    window.__holdNext = new Set(arguments[0]);
    window.fetch = async (url, options) => {
      const response = await original(url, options);
      const command = decodeURIComponent(String(url).split('/invoke/')[1] ?? '');
      if (window.__holdNext.delete(command)) await new Promise((release) => window.__held.push(release));
      return response;
    };`,
      commands,
    );
  const heldCount = () => driver.executeScript('return window.__held?.length ?? 0');
  const release = () => driver.executeScript('window.__held.splice(0).forEach((release) => release())');
  // Two frames: whatever the released answers change is drawn by then.
  const settle = () =>
    driver.executeAsyncScript(
      'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
    );

  it('shows an opened transaction only once it has arrived', async () => {
    await openRegister(driver, 'Bank');
    await hold('transaction');
    await clickRow(driver, 0);
    await driver.wait(async () => (await heldCount()) === 1, WAIT, 'transaction not asked for');
    await visible(driver, 'transaction-loading');
    assert.equal(
      await present(driver, 'schedule-transaction'),
      false,
      'Schedule offered before the transaction arrived',
    );
    assert.equal(await present(driver, 'save'), false, 'Update offered before the transaction arrived');
    await release();
    await waitForHeading(driver, 'Edit Transaction');
    await click(driver, 'schedule-transaction');
    await waitForHeading(driver, 'New Schedule');
    assert.equal(await valueOf(driver, 'schedule-name'), 'Rent');
  });

  it('keeps the schedule list and "Schedule until" of a generation when older answers come later', async () => {
    const year = new Date().getFullYear() + 1;
    await click(driver, 'nav-schedules');
    await click(driver, 'new-schedule');
    await waitForHeading(driver, 'New Schedule');
    await typeInto(driver, 'schedule-name', 'Rent');
    await typeInto(driver, 'row-0-description', 'Rent');
    await choose(driver, 'row-0-account', 'Rent');
    await typeInto(driver, 'row-0-debit', '0');
    await typeDate(driver, 'start-date', `${year}-01-15`);
    await click(driver, 'save');
    await waitForMessages(driver, ['Schedule added.']);
    // The list is opened again: its first answers are held while a date is chosen.
    await click(driver, 'nav-accounts');
    await visible(driver, 'account-list');
    await hold('schedules', 'end_date');
    await click(driver, 'nav-schedules');
    await driver.wait(async () => (await heldCount()) === 2, WAIT, 'list and end date not asked for');
    await setUntil(driver, `${year}-02-20`);
    const last = () =>
      driver.executeScript(
        'return document.querySelector(\'[data-testid="schedule-last"]\')?.textContent.trim() ?? null',
      );
    await driver.wait(async () => (await last()) === `${year}-02-15`, WAIT, 'generation not shown');
    await release();
    await settle();
    assert.equal(await last(), `${year}-02-15`);
    assert.equal(await untilText(driver), `${year}-02-20`);
  });

  it('offers Delete for an account only once it is known to have no transactions', async () => {
    await click(driver, 'nav-accounts');
    await visible(driver, 'account-list');
    // The form learns the account's row count from a window of no rows.
    await hold('register_rows');
    await driver.executeScript(`
      const card = [...document.querySelectorAll('[data-testid="account-card"]')].find((c) => c.querySelector('.account-name').textContent.trim() === 'Spare');
      card.querySelector('[data-testid="edit-account"]').click();`);
    await waitForHeading(driver, 'Edit Account');
    await driver.wait(async () => (await heldCount()) === 1, WAIT, 'row count not asked for');
    assert.equal(await present(driver, 'delete-account'), false, 'Delete offered before the answer');
    await release();
    await visible(driver, 'delete-account');
  });
});
