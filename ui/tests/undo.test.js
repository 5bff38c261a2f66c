// Taking changes back: each kind of change (account, transaction, schedule, import,
// generation) shows its notice, is undone by the notice's button, by Ctrl+Z or by Edit › Undo,
// and made again by Ctrl+Shift+Z; the books as the backend holds them are compared with what
// they were. Undo never crosses into other books, and the frame and window title name the open
// books. Amounts are typed as people write them.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import {
  find,
  visible,
  click,
  typeInto,
  choose,
  waitForMessages,
  waitForHeading,
  invokeInPage,
  WAIT,
  countOf,
  clickLocated,
} from './journey-helpers.js';
import { startLedger, openRegister, openRow, setUntil, ZERO } from './ledger-fixtures.js';
import { targetName } from './harness.js';

describe(`undo and redo (${targetName()})`, () => {
  let target;
  let driver;
  let ids;
  const year = new Date().getFullYear() + 1;

  before(async () => {
    ({ target, driver, ids } = await startLedger({
      books: 'Household',
      accounts: [
        ['Bank', 'Asset', '100'],
        ['Groceries', 'Expense'],
      ],
      transactions: [
        {
          status: 'Recorded',
          entries: [
            ['Groceries', 'Debit', '20', '2024-01-05', 'Market'],
            ['Bank', 'Credit', '20', '2024-01-05', 'Market'],
          ],
        },
      ],
      displayFormat: 'ISO',
    }));
    const entry = (account, side) => ({
      schedule_id: ZERO,
      description: 'Rent',
      account_id: ids[account],
      entry_type: side,
      amount: '950.00',
    });
    await invokeInPage(driver, 'add_schedule', {
      schedule: {
        id: ZERO,
        name: 'Rent',
        period: 'Months',
        frequency: 1,
        start_date: `${year}-01-15`,
        end_date: 'null',
        last_date: 'null',
        entries: [entry('Groceries', 'Debit'), entry('Bank', 'Credit')],
      },
    });
  });

  after(() => target?.stop());

  // The books as the backend holds them, ids and all.
  async function books() {
    const accounts = await invokeInPage(driver, 'accounts');
    const bank = accounts.find((a) => a.name === 'Bank');
    return JSON.stringify({
      accounts,
      register: await invokeInPage(driver, 'transactions', { accountId: bank.id }),
      schedules: await invokeInPage(driver, 'schedules'),
      until: await invokeInPage(driver, 'end_date'),
    });
  }

  async function waitForBooks(expected, what) {
    let last = '';
    await driver
      .wait(async () => (last = await books()) === expected, WAIT, what)
      .catch((error) => {
        assert.equal(last, expected, what);
        throw error;
      });
  }

  async function waitForNotice(text) {
    await driver.wait(
      async () => {
        const shown = await driver.executeScript(
          'return [...document.querySelectorAll(\'[data-testid="undo-notice-text"]\')].map((e) => e.innerText.trim())',
        );
        return shown.length === 1 && shown[0] === text;
      },
      WAIT,
      `notice "${text}" not shown`,
    );
  }

  // Keys go to the page with no text field focused.
  async function pressKeys(...keys) {
    await driver.executeScript('document.activeElement?.blur()');
    const actions = driver.actions();
    for (const key of keys.slice(0, -1)) actions.keyDown(key);
    actions.sendKeys(keys[keys.length - 1]);
    for (const key of keys.slice(0, -1).reverse()) actions.keyUp(key);
    await actions.perform();
  }

  const undoWays = {
    button: () => click(driver, 'undo-notice-undo'),
    keys: () => pressKeys(Key.CONTROL, 'z'),
    // Edit › Undo of the native menu; browser mode has only the keys.
    menu: () => (target.kind === 'desktop' ? target.menu('undo') : pressKeys(Key.CONTROL, 'z')),
  };

  async function importStatement() {
    const path = join(target.home, 'statement.csv');
    writeFileSync(path, 'Date,Description,Amount\n2024-01-05,Coffee,-4.50\n2024-01-06,Refund,12\n');
    await openRegister(driver, 'Bank');
    await target.setNextOpenFile(path);
    await click(driver, 'import-transactions');
    await target.answerOpenFile();
    // The statement's preview: every row is new, so all are ticked.
    await click(driver, 'import-preview-import');
  }

  const kinds = [
    {
      name: 'an account added with a starting balance typed as "$1,200.00"',
      notice: 'Account added.',
      undo: 'button',
      async change() {
        await click(driver, 'nav-accounts');
        await click(driver, 'new-account');
        await waitForHeading(driver, 'New Account');
        await typeInto(driver, 'account-name', 'Savings');
        await typeInto(driver, 'account-starting-balance', '$1,200.00');
        await choose(driver, 'account-type', 'Asset');
        await click(driver, 'save');
        await waitForMessages(driver, ['Account saved.']);
      },
      async check() {
        const saved = (await invokeInPage(driver, 'accounts')).find((a) => a.name === 'Savings');
        assert.equal(saved.starting_balance, '1200.00');
      },
    },
    {
      name: 'a transaction added with an amount typed as "1,234.50"',
      notice: 'Transaction added.',
      undo: 'keys',
      async change() {
        await openRegister(driver, 'Bank');
        await click(driver, 'add-transaction');
        await waitForHeading(driver, 'New Transaction');
        await typeInto(driver, 'description', 'Big shop');
        await typeInto(driver, 'amount', '1,234.50');
        await choose(driver, 'debit-account', 'Groceries');
        await choose(driver, 'credit-account', 'Bank');
        await click(driver, 'save');
        await waitForMessages(driver, ['Transaction saved.']);
      },
      async check() {
        const register = await invokeInPage(driver, 'transactions', { accountId: ids.Bank });
        const shop = register.find((t) => t.entries[0].description === 'Big shop');
        assert.deepEqual(
          shop.entries.map((e) => e.amount),
          ['1234.50', '1234.50'],
        );
      },
    },
    {
      name: 'a transaction deleted',
      notice: 'Transaction deleted.',
      undo: 'menu',
      async change() {
        await openRegister(driver, 'Bank');
        await openRow(driver, 'Market');
        await click(driver, 'delete-transaction');
        await visible(driver, 'register-list');
      },
    },
    {
      name: 'a schedule renamed',
      notice: 'Schedule updated.',
      undo: 'keys',
      async change() {
        await click(driver, 'nav-schedules');
        await clickLocated(driver, { css: '[data-testid="schedule-card"] .card-title' }, 'no schedule card');
        await typeInto(driver, 'schedule-name', 'Lease');
        await click(driver, 'save');
      },
    },
    {
      name: 'a statement imported',
      notice: 'Statement imported.',
      undo: 'button',
      change: importStatement,
    },
    {
      name: 'scheduled transactions generated',
      notice: 'Scheduled transactions generated.',
      undo: 'menu',
      async change() {
        await click(driver, 'nav-schedules');
        await setUntil(driver, `${year}-03-20`);
      },
    },
  ];

  for (const kind of kinds) {
    it(`undoes and redoes ${kind.name} (${kind.undo})`, async () => {
      const before = await books();
      await kind.change();
      await waitForNotice(kind.notice);
      const changed = await books();
      assert.notEqual(changed, before, 'nothing changed');
      await kind.check?.();

      await undoWays[kind.undo]();
      await waitForBooks(before, 'not undone');
      await waitForNotice(`Undone: ${kind.notice}`);

      await pressKeys(Key.CONTROL, Key.SHIFT, 'z');
      await waitForBooks(changed, 'not redone');
      await waitForNotice(`Redone: ${kind.notice}`);
    });
  }

  it('names the open books in the frame and the title, and never undoes across books', async () => {
    const householdPath = (await invokeInPage(driver, 'config')).last_file.path;
    const titled = async (name) => {
      await driver.wait(async () => (await driver.getTitle()) === `${name} — Quorvale`, WAIT, `title not ${name}`);
      await driver.wait(async () => (await (await find(driver, 'frame-books-name')).getText()) === name, WAIT);
    };
    await titled('Household');

    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await click(driver, 'starter-none');
    await typeInto(driver, 'books-name', 'Holiday');
    await click(driver, 'save');
    await waitForHeading(driver, 'New Account');
    await titled('Holiday');

    await pressKeys(Key.CONTROL, 'z');
    await waitForNotice(
      'Nothing to undo in these books. The earlier changes belong to the books that were open before.',
    );
    assert.deepEqual(await invokeInPage(driver, 'accounts'), []);

    await target.setNextOpenFile(householdPath);
    await target.menu('open');
    await titled('Household');
    await pressKeys(Key.CONTROL, 'z');
    await waitForNotice(
      'Nothing to undo in these books. The earlier changes belong to the books that were open before.',
    );
  });

  it('leaves Ctrl+Z in a text field to the field', async () => {
    await click(driver, 'undo-notice-dismiss');
    await click(driver, 'nav-accounts');
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    const accountsBefore = await invokeInPage(driver, 'accounts');
    const field = await find(driver, 'account-name');
    await field.click();
    await field.sendKeys('Cash', Key.chord(Key.CONTROL, 'z'));
    assert.deepEqual(await invokeInPage(driver, 'accounts'), accountsBefore);
    assert.equal(await countOf(driver, '[data-testid="undo-notice-text"]'), 0);
  });
});
