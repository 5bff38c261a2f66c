// New books from the starter set: every account ticked at first, the unticked ones left out,
// "None" giving empty books that lead to their first account; and the plain words beside the
// bookkeeping ones on the account form and the register.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import {
  startSeeded,
  find,
  visible,
  click,
  typeInto,
  choose,
  dialogOpen,
  waitForHeading,
  invokeInPage,
  accountListRows,
  WAIT,
} from './journey-helpers.js';
import { accountIds, addTransaction, dayText } from './ledger-fixtures.js';

const STARTER = [
  ['Checking', 'Asset'],
  ['Savings', 'Asset'],
  ['Cash', 'Asset'],
  ['Credit card', 'Liability'],
  ['Salary', 'Revenue'],
  ['Groceries', 'Expense'],
  ['Rent or mortgage', 'Expense'],
  ['Utilities', 'Expense'],
  ['Transport', 'Expense'],
  ['Eating out', 'Expense'],
  ['Health', 'Expense'],
  ['Insurance', 'Expense'],
  ['Entertainment', 'Expense'],
  ['Opening balances', 'Equity'],
];
const slug = (name) => name.toLowerCase().replace(/[^a-z0-9]+/g, '-');
const ticked = async (driver, name) => (await find(driver, `starter-${slug(name)}`)).isSelected();

async function heldAccounts(driver) {
  const list = await invokeInPage(driver, 'accounts');
  return list.map((a) => [a.name, a.account_type]).sort();
}

describe('starter set of accounts', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startSeeded());
    // The welcome About of a fresh home comes first.
    await driver.wait(() => dialogOpen(driver, 'about-dialog'), WAIT, 'welcome not shown');
    await click(driver, 'dialog-ok');
    await driver.wait(async () => !(await dialogOpen(driver, 'about-dialog')), WAIT);
  });

  after(() => target?.stop());

  it('creates the ticked accounts with their types and leaves out the two unticked', async () => {
    await waitForHeading(driver, 'New Books');
    await visible(driver, 'starter-set');
    for (const [name] of STARTER) assert.equal(await ticked(driver, name), true, `${name} ticked at first`);

    await click(driver, `starter-${slug('Savings')}`);
    await click(driver, `starter-${slug('Entertainment')}`);
    await typeInto(driver, 'books-name', 'Household');
    await click(driver, 'save');
    await visible(driver, 'account-list');

    const expected = STARTER.filter(([name]) => name !== 'Savings' && name !== 'Entertainment').sort();
    assert.deepEqual(await heldAccounts(driver), expected);
    await driver.wait(async () => (await accountListRows(driver)).length > 0, WAIT, 'account list empty');
    const shown = (await accountListRows(driver)).join('\n');
    for (const [name] of expected) assert.ok(shown.includes(name), `${name} listed`);
    for (const name of ['Savings', 'Entertainment']) assert.ok(!shown.includes(name), `${name} not listed`);
  });

  it('shows the plain sense of Debit and Credit on the register, the right way round for its type', async () => {
    const cases = [
      { account: 'Credit card', debit: 'owed less', credit: 'owed more' },
      { account: 'Groceries', debit: 'spent', credit: 'refunded' },
      { account: 'Checking', debit: 'money in', credit: 'money out' },
    ];
    // A line on each register, so its headings are drawn.
    const ids = await accountIds(driver);
    const today = dayText();
    for (const from of ['Checking', 'Credit card']) {
      await addTransaction(driver, ids, {
        entries: [
          ['Groceries', 'Debit', '12.50', today, 'Market'],
          [from, 'Credit', '12.50', today, 'Market'],
        ],
      });
    }
    await click(driver, 'nav-transactions');
    for (const { account, debit, credit } of cases) {
      await choose(driver, 'register-account', account);
      await driver.wait(
        async () => {
          const headings = await driver.executeScript(
            `return [...document.querySelectorAll('[data-testid="register-list"] th')].map((th) => th.textContent.trim());`,
          );
          return headings.includes(`Debit${debit}`) && headings.includes(`Credit${credit}`);
        },
        WAIT,
        `${account}: headings not ${debit} / ${credit}`,
      );
    }
  });

  it('explains the chosen type on the account form', async () => {
    await click(driver, 'nav-accounts');
    await visible(driver, 'account-list');
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    const cases = [
      ['Expense', 'Expense: where money goes'],
      ['Liability', 'Liability: what you owe'],
      // Back to the type the form opened with, so it closes without a question.
      ['Asset', 'Asset: what you own'],
    ];
    for (const [type, meaning] of cases) {
      await choose(driver, 'account-type', type);
      await driver.wait(
        async () => (await (await find(driver, 'account-type-meaning')).getText()) === meaning,
        WAIT,
        `${type}: not "${meaning}"`,
      );
    }
  });

  it('"None" makes empty books that lead to their first account', async () => {
    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await click(driver, 'starter-none');
    for (const [name] of STARTER) assert.equal(await ticked(driver, name), false, `${name} unticked`);
    await click(driver, 'starter-all');
    assert.equal(await ticked(driver, 'Opening balances'), true);
    await click(driver, 'starter-none');
    await typeInto(driver, 'books-name', 'Bare');
    await click(driver, 'save');
    await waitForHeading(driver, 'New Account');
    assert.equal((await invokeInPage(driver, 'config')).last_file.name, 'Bare');
    assert.deepEqual(await invokeInPage(driver, 'accounts'), []);
  });
});
