// Closing the desktop window while a change is held unsaved (the books file changed outside, so
// the change's save was refused): the window asks first, and each answer does what it says. The
// window is closed and its dialog answered through X itself: Ctrl+Q typed on the window, the
// close request a window manager's close button sends, pointer clicks on the dialog's buttons.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { applicationProcesses, ended, executable, startTarget, targetName } from './harness.js';
import { invokeInPage, seedBooks, waitReady, WAIT } from './journey-helpers.js';

const run = promisify(execFile);
const XDOTOOL = '/usr/bin/xdotool';
const REQUEST_CLOSE = join(dirname(executable()), 'shell', 'quorvale_request_close');
const CHOICES = ['Cancel', 'Discard', 'Save mine as a copy'];

/** Runs an X tool on the target's display; answers what it printed. A tool that hangs fails the step. */
async function onDisplay(target, program, ...args) {
  const { stdout } = await run(program, args, {
    env: { ...process.env, DISPLAY: target.display },
    timeout: WAIT,
  });
  return stdout.trim();
}

/** The X id of the main window, found by its title ("<books> — Quorvale"; the dialog has none). */
async function mainWindow(target) {
  let found = '';
  await target.driver.wait(
    async () => {
      found = await onDisplay(target, XDOTOOL, 'search', '--onlyvisible', '--name', 'Quorvale$').catch(() => '');
      return /^\d+$/.test(found);
    },
    WAIT,
    'no main window on the display',
  );
  return found;
}

async function shownDialog(target) {
  let dialog = null;
  await target.driver.wait(
    async () => (dialog = await target.shownDialog())?.buttons.length > 0,
    WAIT,
    'the window asked nothing',
  );
  return dialog;
}

/** Clicks the dialog's button as a person does: the pointer moved onto it, then pressed. */
async function clickChoice(target, dialog, label) {
  const button = dialog.buttons.find((b) => b.label === label);
  assert.ok(button, `no button ${label} in ${JSON.stringify(dialog.buttons)}`);
  await onDisplay(target, XDOTOOL, 'mousemove', '--sync', String(button.x), String(button.y), 'click', '1');
}

async function waitForQuit(target, pid) {
  await target.driver.wait(() => ended(pid), WAIT, 'the application is still running');
}

/** Starts the window on books holding one account, then changes them outside and makes a change of its own. */
async function startWithHeldChange(heldAccount) {
  // A display of its own: the clicks land by position.
  const target = await startTarget('desktop', { screen: '1400x1300' });
  try {
    const { driver } = target;
    await waitReady(driver);
    await seedBooks(driver, 'Held', [['Bank', 'Asset']]);
    const booksPath = (await invokeInPage(driver, 'config')).last_file.path;
    const outside = readFileSync(booksPath, 'utf8').replace('"name":"Bank"', '"name":"Vault"');
    writeFileSync(booksPath, outside);
    await assert.rejects(
      invokeInPage(driver, 'add_account', {
        account: { name: heldAccount, account_type: 'Asset', starting_balance: '0' },
      }),
      /changed outside Quorvale/,
    );
    const [pid, ...others] = applicationProcesses(target.home);
    assert.equal(others.length, 0);
    return { target, booksPath, outside, pid };
  } catch (error) {
    await target.stop();
    throw error;
  }
}

function copiesBeside(booksPath) {
  const stem = basename(booksPath, '.json');
  return readdirSync(dirname(booksPath))
    .filter((name) => name.startsWith(`${stem}-copy-`) && name.endsWith('.json'))
    .map((name) => join(dirname(booksPath), name));
}

const desktopOnly = { skip: targetName() !== 'desktop' && 'runs with the desktop target' };

describe('closing the window with a change held unsaved', desktopOnly, () => {
  let held;

  before(async () => {
    held = await startWithHeldChange('Cash');
  });

  after(async () => {
    await held?.target.stop();
  });

  it('asks on Ctrl+Q, and Cancel keeps the window and the change', async () => {
    const { target, pid } = held;
    const window = await mainWindow(target);
    await onDisplay(target, XDOTOOL, 'windowfocus', '--sync', window, 'key', 'ctrl+q');
    const dialog = await shownDialog(target);
    assert.equal(dialog.text, 'Your last change is not saved');
    assert.match(dialog.secondary, /Closing now loses the change\.$/);
    assert.deepEqual(dialog.buttons.map((b) => b.label).sort(), [...CHOICES].sort());

    await clickChoice(target, dialog, 'Cancel');
    await target.driver.wait(async () => (await target.shownDialog()) === null, WAIT, 'the question stayed');
    assert.equal(ended(pid), false, 'Cancel closed the window');
    assert.equal((await invokeInPage(target.driver, 'about')).version, '0.1.0-alpha');
    assert.equal(await mainWindow(target), window);
    assert.deepEqual(copiesBeside(held.booksPath), []);
  });

  it('asks on the close button, and "Save mine as a copy" writes the copy, then closes', async () => {
    const { target, pid, booksPath, outside } = held;
    await onDisplay(target, REQUEST_CLOSE, await mainWindow(target));
    await clickChoice(target, await shownDialog(target), 'Save mine as a copy');
    await waitForQuit(target, pid);
    const copies = copiesBeside(booksPath);
    assert.equal(copies.length, 1, `copies: ${copies}`);
    const copy = JSON.parse(readFileSync(copies[0], 'utf8'));
    assert.deepEqual(
      Object.values(copy.accounts)
        .map((a) => a.name)
        .sort(),
      ['Bank', 'Cash'],
    );
    assert.equal(readFileSync(booksPath, 'utf8'), outside, 'the books changed outside are left as they are');
  });
});

describe('discarding the held change on closing', desktopOnly, () => {
  let held;

  before(async () => {
    held = await startWithHeldChange('Purse');
  });

  after(async () => {
    await held?.target.stop();
  });

  it('closes the window, leaving the books as changed outside and no copy', async () => {
    const { target, pid, booksPath, outside } = held;
    await onDisplay(target, REQUEST_CLOSE, await mainWindow(target));
    await clickChoice(target, await shownDialog(target), 'Discard');
    await waitForQuit(target, pid);
    assert.equal(readFileSync(booksPath, 'utf8'), outside);
    assert.deepEqual(copiesBeside(booksPath), []);
  });
});
