// Reconciling an account: a month imported from a statement arrives cleared and reconciles to a
// zero difference; marks toggle by click and by the space key; a wrong closing balance shows the
// difference and keeps Finish disabled; a reconciled entry changed in the editor is asked about
// first, and the next reconciliation says what changed.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, until } from 'selenium-webdriver';
import {
  click,
  find,
  gone,
  visible,
  typeInto,
  valueOf,
  press,
  invokeInPage,
  reloadPage,
  checkAccessibility,
  WAIT,
  testIdCss,
} from './journey-helpers.js';
import {
  startLedger,
  openRegister,
  openRow,
  registerRows,
  waitForRowCount,
  addTransaction,
  typeDate,
  dateText,
} from './ledger-fixtures.js';

// An invented bank's export: two rows of March with the running balance the bank printed.
const MARCH =
  'Date,Description,Amount,Balance\n2026-03-02,Corner bakery,-5.50,494.50\n2026-03-09,Green grocer,-60.00,434.50\n';

describe('Reconciliation', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Reconcile',
      accounts: [
        ['Everyday', 'Asset', '500.00'],
        ['Food', 'Expense'],
        ['Travel', 'Expense'],
      ],
      displayFormat: 'ISO',
    }));
  });

  after(() => target?.stop());

  const text = (id) => driver.findElement(By.css(testIdCss(id))).getText();
  const finishEnabled = async () => (await find(driver, 'reconcile-finish')).isEnabled();

  // Waits until the register's rows read as `expected` ([mark, cleared balance] each).
  async function waitForMarks(expected) {
    let shown;
    try {
      await driver.wait(async () => {
        shown = (await registerRows(driver)).map((r) => [r.mark, r.cleared]);
        return JSON.stringify(shown) === JSON.stringify(expected);
      }, WAIT);
    } catch {
      assert.deepEqual(shown, expected, 'the register marks');
    }
  }

  async function waitForText(id, expected) {
    let shown;
    try {
      await driver.wait(async () => (shown = await text(id)) === expected, WAIT);
    } catch {
      assert.equal(shown, expected, id);
    }
  }

  async function openDialog() {
    await click(driver, 'reconcile-open');
    await driver.wait(until.elementLocated(By.css('[data-testid="reconcile-dialog"][open]')), WAIT, 'no dialog');
  }

  async function finish() {
    const dialog = await find(driver, 'reconcile-dialog');
    await driver.wait(finishEnabled, WAIT, 'Finish stays disabled');
    await click(driver, 'reconcile-finish');
    await driver.wait(until.stalenessOf(dialog), WAIT, 'the dialog stays open');
  }

  it('reconciles a month imported from a statement to a zero difference, and undoes it', async () => {
    await openRegister(driver, 'Everyday');
    await waitForRowCount(driver, 0);
    const path = join(target.home, 'march.csv');
    writeFileSync(path, MARCH);
    await target.setNextOpenFile(path);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
    await driver.wait(until.elementLocated(By.css('[data-testid="import-preview"][open]')), WAIT, 'no preview');
    const preview = await find(driver, 'import-preview');
    const importButton = () => find(driver, 'import-preview-import');
    await driver.wait(async () => (await importButton()).isEnabled(), WAIT, 'Import stays disabled');
    await (await importButton()).click();
    await driver.wait(until.stalenessOf(preview), WAIT);
    await waitForRowCount(driver, 2);
    // The bank's rows arrive cleared: the cleared balance follows the balance.
    await waitForMarks([
      ['c', '494.50'],
      ['c', '434.50'],
    ]);

    await openDialog();
    // Offered from the statement: its last date and closing balance.
    assert.equal(await valueOf(driver, 'reconcile-closing'), '434.50');
    assert.equal(await dateText(driver, 'reconcile-date'), '2026-03-09');
    await waitForText('reconcile-difference', '0.00');
    assert.equal(await text('reconcile-cleared'), '434.50');
    assert.equal((await driver.findElements(By.css(testIdCss('reconcile-entry')))).length, 2);
    await checkAccessibility(driver);
    await finish();
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
    ]);

    // Undone whole: the marks go back to cleared, and the dialog offers the statement again.
    await click(driver, 'undo-notice-undo');
    await waitForMarks([
      ['c', '494.50'],
      ['c', '434.50'],
    ]);
    await openDialog();
    assert.equal(await valueOf(driver, 'reconcile-closing'), '434.50');
    await waitForText('reconcile-difference', '0.00');
    await finish();
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
    ]);

    // The account's card shows the reconciliation.
    await click(driver, 'nav-accounts');
    await visible(driver, 'account-reconciled');
    assert.equal(await text('account-reconciled'), 'Reconciled 2026-03-09 at 434.50');
  });

  it('toggles a mark by click and by space, shows a wrong difference and keeps Finish disabled', async () => {
    await addTransaction(driver, ids, {
      entries: [
        ['Travel', 'Debit', '4.00', '2026-03-20', 'Bus fare'],
        ['Everyday', 'Credit', '4.00', '2026-03-20', 'Bus fare'],
      ],
    });
    await reloadPage(driver);
    await openRegister(driver, 'Everyday');
    await waitForRowCount(driver, 3);
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['', '434.50'],
    ]);
    // The space key on the focused row, then a click on its mark, then space again.
    await driver.executeScript('document.querySelector(\'[data-testid="register-row"][data-index="2"]\').focus()');
    await press(driver, Key.SPACE);
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['c', '430.50'],
    ]);
    await driver.executeScript('document.querySelectorAll(\'[data-testid="register-mark"]\')[2].click()');
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['', '434.50'],
    ]);
    await driver.executeScript('document.querySelector(\'[data-testid="register-row"][data-index="2"]\').focus()');
    await press(driver, Key.SPACE);
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['c', '430.50'],
    ]);
    // A reconciled entry's mark stays as it is.
    await driver.executeScript('document.querySelectorAll(\'[data-testid="register-mark"]\')[0].click()');
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['c', '430.50'],
    ]);

    await openDialog();
    assert.match(await text('reconcile-last'), /Last reconciled on 2026-03-09 at 434.50/);
    await typeDate(driver, 'reconcile-date', '2026-03-31');
    await driver.wait(
      async () => (await driver.findElements(By.css(testIdCss('reconcile-entry')))).length === 1,
      WAIT,
      'the bus fare is the one entry to confirm',
    );
    await typeInto(driver, 'reconcile-closing', '430.60');
    await waitForText('reconcile-difference', '0.10');
    await waitForText('reconcile-cleared', '430.50');
    assert.equal(await finishEnabled(), false);
    await click(driver, 'reconcile-tick');
    await waitForText('reconcile-difference', '-3.90');
    assert.equal(await finishEnabled(), false);
    await click(driver, 'reconcile-tick');
    await typeInto(driver, 'reconcile-closing', '430.50');
    await waitForText('reconcile-difference', '0.00');
    await checkAccessibility(driver);
    await finish();
    await waitForMarks([
      ['R', '494.50'],
      ['R', '434.50'],
      ['R', '430.50'],
    ]);
  });

  it('asks before a reconciled entry is changed or deleted, and the next reconciliation says what changed', async () => {
    await openRow(driver, 'Corner bakery');
    await typeInto(driver, 'amount', '5.80');
    const warning = 'This entry was reconciled on 2026-03-09; changing it will unbalance that reconciliation.';
    await click(driver, 'save');
    await driver.wait(until.elementLocated(By.css('[data-testid="confirm-dialog"][open]')), WAIT, 'no question');
    assert.equal(await text('confirm-question'), warning);
    await click(driver, 'confirm-cancel');
    await click(driver, 'delete-transaction');
    await driver.wait(until.elementLocated(By.css('[data-testid="confirm-dialog"][open]')), WAIT, 'no question');
    assert.equal(await text('confirm-question'), warning);
    await click(driver, 'confirm-cancel');
    // Still the editor, nothing changed; then the change is made anyway.
    await visible(driver, 'save');
    await click(driver, 'save');
    await driver.wait(until.elementLocated(By.css('[data-testid="confirm-dialog"][open]')), WAIT, 'no question');
    await click(driver, 'confirm-ok');
    await visible(driver, 'register-list');
    await waitForMarks([
      ['R', '494.20'],
      ['R', '434.20'],
      ['R', '430.20'],
    ]);

    await openDialog();
    await visible(driver, 'reconcile-notice');
    assert.match(
      await text('reconcile-notice'),
      /This reconciliation starts at 430.20, not at 430.50 where the last one \(2026-03-31\) ended\./,
    );
    assert.equal(await text('reconcile-changed'), '2026-03-02 Corner bakery: was -5.50, now -5.80');
    await checkAccessibility(driver);
    await click(driver, 'reconcile-cancel');
    await gone(driver, 'reconcile-dialog');
    const stored = await invokeInPage(driver, 'accounts');
    assert.equal(stored.find((a) => a.name === 'Everyday').reconciled_balance, '430.50');
  });
});
