// The last books file stopped parsing (one stray byte at its end): the application starts without
// books, keeps a copy of the file's bytes, says so in a dialog, saves nothing over the file, and
// leaves the next step to the user: open the kept copy, or start new books in the file's place.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { executable, startTarget, targetName } from './harness.js';
import {
  accountListRows,
  click,
  dialogOpen,
  find,
  gone,
  invokeInPage,
  reachable,
  visible,
  waitReady,
  windowSize,
  WAIT,
} from './journey-helpers.js';

/** Books with one account, made by the command line in the HOME the application will start in. */
function booksWithStrayByte(env) {
  const call = (command, args) =>
    execFileSync(executable(), ['call', command, JSON.stringify(args)], { env, encoding: 'utf8' });
  call('new_file', { name: 'Household' });
  call('add_account', { account: { name: 'Bank', account_type: 'Asset', starting_balance: '10' } });
  const path = JSON.parse(call('config', {})).last_file.path;
  const broken = `${readFileSync(path, 'utf8')}x`;
  writeFileSync(path, broken);
  return { path, broken };
}

// Stands in for the desktop's opener: records how it was called, and opens nothing.
const FAKE_OPENER = `#!/bin/sh
printf '%s\\n' "$#" "$@" > "$(dirname "$0")/opened"
`;

describe('books that stopped parsing', () => {
  let target;
  let driver;
  let books;
  let opened;

  before(async () => {
    target = await startTarget(targetName(), {
      prepareHome: (home, env) => {
        books = booksWithStrayByte(env);
        const bin = join(home, 'bin');
        mkdirSync(bin);
        writeFileSync(join(bin, 'xdg-open'), FAKE_OPENER);
        chmodSync(join(bin, 'xdg-open'), 0o755);
        opened = join(bin, 'opened');
        env.PATH = `${bin}:${env.PATH}`;
      },
    });
    driver = target.driver;
    await waitReady(driver);
  });

  after(async () => {
    await target?.stop();
  });

  let copy;

  it('opens to a dialog that says what happened and where the kept copy is', async () => {
    await driver.wait(() => dialogOpen(driver, 'unreadable-books'), WAIT, 'the dialog did not open');
    assert.equal(
      await driver.executeScript('return document.querySelector(\'[data-testid="unreadable-books"] h2\').textContent'),
      'The books file could not be read',
    );
    assert.equal(await (await visible(driver, 'unreadable-path')).getText(), books.path);
    copy = await (await visible(driver, 'unreadable-copy')).getText();
    assert.ok(copy.startsWith(`${books.path}.unreadable-`), copy);
    assert.equal(readFileSync(copy, 'utf8'), books.broken, 'the copy holds the file as it was');
    assert.match(
      await (await find(driver, 'start-notice')).getText(),
      /^Could not load the books file ".*": Parsing file json failed : trailing characters/,
    );
    for (const choice of ['open-kept-copy', 'start-new-books-here']) {
      assert.ok(await reachable(driver, choice), `${choice} cannot be clicked`);
    }
  });

  it('saves nothing over the file until the user chooses', async () => {
    await assert.rejects(
      invokeInPage(driver, 'add_account', {
        account: { name: 'Cash', account_type: 'Asset', starting_balance: '0' },
      }),
      /no books file is open/,
    );
    assert.equal(readFileSync(books.path, 'utf8'), books.broken);
  });

  it('"Open the kept copy" hands the kept copy\'s path to the opener, and only that', async () => {
    await click(driver, 'open-kept-copy');
    await driver.wait(() => existsSync(opened), WAIT, 'xdg-open was not run');
    assert.equal(readFileSync(opened, 'utf8'), `1\n${copy}\n`);
    // The page names no path: one it sends is not what gets opened.
    await invokeInPage(driver, 'open_kept_copy', { path: '/etc/passwd' }).catch(() => null);
    assert.equal(readFileSync(opened, 'utf8'), `1\n${copy}\n`);
    assert.equal(await dialogOpen(driver, 'unreadable-books'), true, 'opening the copy leaves the choice open');
  });

  it('fits a small window with both choices in reach', async () => {
    await windowSize(driver, 800, 600);
    for (const choice of ['open-kept-copy', 'start-new-books-here']) {
      assert.ok(await reachable(driver, choice), `${choice} cannot be clicked at 800x600`);
    }
    await windowSize(driver, 1280, 800);
  });

  it('"Start new books here" starts empty books in the file\'s place, the old bytes kept in the copy', async () => {
    await click(driver, 'start-new-books-here');
    // The dialog closes, and goes with what it was about.
    await gone(driver, 'unreadable-books');
    assert.equal(
      await (await visible(driver, 'books-notice')).getText(),
      `New books were started in ${books.path}. The old file is kept as ${copy}.`,
    );
    assert.deepEqual(await accountListRows(driver), []);
    const started = JSON.parse(readFileSync(books.path, 'utf8'));
    assert.equal(started.name, 'My Books');
    assert.deepEqual(started.accounts, {});
    assert.equal(readFileSync(copy, 'utf8'), books.broken);
    assert.equal(await invokeInPage(driver, 'start_notice'), null);
  });
});
