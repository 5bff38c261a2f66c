// Import rules: the Rules screen lists them in words with their match counts, adds, edits,
// reorders (buttons and keyboard) and deletes them; the transaction editor makes a rule from a
// transaction; the account list shows what still waits in Uncategorised.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import {
  click,
  choose,
  typeInto,
  valueOf,
  visible,
  present,
  focusedId,
  press,
  dialogOpen,
  invokeInPage,
  reloadPage,
  waitForHeading,
  waitForValue,
  waitForMessages,
  WAIT,
} from './journey-helpers.js';
import { startLedger, writeTransactions, openRegister, openRow, ZERO } from './ledger-fixtures.js';

// The rule cards as drawn: condition, action and match count.
async function ruleCards(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="rule-card"]')].map((card) => [
       card.querySelector('[data-testid="rule-condition"]').textContent.trim(),
       card.querySelector('[data-testid="rule-action"]').textContent.replace(/\\s+/g, ' ').trim(),
       card.querySelector('[data-testid="rule-count"]').textContent.trim(),
     ]);`,
  );
}

async function openRules(driver) {
  await click(driver, 'nav-rules');
  await waitForHeading(driver, 'Rules');
}

// Picks an account in a typed picker as a user does: a few letters, then Enter.
async function pickAccount(driver, id, letters) {
  await typeInto(driver, id, letters);
  await visible(driver, `${id}-options`);
  await press(driver, Key.ENTER);
}

describe('rules', () => {
  let target;
  let driver;
  let ids;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Rules',
      displayFormat: 'ISO',
      accounts: [
        ['Bank', 'Asset', '1000'],
        ['Card', 'Liability'],
        ['Groceries', 'Expense'],
        ['Fuel', 'Expense'],
        ['Dining', 'Expense'],
        ['Uncategorised', 'Expense'],
      ],
    }));
    const spent = (from, to, amount, date, description) => ({
      entries: [
        [to, 'Debit', amount, date, description],
        [from, 'Credit', amount, date, description],
      ],
    });
    await writeTransactions(driver, ids, [
      spent('Bank', 'Groceries', '61.04', '2026-01-05', 'SAFEWAY #1552'),
      spent('Bank', 'Groceries', '20.00', '2026-01-12', 'SAFEWAY #0410'),
      spent('Card', 'Fuel', '40.00', '2026-01-06', 'ESSO 0412'),
      spent('Card', 'Dining', '55.00', '2026-01-09', 'TRATTORIA ROMA 0231'),
      spent('Bank', 'Uncategorised', '12.00', '2026-01-15', 'MYSTERY SHOP'),
      spent('Card', 'Uncategorised', '3.00', '2026-01-16', 'KIOSK 77'),
    ]);
  });

  after(() => target?.stop());

  it('shows what waits in Uncategorised in the account list', async () => {
    await waitForValue(
      driver,
      () =>
        driver.executeScript(
          `return [...document.querySelectorAll('[data-testid="account-card"]')]
             .filter((card) => card.querySelector('[data-testid="uncategorised-count"]'))
             .map((card) => [card.querySelector('.account-name').textContent.trim(),
                             card.querySelector('[data-testid="uncategorised-count"]').textContent.trim()]);`,
        ),
      [['Uncategorised', '2 to categorise']],
    );
  });

  it('explains rules when there are none, then adds one and shows its match count', async () => {
    await openRules(driver);
    await visible(driver, 'no-rules');
    await click(driver, 'new-rule');
    await waitForHeading(driver, 'New Rule');
    await choose(driver, 'rule-match', 'Contains');
    await typeInto(driver, 'rule-text', 'safeway');
    await choose(driver, 'rule-way', 'Money out');
    // No account yet: refused, and nothing stored.
    await click(driver, 'rule-save');
    await waitForValue(
      driver,
      () =>
        driver.executeScript(
          'return document.querySelector(\'[data-testid="rule-messages"]\')?.textContent.trim() ?? null',
        ),
      'Choose the account the rows go to',
    );
    assert.deepEqual(await invokeInPage(driver, 'rules'), []);

    await pickAccount(driver, 'rule-account', 'groc');
    assert.equal(await valueOf(driver, 'rule-account'), 'Groceries');
    await click(driver, 'rule-save');
    await waitForHeading(driver, 'Rules');
    await waitForValue(driver, () => ruleCards(driver), [
      ['Description contains "safeway", money out', '→ Groceries', 'Matches 2 transactions'],
    ]);
    const [stored] = await invokeInPage(driver, 'rules');
    assert.deepEqual(
      { ...stored, id: ZERO },
      {
        id: ZERO,
        description_match: 'Contains',
        description_text: 'safeway',
        money_way: 'Out',
        account_id: ids.Groceries,
      },
    );
  });

  it('edits a rule in its form', async () => {
    await openRules(driver);
    await click(driver, 'rule-condition');
    await waitForHeading(driver, 'Edit Rule');
    assert.equal(await valueOf(driver, 'rule-text'), 'safeway');
    assert.equal(await valueOf(driver, 'rule-account'), 'Groceries');
    await typeInto(driver, 'rule-text', 'SAFEWAY #1552');
    await typeInto(driver, 'rule-clean', 'Safeway');
    await click(driver, 'rule-save');
    await waitForHeading(driver, 'Rules');
    await waitForValue(driver, () => ruleCards(driver), [
      [
        'Description contains "SAFEWAY #1552", money out',
        '→ Groceries, described as "Safeway"',
        'Matches 1 transaction',
      ],
    ]);
  });

  it('reorders rules with the buttons and the keyboard, deletes one, and undoes the deletion', async () => {
    await invokeInPage(driver, 'add_rule', {
      rule: { id: ZERO, description_match: 'StartsWith', description_text: 'esso', account_id: ids.Fuel },
    });
    await reloadPage(driver);
    await openRules(driver);
    const safeway = [
      'Description contains "SAFEWAY #1552", money out',
      '→ Groceries, described as "Safeway"',
      'Matches 1 transaction',
    ];
    const esso = ['Description starts with "esso"', '→ Fuel', 'Matches 1 transaction'];
    await waitForValue(driver, () => ruleCards(driver), [safeway, esso]);

    await click(driver, 'rule-down');
    await waitForValue(driver, () => ruleCards(driver), [esso, safeway]);
    const order = async () => (await invokeInPage(driver, 'rules')).map((r) => r.account_id);
    assert.deepEqual(await order(), [ids.Fuel, ids.Groceries]);

    // Alt+Down on the first rule moves it back down; the focus goes with it.
    await driver.executeScript('document.querySelector(\'[data-testid="rule-condition"]\').focus()');
    await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_DOWN).keyUp(Key.ALT).perform();
    await waitForValue(driver, () => ruleCards(driver), [safeway, esso]);
    assert.equal(await focusedId(driver), 'rule-condition');
    assert.equal(
      await driver.executeScript('return document.activeElement.textContent.trim()'),
      esso[0],
      'the moved rule keeps the focus',
    );
    assert.deepEqual(await order(), [ids.Groceries, ids.Fuel]);

    // Deleting asks first.
    await driver.executeScript('document.querySelectorAll(\'[data-testid="rule-delete"]\')[1].click()');
    await driver.wait(async () => dialogOpen(driver, 'confirm-dialog'), WAIT, 'no question asked');
    await click(driver, 'confirm-ok');
    await waitForValue(driver, () => ruleCards(driver), [safeway]);
    await waitForValue(
      driver,
      () =>
        driver.executeScript(
          'return document.querySelector(\'[data-testid="undo-notice-text"]\')?.textContent.trim() ?? null',
        ),
      'Rule deleted.',
    );
    await click(driver, 'undo-notice-undo');
    await waitForValue(driver, () => ruleCards(driver), [safeway, esso]);
  });

  it('makes a rule from a transaction in the editor', async () => {
    await openRegister(driver, 'Card');
    await openRow(driver, 'TRATTORIA ROMA 0231');
    await click(driver, 'make-rule');
    await driver.wait(async () => dialogOpen(driver, 'rule-dialog'), WAIT, 'the rule form did not open');
    assert.equal(await valueOf(driver, 'rule-text'), 'TRATTORIA ROMA');
    assert.equal(await valueOf(driver, 'rule-account'), 'Dining');
    await click(driver, 'rule-save');
    await driver.wait(async () => !(await dialogOpen(driver, 'rule-dialog')), WAIT, 'the rule form stayed open');
    await waitForMessages(driver, ['Rule added.']);
    // The transaction's own form is as it was.
    assert.equal(await valueOf(driver, 'description'), 'TRATTORIA ROMA 0231');

    await openRules(driver);
    await waitForValue(driver, async () => (await ruleCards(driver)).at(-1), [
      'Description contains "TRATTORIA ROMA"',
      '→ Dining',
      'Matches 1 transaction',
    ]);
    assert.equal(await present(driver, 'no-rules'), false);
  });
});
