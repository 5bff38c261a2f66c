// Statements from the register's Import button into the books: a bank's CSV read with the
// mapping the user confirms once, rows categorised by rules and by the payees' history, a rule
// made from a row, and an OFX statement whose second import finds every row already there.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, until } from 'selenium-webdriver';
import { click, choose, invokeInPage, checkAccessibility, press, WAIT, testIdCss } from './journey-helpers.js';
import {
  startLedger,
  openRegister,
  registerRows,
  waitForRowCount,
  storedRegister,
  addTransaction,
} from './ledger-fixtures.js';

const ZERO = '00000000-0000-0000-0000-000000000000';

// A German bank's export as such files come: a title line above the header, semicolons, decimal
// commas, Windows-1252 text ("Café" has the single byte 0xE9), dates that read either way.
const latin1 = (text) => Buffer.from(text.replaceAll('\n', '\r\n'), 'latin1');
const MARCH = latin1(
  'Kontoauszug Girokonto 4711;;;\n' +
    'Buchungstag;Verwendungszweck;Betrag;Saldo\n' +
    '01.03.2024;Café Central;-3,40;996,60\n' +
    '02.03.2024;Gehalt März;2950,00;3946,60\n' +
    '05.03.2024;REWE Markt 1234;-45,10;3901,50\n',
);
const APRIL = latin1(
  'Kontoauszug Girokonto 4711;;;\n' +
    'Buchungstag;Verwendungszweck;Betrag;Saldo\n' +
    '02.04.2024;REWE Markt 5678;-12,25;3889,25\n' +
    '03.04.2024;Stadtwerke 0424;-80,00;3809,25\n' +
    '04.04.2024;Bäckerei Krume;-4,60;3804,65\n',
);

// An OFX 1.x (SGML) bank statement of two rows with their FITIDs.
const OFX = [
  'OFXHEADER:100',
  'DATA:OFXSGML',
  'VERSION:102',
  'SECURITY:NONE',
  'ENCODING:USASCII',
  'CHARSET:1252',
  'COMPRESSION:NONE',
  'OLDFILEUID:NONE',
  'NEWFILEUID:NONE',
  '',
  '<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240410<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>',
  '<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD',
  '<BANKACCTFROM><BANKID>999999999<ACCTID>55501234<ACCTTYPE>CHECKING</BANKACCTFROM>',
  '<BANKTRANLIST><DTSTART>20240401<DTEND>20240410',
  '<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240403<TRNAMT>-61.04<FITID>20240403-1<NAME>SAFEWAY #1552</STMTTRN>',
  '<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240405<TRNAMT>1200.00<FITID>20240405-1<NAME>PAYROLL ACME</STMTTRN>',
  '</BANKTRANLIST><LEDGERBAL><BALAMT>1638.96<DTASOF>20240410</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>',
  '',
].join('\r\n');

// A QIF export of two accounts: the user picks which one the register's account is.
const QIF = [
  '!Account',
  'NEveryday',
  'TBank',
  '^',
  '!Type:Bank',
  'D03/15/2024',
  'T-12.50',
  'PCorner Shop',
  '^',
  '!Account',
  'NTravel card',
  'TCCard',
  '^',
  '!Type:CCard',
  'D03/16/2024',
  'T-40.00',
  'PFuel Stop',
  '^',
  'D03/18/2024',
  'T-9.99',
  'PNoodle House',
  '^',
  '',
].join('\n');

describe('Statement import', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Statements',
      accounts: [
        ['Girokonto', 'Asset', '1000'],
        ['Checking', 'Asset', '500'],
        ['Groceries', 'Expense'],
        ['Utilities', 'Expense'],
        ['Dining', 'Expense'],
        ['Salary', 'Revenue'],
      ],
      // A payee paid from Girokonto before: its next row is guessed to go the same way.
      transactions: [
        {
          entries: [
            ['Utilities', 'Debit', '75.00', '2024-02-03', 'Stadtwerke'],
            ['Girokonto', 'Credit', '75.00', '2024-02-03', 'Stadtwerke'],
          ],
        },
      ],
      displayFormat: 'ISO',
    }));
  });

  after(() => target?.stop());

  // Chooses the statement in the file dialog and waits for its preview.
  async function openPreview(name, bytes) {
    const path = join(target.home, name);
    writeFileSync(path, bytes);
    await target.setNextOpenFile(path);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
    await driver.wait(until.elementLocated(By.css('[data-testid="import-preview"][open]')), WAIT, 'no preview');
  }

  // The preview's rows as shown: tick, date, description, money in, money out, other account
  // (the picker's text, or what it shows when empty), where that came from, duplicate note.
  const readRows = () =>
    driver.executeScript(`
      return [...document.querySelectorAll('[data-testid="import-preview-row"]')].map((tr) => {
        const picker = tr.querySelector('[data-testid="import-preview-account"]');
        return {
          ticked: tr.querySelector('[data-testid="import-preview-choose"]').checked,
          date: tr.cells[1].textContent.trim(),
          description: tr.cells[2].querySelector('.booked').textContent.trim(),
          moneyIn: tr.cells[3].textContent.trim(),
          moneyOut: tr.cells[4].textContent.trim(),
          account: picker ? picker.value || picker.placeholder : '',
          source: tr.querySelector('[data-testid="import-preview-source"]')?.textContent.trim() ?? '',
          duplicate: tr.querySelector('[data-testid="import-preview-duplicate"]')?.textContent.replace(/\\s+/g, ' ').trim() ?? '',
        };
      });`);

  // Waits until the preview's rows pass `check` (a preview read again arrives when it arrives).
  async function waitForRows(check, message) {
    let rows;
    await driver.wait(
      async () => {
        rows = await readRows();
        return (
          !(await driver.executeScript('return document.querySelector(\'[aria-busy="true"]\') !== null')) && check(rows)
        );
      },
      WAIT,
      message,
    );
    return rows;
  }

  const text = (id) => driver.findElement(By.css(testIdCss(id))).getText();
  const importButton = () => driver.findElement(By.css(testIdCss('import-preview-import')));

  async function importAndClose() {
    const dialog = await driver.findElement(By.css(testIdCss('import-preview')));
    await driver.wait(async () => (await importButton()).isEnabled(), WAIT, 'Import stays disabled');
    await (await importButton()).click();
    await driver.wait(until.stalenessOf(dialog), WAIT);
  }

  const registerMessage = () =>
    driver.executeScript(
      'return [...document.querySelectorAll(\'[data-testid="register-messages"] p\')].map((p) => p.textContent).join(" | ")',
    );

  it('reads a semicolon, decimal-comma Windows-1252 statement with a title line once its question is answered', async () => {
    await openRegister(driver, 'Girokonto');
    await waitForRowCount(driver, 1);
    await openPreview('maerz.csv', MARCH);

    let rows = await waitForRows((r) => r.length === 3, 'three rows');
    assert.deepEqual(
      rows.map((r) => [r.ticked, r.description, r.moneyIn, r.moneyOut, r.account]),
      [
        [true, 'Café Central', '', '3.40', 'Uncategorised'],
        [true, 'Gehalt März', '2,950.00', '', 'Uncategorised'],
        [true, 'REWE Markt 1234', '', '45.10', 'Uncategorised'],
      ],
    );
    const summary = await text('import-preview-summary');
    assert.match(summary, /3 transactions/);
    assert.match(summary, /money in 2,950.00/);
    assert.match(summary, /money out 48.50/);

    // The proposal is shown open, with its columns named; 01.03 reads as 1 March or 3 January.
    assert.notEqual(await driver.findElement(By.css(testIdCss('import-mapping'))).getAttribute('open'), null);
    assert.match(await text('import-mapping-source'), /proposed/);
    const questions = await driver.findElements(By.css(testIdCss('import-question')));
    assert.equal(questions.length, 1, 'one question: the date order');
    assert.equal(await questions[0].getAttribute('data-subject'), 'date_order');
    assert.equal(await importButton().then((b) => b.isEnabled()), false, 'Import waits for the answer');

    // The dialogs draw their own colours, readable without the Higher contrast setting.
    await checkAccessibility(driver, { contrast: true });

    // Read with a decimal point, "-3,40" is no amount: every line shown, unticked, with why.
    await choose(driver, 'mapping-decimal-mark', 'Decimal point (1,234.56)');
    await driver.wait(async () => (await readRows()).length === 0, WAIT, 'rows still read');
    const unread = await driver.executeScript(
      'return [...document.querySelectorAll(\'[data-testid="import-preview-unread"]\')].map((tr) => [tr.querySelector("input").checked, tr.querySelector("input").disabled, tr.cells[1].textContent.trim()])',
    );
    assert.deepEqual(unread, [
      [false, true, 'Line 3'],
      [false, true, 'Line 4'],
      [false, true, 'Line 5'],
    ]);
    await choose(driver, 'mapping-decimal-mark', 'Decimal comma (1.234,56)');
    await waitForRows((r) => r.length === 3, 'read again with the comma');

    // Answered with the keyboard: the first choice (day first) is taken with the space bar.
    const choices = await questions[0].findElements(By.css('input[type="radio"]'));
    await driver.executeScript('arguments[0].focus()', choices[0]);
    await press(driver, Key.SPACE);
    rows = await waitForRows((r) => r.length === 3 && r[0].date === '2024-03-01', 'day first');
    assert.deepEqual(
      rows.map((r) => r.date),
      ['2024-03-01', '2024-03-02', '2024-03-05'],
    );
    await importAndClose();

    await waitForRowCount(driver, 4);
    const register = await registerRows(driver);
    assert.deepEqual(
      register.slice(1).map((r) => [r.date, r.description, r.debit, r.credit, r.balance]),
      [
        ['2024-03-01', 'Café Central', '', '3.40', '921.60'],
        ['2024-03-02', 'Gehalt März', '2,950.00', '', '3,871.60'],
        ['2024-03-05', 'REWE Markt 1234', '', '45.10', '3,826.50'],
      ],
    );
    assert.equal(await registerMessage(), 'Imported 3 transactions, 0 duplicates skipped');
    // Each row is a balanced transaction, its other side the books' new Uncategorised account.
    const accounts = await invokeInPage(driver, 'accounts');
    const uncategorised = accounts.find((a) => a.name === 'Uncategorised');
    assert.ok(uncategorised, 'Uncategorised made on first need');
    const stored = await storedRegister(driver, ids, 'Girokonto');
    for (const transaction of stored.slice(1)) {
      assert.deepEqual(transaction.entries.map((e) => e.account_id).sort(), [ids.Girokonto, uncategorised.id].sort());
    }
  });

  it('reads the next statement of the same layout without a question, categorised by a rule and a learned payee', async () => {
    await invokeInPage(driver, 'add_rule', {
      rule: { id: ZERO, description_match: 'Contains', description_text: 'rewe', account_id: ids.Groceries },
    });
    await openPreview('april.csv', APRIL);
    const rows = await waitForRows((r) => r.length === 3, 'three rows');
    assert.deepEqual(
      rows.map((r) => [r.description, r.moneyOut, r.account, r.source]),
      [
        ['REWE Markt 5678', '12.25', 'Groceries', 'rule'],
        ['Stadtwerke 0424', '80.00', 'Utilities', 'guess'],
        ['Bäckerei Krume', '4.60', 'Uncategorised', 'Uncategorised'],
      ],
    );
    // The mapping confirmed with March's statement: kept with the account, folded, nothing asked.
    assert.equal(await driver.findElement(By.css(testIdCss('import-mapping'))).getAttribute('open'), null);
    assert.match(await text('import-mapping-summary'), /saved with this account/);
    assert.match(await text('import-mapping-summary'), /“Buchungstag”.*day first, decimal comma/);
    assert.equal((await driver.findElements(By.css(testIdCss('import-question')))).length, 0);
    assert.equal(await (await importButton()).isEnabled(), true);
  });

  it('makes a rule from a row, and the rows follow it; another row takes an account typed in', async () => {
    // The bakery's row: a rule sends it, and every later row like it, to Dining.
    const makeRule = await driver.findElements(By.css(testIdCss('import-preview-make-rule')));
    await makeRule[2].click();
    await driver.wait(until.elementLocated(By.css('[data-testid="rule-from-row"][open]')), WAIT);
    assert.equal(await driver.findElement(By.css(testIdCss('rule-text'))).getAttribute('value'), 'bäckerei krume');
    // The dialogs draw their own colours, readable without the Higher contrast setting.
    await checkAccessibility(driver, { contrast: true });
    const account = await driver.findElement(By.css(testIdCss('rule-account')));
    await account.click();
    // One key group at a time: WebKitWebDriver keeps Control held through the rest of a call.
    await account.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await account.sendKeys('din');
    await account.sendKeys(Key.ENTER);
    await driver.findElement(By.css(testIdCss('rule-description'))).sendKeys('Bakery');
    await click(driver, 'rule-add');
    let rows = await waitForRows((r) => r[2]?.source === 'rule', 'the row follows the new rule');
    assert.deepEqual([rows[2].description, rows[2].account], ['Bakery', 'Dining']);
    const rules = await invokeInPage(driver, 'rules');
    assert.deepEqual(
      rules.map((r) => [r.description_match, r.description_text, r.account_id, r.clean_description ?? null]),
      [
        ['Contains', 'rewe', ids.Groceries, null],
        ['Contains', 'bäckerei krume', ids.Dining, 'Bakery'],
      ],
    );

    // The utility bill goes to Groceries instead: typed into its picker and taken with Enter.
    const pickers = await driver.findElements(By.css(testIdCss('import-preview-account')));
    await pickers[1].click();
    await pickers[1].sendKeys(Key.chord(Key.CONTROL, 'a'));
    await pickers[1].sendKeys('groc');
    await pickers[1].sendKeys(Key.ENTER);
    rows = await waitForRows((r) => r[1].account === 'Groceries', 'Groceries chosen');
    assert.equal(rows[1].source, 'chosen');

    await importAndClose();
    await waitForRowCount(driver, 7);
    const stored = await storedRegister(driver, ids, 'Girokonto');
    const otherOf = (transaction) => transaction.entries.find((e) => e.account_id !== ids.Girokonto).account_id;
    assert.deepEqual(
      stored.slice(4).map((t) => [t.entries[0].description, otherOf(t)]),
      [
        ['REWE Markt 5678', ids.Groceries],
        ['Stadtwerke 0424', ids.Groceries],
        ['Bakery', ids.Dining],
      ],
    );
  });

  it('finds every row of an OFX statement imported before, and leaves them out', async () => {
    await openRegister(driver, 'Checking');
    await waitForRowCount(driver, 0);
    await openPreview('checking.ofx', OFX);
    let rows = await waitForRows((r) => r.length === 2, 'two rows');
    assert.deepEqual(
      rows.map((r) => [r.ticked, r.date, r.moneyIn, r.moneyOut, r.duplicate]),
      [
        [true, '2024-04-03', '', '61.04', ''],
        [true, '2024-04-05', '1,200.00', '', ''],
      ],
    );
    assert.match(await text('import-preview-summary'), /closing balance 1,638.96/);
    assert.equal((await driver.findElements(By.css(testIdCss('import-mapping')))).length, 0, 'no mapping for OFX');
    await importAndClose();
    await waitForRowCount(driver, 2);

    await openPreview('checking-again.ofx', OFX);
    rows = await waitForRows((r) => r.length === 2, 'two rows again');
    assert.deepEqual(
      rows.map((r) => [r.ticked, /^Imported before: 2024-04-0[35]/.test(r.duplicate)]),
      [
        [false, true],
        [false, true],
      ],
    );
    assert.equal(await (await importButton()).getText(), 'Import 0 rows');
    assert.equal(await (await importButton()).isEnabled(), false);
    const dialog = await driver.findElement(By.css(testIdCss('import-preview')));
    await click(driver, 'import-preview-cancel');
    await driver.wait(until.stalenessOf(dialog), WAIT);
    assert.equal((await storedRegister(driver, ids, 'Checking')).length, 2);
  });

  it('links a transaction entered by hand with its row instead of adding it again', async () => {
    await addTransaction(driver, ids, {
      entries: [
        ['Groceries', 'Debit', '61.04', '2024-04-20', 'Safeway'],
        ['Checking', 'Credit', '61.04', '2024-04-20', 'Safeway'],
      ],
    });
    const later = OFX.replaceAll('20240403', '20240421')
      .replace('20240405-1', '20240422-1')
      .replaceAll('20240405', '20240422');
    await openRegister(driver, 'Checking');
    await openPreview('checking-later.ofx', later);
    let rows = await waitForRows((r) => r.length === 2, 'two rows');
    assert.deepEqual(
      rows.map((r) => [r.ticked, r.duplicate.startsWith('Likely duplicate of 2024-04-20 “Safeway” 61.04')]),
      [
        [false, true],
        [true, false],
      ],
    );
    await click(driver, 'import-preview-same');
    rows = await waitForRows((r) => r[0].ticked, 'the matched row is taken');
    await importAndClose();
    assert.equal(
      await registerMessage(),
      'Imported 1 transaction, 0 duplicates skipped, 1 matched to one in the books',
    );
    await waitForRowCount(driver, 4);
    assert.equal((await storedRegister(driver, ids, 'Checking')).length, 4);
  });

  it('offers the accounts of a file that holds several, and reads the one chosen', async () => {
    await openPreview('two-accounts.qif', QIF);
    let rows = await waitForRows((r) => r.length === 1, 'the first account');
    assert.equal(rows[0].description, 'Corner Shop');
    const picker = await driver.findElement(By.css(testIdCss('import-statement')));
    assert.deepEqual(
      await driver.executeScript('return [...arguments[0].options].map((o) => o.textContent.trim())', picker),
      ['Everyday (1 row)', 'Travel card (2 rows)'],
    );
    await (await picker.findElement(By.xpath('./option[2]'))).click();
    rows = await waitForRows((r) => r.length === 2, 'the second account');
    assert.deepEqual(
      rows.map((r) => [r.date, r.description, r.moneyOut]),
      [
        ['2024-03-16', 'Fuel Stop', '40.00'],
        ['2024-03-18', 'Noodle House', '9.99'],
      ],
    );
    await importAndClose();
    await waitForRowCount(driver, 6);
  });
});
