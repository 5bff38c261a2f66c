// Quick entry in a register: Insert (or the toolbar's icon) opens a row above the Checking
// register; five transactions go in one after another by keyboard, one filled from an earlier
// description; a row with a mistake shows it on the row and keeps what was typed.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import {
  click,
  countOf,
  focusedId,
  press,
  valueOf,
  chosenCaption,
  visible,
  waitForValue,
  checkAccessibility,
  WAIT,
} from './journey-helpers.js';
import { startLedger, openRegister, storedRegister, dayText, dateText } from './ledger-fixtures.js';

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

const rowMessages = (driver) =>
  driver.executeScript(
    'return [...document.querySelectorAll(\'[data-testid="quick-messages"] p\')].map((p) => p.textContent.trim())',
  );

describe('quick entry', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Quick',
      displayFormat: 'ISO',
      accounts: [
        ['Checking', 'Asset', '500'],
        ['Groceries', 'Expense'],
        ['Salary', 'Revenue'],
        ['Rent', 'Expense'],
      ],
      transactions: [
        {
          entries: [
            ['Groceries', 'Debit', '45.20', dayText(-30), 'Weekly shop'],
            ['Checking', 'Credit', '45.20', dayText(-30), 'Weekly shop'],
          ],
        },
      ],
    }));
  });

  after(() => target?.stop());

  /** Reads the transactions added to Checking by this journey, in the order typed. */
  async function added() {
    const names = Object.fromEntries(Object.entries(ids).map(([name, id]) => [id, name]));
    return (await storedRegister(driver, ids, 'Checking'))
      .map((t) => {
        const mine = t.entries.find((e) => e.account_id === ids.Checking);
        const other = t.entries.find((e) => e.account_id !== ids.Checking);
        return {
          date: mine.date.replace(/-(\d)(?!\d)/g, '-0$1'),
          description: mine.description,
          other: names[other.account_id],
          in: mine.entry_type === 'Debit' ? mine.amount : '',
          out: mine.entry_type === 'Credit' ? mine.amount : '',
          status: t.status,
          balanced: t.entries.length === 2 && other.amount === mine.amount && other.entry_type !== mine.entry_type,
        };
      })
      .filter((t) => t.description !== 'Weekly shop' || t.date !== dayText(-30));
  }

  it('opens a row dated today and recorded, on the Insert key', async () => {
    await openRegister(driver, 'Checking');
    await visible(driver, 'register');
    await visible(driver, 'quick-entry-open');
    await driver.executeScript('document.activeElement?.blur()');
    await press(driver, Key.INSERT);
    await waitForFocus(driver, 'quick-date');
    assert.equal(await dateText(driver, 'quick-date'), dayText());
    assert.equal(await (await visible(driver, 'quick-recorded')).isSelected(), true);
    assert.equal(await chosenCaption(driver, 'quick-account'), 'None');
    await checkAccessibility(driver);
  });

  it('adds five transactions in a row by keyboard, one filled from an earlier description', async () => {
    const typed = [
      { date: dayText(-5), description: 'Coffee beans', account: 'G', out: '12.40' },
      { date: dayText(-4), description: 'Weekly shop', fill: 'Wee', out: '47.10' },
      { date: dayText(-4), description: 'Pay', account: 'S', in: '2000' },
      { date: dayText(-3), description: 'Rent', account: 'R', out: '1200' },
      { date: dayText(2), description: 'Market', account: 'G', out: '8' },
    ];
    for (const [n, t] of typed.entries()) {
      await waitForFocus(driver, 'quick-date');
      // Each row starts on the date last entered.
      if (n > 0) assert.equal(await dateText(driver, 'quick-date'), typed[n - 1].date);
      await chord(driver, Key.CONTROL, 'a');
      await press(driver, t.date, Key.TAB);
      await waitForFocus(driver, 'quick-description');
      if (t.fill) {
        await press(driver, t.fill);
        await visible(driver, 'quick-offers');
        await press(driver, Key.ARROW_DOWN, Key.ENTER);
        // Filled from its last use, and still open to change.
        await waitForValue(driver, () => valueOf(driver, 'quick-out'), '45.20');
        assert.equal(await valueOf(driver, 'quick-description'), 'Weekly shop');
        assert.equal(await chosenCaption(driver, 'quick-account'), 'Groceries');
        await press(driver, Key.TAB, Key.TAB, Key.TAB);
        await waitForFocus(driver, 'quick-out');
        await chord(driver, Key.CONTROL, 'a');
        await press(driver, t.out, Key.ENTER);
      } else {
        await press(driver, t.description, Key.TAB);
        await waitForFocus(driver, 'quick-account');
        await press(driver, t.account, Key.TAB);
        await waitForFocus(driver, 'quick-in');
        await press(driver, t.in ?? '', Key.TAB, t.out ?? '', Key.ENTER);
      }
      await driver.wait(async () => (await added()).length === n + 1, WAIT, `row ${n + 1} was not saved`);
    }
    assert.deepEqual(
      await added(),
      typed.map((t) => ({
        date: t.date,
        description: t.description,
        other: { G: 'Groceries', S: 'Salary', R: 'Rent' }[t.account] ?? 'Groceries',
        in: t.in ?? '',
        out: t.out ?? '',
        // Recorded for a day today or earlier; the one ahead is projected.
        status: t.date <= dayText() ? 'Recorded' : 'Projected',
        balanced: true,
      })),
    );
    await driver.wait(
      async () => (await countOf(driver, '[data-testid="register-row"]')) === 6,
      WAIT,
      'the register did not show the new rows',
    );
  });

  it('shows a mistake on the row and keeps what was typed', async () => {
    await waitForFocus(driver, 'quick-date');
    await press(driver, Key.TAB, 'Bus fare', Key.TAB, 'R', Key.TAB, Key.TAB, '2,x', Key.ENTER);
    await driver.wait(
      async () => JSON.stringify(await rowMessages(driver)) === JSON.stringify(['A valid amount is required']),
      WAIT,
      'no message on the row',
    );
    assert.equal(await valueOf(driver, 'quick-description'), 'Bus fare');
    assert.equal(await valueOf(driver, 'quick-out'), '2,x');
    assert.equal((await added()).length, 5);

    // Closed and opened again, the row still holds it.
    await click(driver, 'quick-close');
    await click(driver, 'quick-entry-open');
    await waitForValue(driver, () => valueOf(driver, 'quick-description'), 'Bus fare');
  });
});
