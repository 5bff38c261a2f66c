// Typing a month of transactions by keyboard alone: the date field is one Tab stop whose
// calendar opens only when asked (a click or Alt+Down) and shuts when a key is typed; Escape
// in it never closes the form; ten transactions typed field by field, Tab by Tab, are all saved.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import {
  find,
  click,
  countOf,
  focusedId,
  press,
  waitForHeading,
  waitForMessages,
  headingText,
  WAIT,
} from './journey-helpers.js';
import { startLedger, openRegister, storedRegister, dayText, dateText } from './ledger-fixtures.js';

const calendars = (driver) => countOf(driver, '[data-testid="date"] .picker');

async function waitForCalendars(driver, count) {
  await driver.wait(async () => (await calendars(driver)) === count, WAIT, `expected ${count} calendars shown`);
}

/** Whether the date field's own text input (not its calendar) has the focus. */
async function inDateInput(driver) {
  return driver.executeScript('return document.activeElement?.matches(\'[data-testid="date"] input\') ?? false');
}

/** Presses a key with a modifier held, as a person does. */
async function chord(driver, modifier, key) {
  await driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
}

async function waitForFocus(driver, id) {
  let last;
  try {
    await driver.wait(async () => (last = await focusedId(driver)) === id, WAIT);
  } catch {
    throw new Error(`focus on ${JSON.stringify(last)}, expected ${JSON.stringify(id)}`);
  }
}

describe('typing transactions by keyboard', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Month',
      accounts: [
        ['Bank', 'Asset', '1000'],
        ['Groceries', 'Expense'],
        ['Rent', 'Expense'],
      ],
      displayFormat: 'ISO',
    }));
  });

  after(() => target?.stop());

  it('keeps the date field one Tab stop whose calendar opens only when asked', async () => {
    await openRegister(driver, 'Bank');
    await click(driver, 'add-transaction');
    await waitForHeading(driver, 'New Transaction');
    await waitForFocus(driver, 'date');
    assert.equal(await calendars(driver), 0, 'the calendar opened by itself');

    await press(driver, Key.TAB);
    await waitForFocus(driver, 'description');
    await chord(driver, Key.SHIFT, Key.TAB);
    await waitForFocus(driver, 'date');
    assert.equal(await inDateInput(driver), true);
    assert.equal(await calendars(driver), 0, 'focus alone opened the calendar');

    // Escape in the field with its calendar shut leaves the form open.
    await press(driver, Key.ESCAPE);
    assert.equal(await headingText(driver), 'New Transaction');

    // Alt+Down opens it; Escape shuts it and gives the focus back to the field.
    await chord(driver, Key.ALT, Key.ARROW_DOWN);
    await waitForCalendars(driver, 1);
    await press(driver, Key.ESCAPE);
    await waitForCalendars(driver, 0);
    assert.equal(await inDateInput(driver), true);
    assert.equal(await headingText(driver), 'New Transaction');

    // A click opens it; typing shuts it, so it never covers the fields under it; Tab moves on.
    const input = await (await find(driver, 'date')).findElement(By.css('input'));
    await input.click();
    await waitForCalendars(driver, 1);
    await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    await input.sendKeys(dayText(-1));
    await waitForCalendars(driver, 0);
    await press(driver, Key.TAB);
    await waitForFocus(driver, 'description');

    // Enter in the date field saves the form, as in its other fields.
    await chord(driver, Key.SHIFT, Key.TAB);
    await waitForFocus(driver, 'date');
    await press(driver, Key.ENTER);
    await waitForMessages(driver, ['Description is required', 'A valid amount is required']);
    assert.equal(await calendars(driver), 0);
  });

  it('saves ten transactions typed with the keyboard alone', async () => {
    const typed = Array.from({ length: 10 }, (_, n) => ({
      date: dayText(n - 20),
      description: `Shop ${n + 1}`,
      amount: `${n + 1}.25`,
      // One letter per picker: a picker's type-ahead joins letters typed within a second.
      debit: 'Groceries',
    }));
    await waitForFocus(driver, 'date');
    for (const [n, t] of typed.entries()) {
      await chord(driver, Key.CONTROL, 'a');
      await press(driver, t.date, Key.TAB);
      await waitForFocus(driver, 'description');
      await chord(driver, Key.CONTROL, 'a');
      await press(driver, t.description, Key.TAB);
      await chord(driver, Key.CONTROL, 'a');
      await press(driver, t.amount, Key.TAB);
      await waitForFocus(driver, 'debit-account');
      // A closed picker takes the first letter of its choice.
      await press(driver, t.debit[0], Key.TAB, 'B', Key.TAB);
      await waitForFocus(driver, 'compound');
      await press(driver, Key.TAB, Key.TAB, Key.TAB);
      await waitForFocus(driver, 'save');
      await press(driver, Key.ENTER);
      await driver.wait(
        async () => (await storedRegister(driver, ids, 'Bank')).length === n + 1,
        WAIT,
        `transaction ${n + 1} was not saved`,
      );
      // Back to the date by Shift+Tab through every field, for the next one.
      for (let back = 0; back < 8; back += 1) await chord(driver, Key.SHIFT, Key.TAB);
      await waitForFocus(driver, 'date');
      assert.equal(await inDateInput(driver), true, 'Shift+Tab went into the calendar');
      assert.equal(await calendars(driver), 0);
    }
    assert.equal(await dateText(driver, 'date'), typed[9].date);

    const saved = (await storedRegister(driver, ids, 'Bank')).map((transaction) => {
      const bank = transaction.entries.find((e) => e.account_id === ids.Bank);
      const other = transaction.entries.find((e) => e.account_id !== ids.Bank);
      const name = Object.keys(ids).find((k) => ids[k] === other.account_id);
      const date = bank.date.replace(/-(\d)(?!\d)/g, '-0$1');
      return { date, description: bank.description, amount: bank.amount, debit: name, side: bank.entry_type };
    });
    saved.sort((a, b) => a.date.localeCompare(b.date));
    assert.deepEqual(
      saved,
      typed.map((t) => ({ ...t, side: 'Credit' })),
    );
  });
});
