// Opening another books file through the menu's Open and the file dialog.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  startJourney,
  visible,
  messages,
  present,
  click,
  typeInto,
  waitForHeading,
  invokeInPage,
  seedBooks,
  accountListRows,
  dialogOpen,
  waitForValue,
  WAIT,
} from './journey-helpers.js';

describe('opening books', () => {
  let target;
  let driver;
  let firstPath;
  let emptyPath;

  before(async () => {
    target = await startJourney();
    driver = target.driver;
    await seedBooks(driver, 'Empty Books');
    emptyPath = (await invokeInPage(driver, 'config')).last_file.path;
    await seedBooks(driver, 'First', [
      ['Alpha', 'Asset'],
      ['Beta', 'Revenue'],
    ]);
    firstPath = (await invokeInPage(driver, 'config')).last_file.path;
  });

  after(async () => {
    await target?.stop();
  });

  it("creates books from the menu's New, which lead to their first account", async () => {
    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    assert.equal(await present(driver, 'info-box'), false, 'books are known already');
    await click(driver, 'starter-none');
    await typeInto(driver, 'books-name', 'Second');
    await click(driver, 'save');
    await waitForHeading(driver, 'New Account');
    const config = await invokeInPage(driver, 'config');
    assert.equal(config.last_file.name, 'Second');
    assert.deepEqual(await invokeInPage(driver, 'accounts'), []);
  });

  it('the New Books form refuses a name whose file exists, keeping the open books', async () => {
    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await typeInto(driver, 'books-name', 'first');
    await click(driver, 'save');
    await driver.wait(
      async () => {
        const shown = await messages(driver);
        return shown.length === 1 && shown[0].startsWith('We hit a snag: ');
      },
      WAIT,
      'no snag message',
    );
    assert.equal((await invokeInPage(driver, 'config')).last_file.name, 'Second');
    await click(driver, 'close');
    await click(driver, 'leave-discard'); // what was typed is not kept
  });

  it('opens a books file chosen in the file dialog and shows its accounts', async () => {
    await target.setNextOpenFile(firstPath);
    await target.menu('open');
    await driver.wait(
      async () =>
        (await present(driver, 'account-list')) &&
        (await accountListRows(driver)).join('|') === '# Assets|Alpha|# Revenues|Beta',
      WAIT,
    );
    assert.equal((await invokeInPage(driver, 'config')).last_file.path, firstPath);
  });

  it('leaves everything as it was when the dialog is cancelled', async () => {
    const config = await invokeInPage(driver, 'config');
    await target.setNextOpenFile(null);
    await target.menu('open');
    await visible(driver, 'account-list');
    assert.deepEqual(await invokeInPage(driver, 'config'), config);
    assert.deepEqual(await accountListRows(driver), ['# Assets', 'Alpha', '# Revenues', 'Beta']);
  });

  it('asks about a form being edited when Open is chosen, and leaves it on Discard', async () => {
    await click(driver, 'new-account');
    await waitForHeading(driver, 'New Account');
    await typeInto(driver, 'account-name', 'Half typed');
    await target.setNextOpenFile(null);
    // The bar's Open asks before its path dialog, so the browser's dialog is answered after.
    if (target.kind === 'browser') await click(driver, 'menu-open');
    else await target.menu('open');
    await click(driver, 'leave-discard');
    if (target.kind === 'browser') await target.answerOpenFile();
    await visible(driver, 'account-list');
    assert.equal(await present(driver, 'account-form'), false);
  });

  it('reports a file that is not books and keeps the open books', async () => {
    const notBooks = join(target.home, 'notes.json');
    writeFileSync(notBooks, '{"hello":"world"}');
    await target.setNextOpenFile(notBooks);
    await target.menu('open');
    const error = await visible(driver, 'open-error');
    await driver.wait(async () => (await error.getText()).startsWith('We hit a snag: '), WAIT);
    assert.deepEqual(await accountListRows(driver), ['# Assets', 'Alpha', '# Revenues', 'Beta']);
    assert.equal((await invokeInPage(driver, 'config')).last_file.path, firstPath);
  });

  it('opens books without accounts on the new account form', async () => {
    await target.setNextOpenFile(emptyPath);
    await target.menu('open');
    await waitForHeading(driver, 'New Account');
    assert.equal(await present(driver, 'open-error'), false);
    assert.equal((await invokeInPage(driver, 'config')).last_file.path, emptyPath);
  });

  it("lists the data folder's books in the browser's Open, under a labelled path field", async (t) => {
    if (target.kind !== 'browser') return t.skip('the window has the native file dialog');
    await click(driver, 'menu-open');
    await driver.wait(() => dialogOpen(driver, 'path-dialog'), WAIT, 'no path dialog');
    const listed = async () =>
      driver.executeScript(
        `return [...document.querySelectorAll('[data-testid="path-book"]')]
           .map((b) => [b.firstChild.textContent.trim(), b.title]);`,
      );
    // Every books file made here is in the data folder, named as the recent list names it.
    const made = (await invokeInPage(driver, 'config')).recent_files.map((f) => [f.name, f.path]).sort();
    assert.ok(made.some(([, path]) => path === firstPath) && made.some(([, path]) => path === emptyPath));
    await waitForValue(driver, async () => (await listed()).sort(), made);
    const label = await driver.executeScript(
      'const input = document.querySelector(\'[data-testid="path-input"]\'); return input.labels[0]?.textContent.trim()',
    );
    assert.equal(label, 'Path of the .json file to open');
    await driver.executeScript(
      `[...document.querySelectorAll('[data-testid="path-book"]')].find((b) => b.title === arguments[0]).click()`,
      firstPath,
    );
    await driver.wait(
      async () => (await accountListRows(driver)).join('|') === '# Assets|Alpha|# Revenues|Beta',
      WAIT,
      'the books picked were not opened',
    );
    assert.equal((await invokeInPage(driver, 'config')).last_file.path, firstPath);
  });

  // While the dialog is open the empty books send the page to the account form; the opened
  // books must still arrive on their own list.
  describe('from the first run, before any account exists', () => {
    let fresh;
    let page;
    let copied;

    before(async () => {
      fresh = await startJourney();
      page = fresh.driver;
      copied = join(fresh.home, 'Copied.json');
      copyFileSync(firstPath, copied);
      await page.wait(() => dialogOpen(page, 'about-dialog'), WAIT, 'welcome not shown');
      await click(page, 'dialog-ok');
      await page.wait(async () => !(await dialogOpen(page, 'about-dialog')), WAIT);
    });

    after(async () => {
      await fresh?.stop();
    });

    const startingPoints = [
      { name: 'the New Books form of a fresh home', heading: 'New Books', form: 'books-form', prepare: async () => {} },
      {
        name: 'the New Account form of books just created',
        heading: 'New Account',
        form: 'account-form',
        prepare: async () => {
          await fresh.menu('new');
          await waitForHeading(page, 'New Books');
          await click(page, 'starter-none');
          await typeInto(page, 'books-name', 'Starter');
          await click(page, 'save');
        },
      },
    ];
    for (const { name, heading, form, prepare } of startingPoints) {
      it(`opens books with accounts on their list from ${name}`, async () => {
        await prepare();
        await waitForHeading(page, heading);
        assert.equal(await present(page, form), true);
        await fresh.setNextOpenFile(copied);
        await fresh.menu('open');
        await page.wait(
          async () =>
            (await present(page, 'account-list')) &&
            (await accountListRows(page)).join('|') === '# Assets|Alpha|# Revenues|Beta',
          WAIT,
          'account list not shown',
        );
        assert.equal(await present(page, form), false);
        assert.equal((await invokeInPage(page, 'config')).last_file.path, copied);
        // The list stays: nothing sends the loaded books back to a form afterwards.
        await waitForHeading(page, 'Accounts');
      });
    }
  });
});
