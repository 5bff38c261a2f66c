// Takes the README's pictures: opens generated books in the application (browser mode in
// headless Chromium; QUORVALE_TARGET=desktop for the window on an Xvfb display of its own), generates the
// schedules a year ahead, and writes PNGs of the Forecast screen, of a register with its
// balance chart and its Reconcile dialog, of a bank statement's import preview with its mapping
// (also at 800x600 with QUORVALE_SMALL_SHOTS=1), of the Rules screen, the rule form and the rule
// form made from a transaction, of the Reports screen and of the Budget screen (budgets set on three expense
// accounts, one of them too small for the month).
//
//   node ui/scripts/screenshots.js <books.json> <out dir>     (QUORVALE_BUILD: the build folder)
//
// QUORVALE_SHOT_SIZE=800x600 takes them in a window of that size instead (to look at a small
// window; the README's are taken at the harness's size); QUORVALE_SHOT_SIZES="1280x800 800x600"
// also takes the Reconcile, Reports and Budget pictures at those sizes (name-1280x800.png).
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { Key } from 'selenium-webdriver';
import { startTarget } from '../tests/harness.js';
import { invokeInPage, reloadPage, windowSize } from '../tests/journey-helpers.js';

const [books, out] = process.argv.slice(2);
if (!books || !out) {
  console.error('usage: node ui/scripts/screenshots.js <books.json> <out dir>');
  process.exit(2);
}

const WAIT = 120000;
const FRAME = 'const frame = () => new Promise((r) => requestAnimationFrame(() => r()));';
// Waits in the page until the selector is there, then two more frames so the canvas is painted.
const DRAWN = `${FRAME}
  const [selector, done] = arguments;
  (async () => {
    const start = performance.now();
    while (!document.querySelector(selector)) {
      if (performance.now() - start > ${WAIT}) return done(false);
      await frame();
    }
    await frame();
    await frame();
    done(true);
  })();`;

async function drawn(driver, selector) {
  if (!(await driver.executeAsyncScript(DRAWN, selector))) throw new Error(`${selector} never drawn`);
}

async function clickOn(driver, selector) {
  await drawn(driver, selector);
  await (await driver.findElement({ css: selector })).click();
}

// Rules of the kind a household keeps, for the generated books' payees.
function householdRules(ids) {
  return [
    { description_match: 'Contains', description_text: 'Fresh Market', money_way: 'Out', account_id: ids.Groceries },
    {
      description_match: 'Contains',
      description_text: 'corner grocer',
      account_id: ids.Groceries,
      clean_description: 'Corner Grocer',
    },
    {
      description_match: 'StartsWith',
      description_text: 'Fuel Stop',
      amount_max: '150',
      statement_account_id: ids['Credit Card'],
      account_id: ids.Transport,
    },
    {
      description_match: 'Equals',
      description_text: 'Streaming Co',
      account_id: ids.Entertainment,
      clean_description: 'Streaming subscription',
    },
    {
      description_match: 'Equals',
      description_text: 'Salary',
      money_way: 'In',
      amount_min: '1000',
      account_id: ids.Salary,
    },
  ].map((rule) => ({ id: '00000000-0000-0000-0000-000000000000', ...rule }));
}

const SIZES = (process.env.QUORVALE_SHOT_SIZES ?? '').split(/\s+/).filter(Boolean);

// The target's own picture: the desktop window's display, as WebKitWebDriver answers only one.
async function shootOnce(driver, name) {
  const path = join(resolve(out), name);
  writeFileSync(path, await target.screenshot());
  console.log(`wrote ${path}`);
}

// A bank's CSV export as it comes: a title line, semicolons, decimal commas, Windows-1252 text,
// dates that read either way (so the preview asks), a footer that is no transaction. Payees the
// generated books have paid before, so their accounts are guessed.
const STATEMENT = Buffer.from(
  [
    'Umsätze Girokonto;;;',
    'Buchungstag;Empfänger;Betrag;Saldo',
    '02.03.2026;Fresh Market;-84,50;2.915,50',
    '03.03.2026;City Power;-120,00;2.795,50',
    '04.03.2026;Streamflix Abo 2026-03;-12,99;2.782,51',
    '05.03.2026;Trattoria Roma;-46,20;2.736,31',
    '06.03.2026;Café Lumière;-7,80;2.728,51',
    '09.03.2026;Salary;3.250,00;5.978,51',
    '10.03.2026;Fresh Market;-61,04;5.917,47',
    'Kontostand am 10.03.2026;;5.917,47;',
    '',
  ].join('\r\n'),
  'latin1',
);

// The import preview of STATEMENT for the register's account, with a rule for one payee.
// The page's own size (the browser's window is larger by its frame).
async function pageSize(driver, width, height) {
  await windowSize(driver, width, height);
  const [innerWidth, innerHeight] = await driver.executeScript('return [innerWidth, innerHeight]');
  if (innerWidth === width && innerHeight === height) return;
  const { width: outerWidth, height: outerHeight } = await driver.manage().window().getRect();
  await driver
    .manage()
    .window()
    .setRect({ width: outerWidth + width - innerWidth, height: outerHeight + height - innerHeight });
}

async function openImportPreview(driver, statementPath) {
  const accounts = await invokeInPage(driver, 'accounts');
  const entertainment = accounts.find((account) => account.name === 'Entertainment');
  if (entertainment && (await invokeInPage(driver, 'rules')).length === 0) {
    await invokeInPage(driver, 'add_rule', {
      rule: {
        id: '00000000-0000-0000-0000-000000000000',
        description_match: 'Contains',
        description_text: 'streamflix',
        account_id: entertainment.id,
        clean_description: 'Streamflix subscription',
      },
    });
  }
  await target.setNextOpenFile(statementPath);
  await (await driver.findElement({ css: '[data-testid="import-transactions"]' })).click();
  await target.answerOpenFile();
  await drawn(driver, '[data-testid="import-preview"][open] [data-testid="import-preview-row"]');
}

async function shoot(driver, name, selector) {
  await shootOnce(driver, name);
  if (SIZES.length === 0) return;
  const usual = await driver.manage().window().getRect();
  for (const size of SIZES) {
    const [width, height] = size.split('x').map(Number);
    await windowSize(driver, width, height);
    if (selector) await drawn(driver, selector);
    await shootOnce(driver, name.replace(/\.png$/, `-${size}.png`));
  }
  await driver.manage().window().setRect({ width: usual.width, height: usual.height });
}

const target = await startTarget(process.env.QUORVALE_TARGET ?? 'browser');
const { driver } = target;
try {
  await driver.manage().setTimeouts({ script: WAIT });
  await driver.wait(async () => driver.executeScript('return Boolean(document.querySelector("main"))'), WAIT);
  await driver.executeScript(
    'const ok = document.querySelector(\'[data-testid="dialog-ok"]\'); if (ok && ok.closest("dialog")?.open) ok.click();',
  );
  await target.setNextOpenFile(resolve(books));
  await target.menu('open');
  await driver.wait(async () => (await invokeInPage(driver, 'accounts')).length > 0, WAIT, 'books not opened');

  // A year of projections from the schedules, so the pictures show the future too.
  const now = new Date();
  const ahead = new Date(now.getFullYear() + 1, now.getMonth(), now.getDate());
  const text = `${ahead.getFullYear()}-${ahead.getMonth() + 1}-${ahead.getDate()}`;
  await invokeInPage(driver, 'generate', { date: { date: text } });
  await reloadPage(driver);

  await (await driver.findElement({ css: '[data-testid="nav-forecast"]' })).click();
  await drawn(driver, '[data-testid="forecast-chart"] canvas');
  await shoot(driver, 'forecast.png');

  await (await driver.findElement({ css: '[data-testid="nav-transactions"]' })).click();
  await drawn(driver, '[data-testid="balance-chart"] canvas');
  await drawn(driver, '[data-testid="register-row"]');
  await shoot(driver, 'register-chart.png');

  // The register's Reconcile dialog, a closing balance typed.
  await clickOn(driver, '[data-testid="reconcile-open"]');
  await drawn(driver, '[data-testid="reconcile-entry"]');
  const closing = await driver.findElement({ css: '[data-testid="reconcile-closing"]' });
  await closing.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE, '2500');
  await shoot(driver, 'reconcile.png', '[data-testid="reconcile-entry"]');
  await clickOn(driver, '[data-testid="reconcile-cancel"]');

  const statementPath = join(dirname(resolve(books)), 'statement.csv');
  writeFileSync(statementPath, STATEMENT);
  await pageSize(driver, 1280, 800);
  await openImportPreview(driver, statementPath);
  await shoot(driver, 'import-preview.png');
  if (process.env.QUORVALE_SMALL_SHOTS === '1') {
    await pageSize(driver, 800, 600);
    await reloadPage(driver);
    await (await driver.findElement({ css: '[data-testid="nav-transactions"]' })).click();
    await drawn(driver, '[data-testid="register-row"]');
    await openImportPreview(driver, statementPath);
    await shoot(driver, 'import-preview-800x600.png');
  }
  // The rules on the register's screen, the preview closed.
  await reloadPage(driver);
  const size = /^(\d+)x(\d+)$/.exec(process.env.QUORVALE_SHOT_SIZE ?? '');
  if (size) await windowSize(driver, Number(size[1]), Number(size[2]));
  const ids = Object.fromEntries((await invokeInPage(driver, 'accounts')).map((a) => [a.name, a.id]));
  for (const rule of householdRules(ids)) await invokeInPage(driver, 'add_rule', { rule });
  await clickOn(driver, '[data-testid="nav-rules"]');
  await drawn(driver, '[data-testid="rule-count"]:not(:empty)');
  await shoot(driver, 'rules.png');

  // The third rule's form, its account picker open on what was typed.
  await driver.executeScript('document.querySelectorAll(\'[data-testid="rule-condition"]\')[2].click()');
  await drawn(driver, '[data-testid="rule-form"]');
  const picker = await driver.findElement({ css: '[data-testid="rule-account"]' });
  await picker.click();
  await picker.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE, 't');
  await drawn(driver, '[data-testid="rule-account-options"]');
  await shoot(driver, 'rule-form.png');
  // The list shut and the chosen account's name back, so the form holds no change to ask about.
  await picker.sendKeys(Key.ESCAPE);

  await clickOn(driver, '[data-testid="nav-transactions"]');
  // A row's editor (a script's click: the row may be drawn under the headings), once the
  // register's rows have settled.
  await driver.wait(
    () =>
      driver.executeScript(
        'const row = document.querySelector(\'[data-testid="register-row"]\'); row?.click(); return row !== null;',
      ),
    30000,
    'no register row to open',
  );
  await clickOn(driver, '[data-testid="make-rule"]');
  await drawn(driver, 'dialog[open] [data-testid="rule-form"]');
  await shoot(driver, 'rule-dialog.png');
  await reloadPage(driver);
  await (await driver.findElement({ css: '[data-testid="nav-reports"]' })).click();
  await clickOn(driver, '[data-testid="period-last-12"]');
  // The generated books' recorded transactions end years ago: the schedules' projections fill
  // the months shown.
  await clickOn(driver, '[data-testid="report-projected"]');
  await drawn(driver, '[data-testid="report-worth-chart"] canvas');
  await drawn(driver, '[data-testid="report-bar"]');
  await shoot(driver, 'reports.png', '[data-testid="report-bar"]');

  // Budgets on three expense accounts: the last too small for what this month spends.
  const expenses = (await invokeInPage(driver, 'accounts')).filter((a) => a.account_type === 'Expense').slice(0, 3);
  for (const [i, account] of expenses.entries()) {
    const amount = ['2500.00', '1200.00', '50.00'][i];
    await invokeInPage(driver, 'set_budget', { budget: { account_id: account.id, amount, overrides: {} } });
  }
  await reloadPage(driver);
  await (await driver.findElement({ css: '[data-testid="nav-budget"]' })).click();
  await drawn(driver, '[data-testid="budget-line"]');
  await shoot(driver, 'budget.png', '[data-testid="budget-line"]');
} finally {
  await target.stop();
}
