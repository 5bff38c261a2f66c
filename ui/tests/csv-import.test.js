// Importing a CSV statement into the register's account through the file
// dialog (the path dialog in browser mode).
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { click, clickLocated, WAIT } from './journey-helpers.js';
import { startLedger, openRegister, registerRows, waitForRowCount, storedRegister } from './ledger-fixtures.js';

describe('CSV import', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Imports',
      accounts: [
        ['Everyday', 'Asset', '50'],
        ['Visa', 'Liability'],
      ],
      displayFormat: 'ISO',
    }));
  });

  after(() => target?.stop());

  // Chooses the statement in the file dialog; its preview opens unless it is refused.
  async function chooseFile(name, text) {
    const path = join(target.home, name);
    writeFileSync(path, text);
    await target.setNextOpenFile(path);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
  }

  // The preview's rows: [ticked, date, description, money in, money out, duplicate note].
  async function previewRows() {
    await driver.wait(until.elementLocated(By.css('[data-testid="import-preview"][open]')), WAIT);
    return driver.executeScript(
      `return [...document.querySelectorAll('[data-testid="import-preview-row"]')].map((tr) => [
         tr.querySelector('input').checked,
         tr.cells[1].textContent.trim(),
         tr.cells[2].querySelector('.booked').textContent.trim(),
         tr.cells[3].textContent.trim(),
         tr.cells[4].textContent.trim(),
         tr.querySelector('[data-testid="import-preview-duplicate"]')?.textContent.replace(/\\s+/g, ' ').trim() ?? '',
       ])`,
    );
  }

  // Dates like 05/01/2024 read day first or month first: the preview asks, and day first (the
  // first choice) is the answer for these statements.
  async function answerQuestions() {
    await previewRows();
    for (const question of await driver.findElements(By.css('[data-testid="import-question"]'))) {
      await (await question.findElement(By.css('input[type="radio"]'))).click();
    }
    await driver.wait(
      async () => (await driver.findElements(By.css('[aria-busy="true"]'))).length === 0,
      WAIT,
      'the answered preview never came',
    );
  }

  async function importButton() {
    return driver.findElement(By.css('[data-testid="import-preview-import"]'));
  }

  // Chooses the statement and imports the rows the preview ticks.
  async function importFile(name, text) {
    await chooseFile(name, text);
    await answerQuestions();
    const dialog = await driver.findElement(By.css('[data-testid="import-preview"]'));
    await driver.wait(async () => (await importButton()).isEnabled(), WAIT, 'Import stays disabled');
    await (await importButton()).click();
    await driver.wait(until.stalenessOf(dialog), WAIT);
  }

  const registerMessages = () =>
    driver.executeScript(
      'return [...document.querySelectorAll(\'[data-testid="register-messages"] p\')].map((p) => [p.textContent, getComputedStyle(p).color])',
    );

  it('imports a small statement into the chosen account', async () => {
    await openRegister(driver, 'Everyday');
    await waitForRowCount(driver, 0);
    await importFile(
      'statement.csv',
      'Date,Description,Amount\n05/01/2024,Coffee,-4.50\n06/01/2024,"Refund, shoes","$1,120.00"\n',
    );
    await waitForRowCount(driver, 2);
    const rows = await registerRows(driver);
    assert.deepEqual(
      rows.map((r) => [r.date, r.description, r.debit, r.credit, r.balance]),
      [
        ['2024-01-05', 'Coffee', '', '4.50', '45.50'],
        ['2024-01-06', 'Refund, shoes', '1,120.00', '', '1,165.50'],
      ],
    );
    const stored = await storedRegister(driver, ids, 'Everyday');
    assert.deepEqual(
      stored.map((t) => t.status),
      ['Recorded', 'Recorded'],
    );
  });

  it('shows a refused statement in red above the register and leaves the list as it was', async () => {
    // The last import's message is still shown: wait for the one this file brings.
    const before = JSON.stringify(await registerMessages());
    // Nothing in it reads as a date.
    await chooseFile('other.csv', 'Posted,Memo,Value\nsoon,Tea,3\n');
    let shown;
    await driver.wait(async () => {
      shown = await registerMessages();
      return shown.length > 0 && JSON.stringify(shown) !== before;
    }, WAIT);
    assert.deepEqual(shown, [['We hit a snag: No column of the statement holds dates', 'rgb(255, 0, 0)']]);
    await waitForRowCount(driver, 2);

    // The next import clears the message and says what it imported.
    await importFile('more.csv', 'Date,Description,Debit,Credit\n07/01/2024,Rent,,900\n');
    await waitForRowCount(driver, 3);
    assert.deepEqual(await registerMessages(), [
      ['Imported 1 transaction, 0 duplicates skipped', 'rgb(143, 209, 158)'],
    ]);
  });

  it('leaves out rows already imported unless ticked, and imports only the ticked rows', async () => {
    const statement =
      'Date,Description,Amount\n05/01/2024,Coffee,-4.50\n06/01/2024,"Refund, shoes","$1,120.00"\n08/01/2024,Bread,-2.10\n';
    await chooseFile('again.csv', statement);
    await answerQuestions();
    assert.deepEqual(await previewRows(), [
      [false, '2024-01-05', 'Coffee', '', '4.50', 'Likely duplicate of 2024-01-05 “Coffee” 4.50 Same as this'],
      [
        false,
        '2024-01-06',
        'Refund, shoes',
        '1,120.00',
        '',
        'Likely duplicate of 2024-01-06 “Refund, shoes” 1,120.00 Same as this',
      ],
      [true, '2024-01-08', 'Bread', '', '2.10', ''],
    ]);
    assert.match(
      await driver.findElement(By.css('[data-testid="import-preview-summary"]')).getText(),
      /^3 transactions\s+money in 1,120\.00\s+money out 6\.60\s+2 likely duplicates left out unless ticked$/,
    );
    assert.equal(await (await importButton()).getText(), 'Import 1 row');
    // Ticking a duplicate takes it too.
    await clickLocated(driver, By.css('[data-testid="import-preview-choose"]'), 'no duplicate to tick');
    assert.equal(await (await importButton()).getText(), 'Import 2 rows');
    await (await importButton()).click();
    await waitForRowCount(driver, 5);
    const stored = await storedRegister(driver, ids, 'Everyday');
    assert.deepEqual(
      stored.map((t) => t.entries[0].description),
      ['Coffee', 'Coffee', 'Refund, shoes', 'Rent', 'Bread'],
    );
    assert.deepEqual(await registerMessages(), [
      ['Imported 2 transactions, 1 duplicate skipped', 'rgb(143, 209, 158)'],
    ]);
  });

  it('imports nothing when the preview is cancelled', async () => {
    await chooseFile('cancelled.csv', 'Date,Description,Amount\n09/01/2024,Milk,-1\n');
    assert.equal((await previewRows()).length, 1);
    const dialog = await driver.findElement(By.css('[data-testid="import-preview"]'));
    await click(driver, 'import-preview-cancel');
    await driver.wait(until.stalenessOf(dialog), WAIT);
    await waitForRowCount(driver, 5);
    assert.equal((await storedRegister(driver, ids, 'Everyday')).length, 5);
  });

  it('leaves everything as it was when the dialog is cancelled', async () => {
    await target.setNextOpenFile(null);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
    await waitForRowCount(driver, 5);
    assert.equal((await storedRegister(driver, ids, 'Everyday')).length, 5);
  });
});
