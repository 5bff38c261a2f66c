// Takes the README's pictures: opens generated books in the application (browser mode in
// headless Chromium; QUORVALE_TARGET=desktop for the window on an Xvfb display of its own), generates the
// schedules a year ahead, and writes PNGs of the Forecast screen, of a register with its
// balance chart, of the Reports screen and of the Budget screen (budgets set on three expense
// accounts, one of them too small for the month).
//
//   node ui/scripts/screenshots.js <books.json> <out dir>     (QUORVALE_BUILD: the build folder)
//   QUORVALE_SHOT_SIZES="1280x800 800x600" also takes each picture at those window sizes
//   (name-1280x800.png), to look over small windows.
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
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

const SIZES = (process.env.QUORVALE_SHOT_SIZES ?? '').split(/\s+/).filter(Boolean);

async function shootOnce(driver, name) {
  const path = join(resolve(out), name);
  writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
  console.log(`wrote ${path}`);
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

  await reloadPage(driver);
  await (await driver.findElement({ css: '[data-testid="nav-reports"]' })).click();
  await (await driver.findElement({ css: '[data-testid="period-last-12"]' })).click();
  // The generated books' recorded transactions end years ago: the schedules' projections fill
  // the months shown.
  await (await driver.findElement({ css: '[data-testid="report-projected"]' })).click();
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
