// Importing a CSV statement into the register's account through the file
// dialog (the path dialog in browser mode).
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, WAIT } from './journey-helpers.js';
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

  async function importFile(name, text) {
    const path = join(target.home, name);
    writeFileSync(path, text);
    await target.setNextOpenFile(path);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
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
    await importFile('other.csv', 'Posted,Memo,Value\n05/01/2024,Tea,3\n');
    let shown;
    await driver.wait(async () => (shown = await registerMessages()).length > 0, WAIT);
    assert.deepEqual(shown, [
      [
        'We hit a snag: Header row not detected. First row should include headings like Date, Description, [Debit, Credit | Amount].',
        'rgb(255, 0, 0)',
      ],
    ]);
    await waitForRowCount(driver, 2);

    // The next import clears the message.
    await importFile('more.csv', 'Date,Description,Debit,Credit\n07/01/2024,Rent,,900\n');
    await waitForRowCount(driver, 3);
    assert.deepEqual(await registerMessages(), []);
  });

  it('leaves everything as it was when the dialog is cancelled', async () => {
    await target.setNextOpenFile(null);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
    await waitForRowCount(driver, 3);
    assert.equal((await storedRegister(driver, ids, 'Everyday')).length, 3);
  });
});
