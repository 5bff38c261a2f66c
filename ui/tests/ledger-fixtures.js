// Fixtures for the register, editor and schedule journeys: books seeded
// through the backend's own commands, and readers for the register and forms.
import { randomUUID } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { By, Key } from 'selenium-webdriver';
import {
  find,
  visible,
  click,
  choose,
  invokeInPage,
  reloadPage,
  waitForHeading,
  startSeeded,
  WAIT,
  readLocated,
  testIdCss,
} from './journey-helpers.js';

export const ZERO = '00000000-0000-0000-0000-000000000000';

/** A calendar day as "YYYY-MM-DD", shifted from today on this machine's calendar. */
export function dayText(shiftDays = 0, now = new Date()) {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + shiftDays);
  const pad = (n) => String(n).padStart(2, '0');
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/**
 * Creates books with accounts ([name, type, starting balance]) and transactions
 * ({ status, entries: [[account, side, amount, date, description]] }), sets the
 * double-entry setting and display format when given, then restarts the page.
 * Returns a map from account name to id.
 */
export async function seedLedger(
  driver,
  { books, accounts = [], transactions = [], doubleEntry, displayFormat, importFormat = '%d/%m/%Y' },
) {
  await invokeInPage(driver, 'new_file', { name: books });
  for (const [name, account_type, starting_balance = '0'] of accounts) {
    await invokeInPage(driver, 'add_account', { account: { name, account_type, starting_balance } });
  }
  const ids = await accountIds(driver);
  for (const transaction of transactions) await addTransaction(driver, ids, transaction);
  if (doubleEntry !== undefined)
    await invokeInPage(driver, 'update_settings', { settings: { require_double_entry: doubleEntry } });
  if (displayFormat !== undefined) {
    await invokeInPage(driver, 'update_config', {
      configSettings: { display_date_format: displayFormat, import_date_format: importFormat },
    });
  }
  await reloadPage(driver);
  return ids;
}

/** Starts a journey on books seeded as seedLedger does; answers { target, driver, ids }. */
export function startLedger(ledger) {
  return startSeeded((driver) => seedLedger(driver, ledger));
}

export async function accountIds(driver) {
  const list = await invokeInPage(driver, 'accounts');
  return Object.fromEntries(list.map((a) => [a.name, a.id]));
}

export async function addTransaction(driver, ids, { status = 'Recorded', entries }) {
  await invokeInPage(driver, 'add_transaction', {
    transaction: {
      id: ZERO,
      status,
      entries: entries.map(([account, entry_type, amount, date, description = 'Entry']) => ({
        id: ZERO,
        transaction_id: ZERO,
        date,
        description,
        account_id: ids[account],
        entry_type,
        amount,
      })),
    },
  });
}

/**
 * Adds many transactions (as addTransaction takes them) at once: written into the open books
 * file, which the application then reads again from disk. A command for each would take seconds
 * per hundred on a loaded machine.
 */
export async function writeTransactions(driver, ids, transactions) {
  const { path } = (await invokeInPage(driver, 'config')).last_file;
  const books = JSON.parse(readFileSync(path, 'utf8'));
  for (const { status = 'Recorded', entries } of transactions) {
    const id = randomUUID();
    books.transactions.push({
      id,
      entries: entries.map(([account, entry_type, amount, date, description = 'Entry']) => ({
        id: randomUUID(),
        transaction_id: id,
        date,
        description,
        account_id: ids[account],
        entry_type,
        amount,
        balance: null,
      })),
      status,
      schedule_id: null,
    });
  }
  writeFileSync(path, JSON.stringify(books));
  await invokeInPage(driver, 'reload_file');
  await reloadPage(driver);
}

export async function setDisplayFormat(driver, format) {
  const config = await invokeInPage(driver, 'config');
  await invokeInPage(driver, 'update_config', {
    configSettings: { display_date_format: format, import_date_format: config.import_date_format },
  });
  await reloadPage(driver);
}

/** The register's account, chosen in the header picker. */
export async function openRegister(driver, account) {
  await click(driver, 'nav-transactions');
  await visible(driver, 'register-list');
  if (account) await choose(driver, 'register-account', account);
}

/** The rows drawn in the register, cell texts and colours. */
export async function registerRows(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll('[data-testid="register-row"]')].map((row) => {
      const cell = (css) => row.querySelector(css);
      const description = cell('td.description');
      const balance = cell('[data-testid="balance"]');
      return {
        index: Number(row.dataset.index),
        date: cell('td.date').textContent.trim(),
        description: description.querySelector('.text').textContent.trim(),
        others: [...description.querySelectorAll('[data-testid="other-account"]')].map((e) => e.textContent.trim()),
        debit: cell('[data-testid="debit"]').textContent.trim(),
        credit: cell('[data-testid="credit"]').textContent.trim(),
        // The balance's own text, without the cleared balance under it.
        balance: [...balance.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('').trim(),
        cleared: balance.querySelector('[data-testid="cleared-balance"]')?.textContent.trim() ?? '',
        mark: cell('[data-testid="register-mark"]')?.textContent.trim() ?? '',
        colour: getComputedStyle(cell('td.date')).color,
      };
    });`);
}

/** Waits until the register shows `count` rows in all (or "No transactions" for 0). */
export async function waitForRowCount(driver, count) {
  let last;
  try {
    await driver.wait(async () => {
      last = await driver.executeScript(`
        if (document.querySelector('[data-testid="no-transactions"]')) return 0;
        const rows = document.querySelectorAll('[data-testid="register-row"]');
        if (rows.length === 0) return -1;
        return rows.length;`);
      return last === count;
    }, WAIT);
  } catch {
    throw new Error(`register shows ${last} rows, expected ${count}`);
  }
}

/** Clicks the register row drawn at `index` once it is there. */
export async function clickRow(driver, index) {
  await driver.wait(
    async () =>
      driver.executeScript(
        `const row = document.querySelector('[data-testid="register-row"][data-index="' + arguments[0] + '"]');
     if (row) row.click();
     return Boolean(row);`,
        index,
      ),
    WAIT,
    `no register row at ${index}`,
  );
}

/** Clicks the register row whose description is `text` (the first such row drawn). */
export async function openRow(driver, text) {
  await driver.wait(
    async () =>
      driver.executeScript(
        `const row = [...document.querySelectorAll('[data-testid="register-row"]')]
       .find((r) => r.querySelector('.text').textContent.trim() === arguments[0]);
     if (row) row.click();
     return Boolean(row);`,
        text,
      ),
    WAIT,
    `no register row ${text}`,
  );
  await waitForHeading(driver, 'Edit Transaction');
}

/** Types into a date control the way a user does. */
export async function typeDate(driver, id, text) {
  const input = await (await find(driver, id)).findElement(By.css('input'));
  await input.click();
  await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  if (text !== '') await input.sendKeys(text);
  await input.sendKeys(Key.TAB);
}

export async function dateText(driver, id) {
  return readLocated(driver, By.css(`${testIdCss(id)} input`), (input) => input.getAttribute('value'), `no ${id}`);
}

/** Whether an input or picker (by data-testid) is drawn with the error border. */
export async function inError(driver, id) {
  return driver.executeScript(
    `const e = document.querySelector('[data-testid="' + arguments[0] + '"]');
     const target = e?.matches('input, select') ? e : e?.querySelector('input, select');
     return Boolean(target && (target.classList.contains('error-field') || target.classList.contains('in-error')
       || e.classList.contains('in-error')));`,
    id,
  );
}

/**
 * Types a date into "Schedule until" as a user does (in the display form, which is the form of
 * `text`) and leaves the field with Tab, so the page commits it. Done once the field is on
 * screen: a click that changed the screen may still be on its way to the page.
 */
export async function setUntil(driver, text) {
  await visible(driver, 'schedule-until');
  await typeDate(driver, 'schedule-until', text);
}

/** The text "Schedule until" shows. */
export async function untilText(driver) {
  return dateText(driver, 'schedule-until');
}

/** The stored transactions of an account, as the backend has them. */
export async function storedRegister(driver, ids, account) {
  return invokeInPage(driver, 'transactions', { accountId: ids[account] });
}

/** Small books with money today and ahead: Bank 100.00 spent to 70.00, a projected 150 that
 * takes it below zero next March, and a projected card payment in April. */
export function moneyBooks(books) {
  const next = new Date().getFullYear() + 1;
  return {
    books,
    displayFormat: 'ISO',
    accounts: [
      ['Bank', 'Asset', '100.00'],
      ['Card', 'Liability'],
      ['Food', 'Expense'],
    ],
    transactions: [
      {
        entries: [
          ['Food', 'Debit', '30', '2020-01-10'],
          ['Bank', 'Credit', '30', '2020-01-10'],
        ],
      },
      {
        status: 'Projected',
        entries: [
          ['Food', 'Debit', '150', `${next}-03-01`],
          ['Bank', 'Credit', '150', `${next}-03-01`],
        ],
      },
      {
        status: 'Projected',
        entries: [
          ['Bank', 'Debit', '20', `${next}-04-01`],
          ['Card', 'Credit', '20', `${next}-04-01`],
        ],
      },
    ],
  };
}
