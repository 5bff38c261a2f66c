// Books changed outside Quorvale between two changes: the snag offers "Reload from disk" and
// "Save mine as a copy", and either way the books on disk are shown afterwards.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import {
  startWithBooks,
  find,
  visible,
  present,
  click,
  typeInto,
  waitForHeading,
  invokeInPage,
  accountListRows,
  messages,
  WAIT,
} from './journey-helpers.js';

describe('books changed outside Quorvale', () => {
  let target;
  let driver;
  let booksPath;

  before(async () => {
    ({ target, driver } = await startWithBooks('Outside', [['Bank', 'Asset']]));
    booksPath = (await invokeInPage(driver, 'config')).last_file.path;
    await visible(driver, 'account-list');
  });

  after(async () => {
    await target?.stop();
  });

  // Another program renames an account in the file; then the user adds one in the page.
  async function changeOutsideThenAdd(from, to, added) {
    writeFileSync(booksPath, readFileSync(booksPath, 'utf8').replace(`"name":"${from}"`, `"name":"${to}"`));
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    await typeInto(driver, 'account-name', added);
    await click(driver, 'save');
    await visible(driver, 'changed-outside');
    const shown = await messages(driver);
    assert.equal(shown.length, 1);
    assert.match(
      shown[0],
      /^We hit a snag: The books file .* was changed outside Quorvale; your change is kept here but not saved\./,
    );
  }

  it('saves the change kept in memory as a copy, then shows the books on disk', async () => {
    await changeOutsideThenAdd('Bank', 'Vault', 'Cash');
    assert.equal(readFileSync(booksPath, 'utf8').includes('"Cash"'), false, 'the file on disk is not replaced');
    await click(driver, 'save-copy');
    const notice = await visible(driver, 'books-notice');
    const text = await notice.getText();
    const copy = /^Your version was saved as (.*-copy-\d{8}-\d{6}\.json)\. The books from disk are open\.$/.exec(
      text,
    )?.[1];
    assert.ok(copy, text);
    assert.ok(existsSync(copy));
    assert.ok(readFileSync(copy, 'utf8').includes('"Cash"'));
    await driver.wait(async () => (await accountListRows(driver)).join('|') === '# Assets|Vault', WAIT);
    assert.equal((await invokeInPage(driver, 'config')).last_file.path, booksPath);
  });

  it('reloads from disk, dropping the change kept in memory', async () => {
    await changeOutsideThenAdd('Vault', 'Safe', 'Purse');
    await click(driver, 'reload-from-disk');
    assert.equal(await (await visible(driver, 'books-notice')).getText(), 'The books were reloaded from disk.');
    await driver.wait(async () => (await accountListRows(driver)).join('|') === '# Assets|Safe', WAIT);
    // Changes are saved again.
    await invokeInPage(driver, 'add_account', {
      account: { name: 'Card', account_type: 'Liability', starting_balance: '0' },
    });
    assert.ok(readFileSync(booksPath, 'utf8').includes('"Card"'));
    assert.equal(readFileSync(booksPath, 'utf8').includes('"Purse"'), false);
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    assert.equal(await present(driver, 'books-notice'), false, 'the notice belongs to the list');
    assert.equal(await present(driver, 'changed-outside'), false);
    await find(driver, 'account-name');
  });
});
