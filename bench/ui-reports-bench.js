// Times the Reports screen and the Budget screen in the real window on books of 100,000
// transactions (BENCH_REPORT_TRANSACTIONS to change): the Reports screen showing the last 12
// months by month with every category (idle ones too) and net worth, from choosing it in the
// menu to its bars, month table and net worth chart drawn; the Budget screen, budgets set on
// every expense account, from choosing it to its lines drawn. Goal: under 300 ms each (median
// of BENCH_RUNS runs); prints PASS or FAIL beside each figure. Exits 0 unless something failed
// to appear.
//
//   node bench/ui-reports-bench.js [<builddir>]     (default: build)
// QUORVALE_TARGET=browser times browser mode instead of the desktop window.
import { join, resolve } from 'node:path';
import { writeRegisterBooks } from './ui-register-books.js';

const build = resolve(process.argv[2] ?? process.env.QUORVALE_BUILD ?? 'build');
process.env.QUORVALE_BUILD = build;
const { startTarget } = await import('../ui/tests/harness.js');
const { invokeInPage } = await import('../ui/tests/journey-helpers.js');

const count = Number(process.env.BENCH_REPORT_TRANSACTIONS ?? 100000);
const runs = Number(process.env.BENCH_RUNS ?? 3);
const targetName = process.env.QUORVALE_TARGET ?? 'desktop';
const GOAL_MS = 300;

const FRAME = 'const frame = () => new Promise((r) => requestAnimationFrame(() => r()));';

// Clicks a menu entry and waits until every selector is on the page, then one more frame, so
// the figure covers the commands, the drawing and the paint.
const TIME_SCREEN = `${FRAME}
  const [entry, selectors, done] = arguments;
  const start = performance.now();
  document.querySelector('[data-testid="' + entry + '"]').click();
  (async () => {
    while (!selectors.every((s) => document.querySelector(s))) {
      if (performance.now() - start > 120000) return done({ error: entry + ': never drawn' });
      await frame();
    }
    await frame();
    done({ ms: performance.now() - start });
  })();`;

// Waits for a selector without timing it.
const WAIT_FOR = `${FRAME}
  const [selector, done] = arguments;
  const start = performance.now();
  (async () => {
    while (!document.querySelector(selector)) {
      if (performance.now() - start > 120000) return done({ error: selector + ' never appeared' });
      await frame();
    }
    done({});
  })();`;

const REPORT_DRAWN = [
  '[data-testid="report-bar"]',
  '[data-testid="report-months"] [data-testid="report-row"]',
  '[data-testid="report-worth-chart"] canvas',
];
// The account list asks for balances, the uncategorised count and this month's budget, and
// commands run one at a time: a screen timed before they are answered would wait for them. The
// list is drawn, then given time to finish (untimed).
const SETTLE_MS = 3000;
async function showAccounts(driver) {
  await click(driver, 'nav-accounts');
  await inPage(driver, WAIT_FOR, '[data-testid="month-budget"]');
  await new Promise((settled) => setTimeout(settled, SETTLE_MS));
}
const BUDGET_DRAWN = ['[data-testid="budget-line"]', '[data-testid="budget-totals"]'];

async function inPage(driver, script, ...args) {
  const result = await driver.executeAsyncScript(script, ...args);
  if (result?.error) throw new Error(result.error);
  return result;
}

const click = (driver, testid) =>
  driver.executeScript(`document.querySelector('[data-testid="${testid}"]').click()`);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ms) => (ms < GOAL_MS ? 'PASS' : 'FAIL');

async function main() {
  const target = await startTarget(targetName);
  const { driver } = target;
  try {
    await driver.manage().setTimeouts({ script: 180000 });
    await driver.wait(
      async () => driver.executeScript('return Boolean(document.querySelector("main"))'),
      60000,
      'page did not start',
    );
    await driver.executeScript(
      'const ok = document.querySelector(\'[data-testid="dialog-ok"]\'); if (ok && ok.closest("dialog")?.open) ok.click();',
    );
    const path = join(target.home, 'reports-bench.json');
    writeRegisterBooks(path, count);
    await target.setNextOpenFile(path);
    await target.menu('open');
    await driver.wait(
      async () => (await invokeInPage(driver, 'accounts')).some((a) => a.name === 'Bank'),
      180000,
      'books not opened',
    );
    // A budget on every expense account, set once (each is saved with the books).
    const accounts = await invokeInPage(driver, 'accounts');
    for (const account of accounts.filter((a) => a.account_type === 'Expense')) {
      await invokeInPage(driver, 'set_budget', { budget: { account_id: account.id, amount: '1500.00', overrides: {} } });
    }

    const figures = { reports: [], budget: [] };
    for (let run = 0; run < runs; run += 1) {
      // A freshly started page each run, the report's choices made on it untimed.
      await driver.navigate().refresh();
      await driver.wait(
        async () =>
          driver.executeScript(
            'const e = document.querySelector(\'[data-testid="nav-reports"]\'); return Boolean(e && !e.classList.contains("inert"))',
          ),
        120000,
      );
      await click(driver, 'nav-reports');
      await inPage(driver, WAIT_FOR, '[data-testid="period-last-12"]');
      await click(driver, 'period-last-12');
      await click(driver, 'report-idle');
      await inPage(driver, WAIT_FOR, '[data-testid="report-bar"]');
      await showAccounts(driver);

      const reports = await inPage(driver, TIME_SCREEN, 'nav-reports', REPORT_DRAWN);
      await showAccounts(driver);
      const budget = await inPage(driver, TIME_SCREEN, 'nav-budget', BUDGET_DRAWN);
      figures.reports.push(reports.ms);
      figures.budget.push(budget.ms);
      console.log(`run ${run + 1}: Reports ${reports.ms.toFixed(0)} ms, Budget ${budget.ms.toFixed(0)} ms`);
    }
    // The commands alone, as the page asks them: how much of each figure is the backend's.
    // The last 12 months as the screen asks for them: from the 1st, 11 months back, to this month's end.
    const iso = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    const today = new Date();
    const report = {
      start: iso(new Date(today.getFullYear(), today.getMonth() - 11, 1)),
      end: iso(new Date(today.getFullYear(), today.getMonth() + 1, 0)),
      step: 'Month',
      projected: false,
      idle: true,
    };
    const month = iso(today).slice(0, 7);
    const timed = async (command, args) => {
      const times = [];
      for (let run = 0; run < runs; run += 1) {
        const started = Date.now();
        await invokeInPage(driver, command, args);
        times.push(Date.now() - started);
      }
      return median(times);
    };
    const reportCommand = await timed('report', { report });
    const budgetCommand = await timed('budget_month', { month });
    const reports = median(figures.reports);
    const budget = median(figures.budget);
    console.log(`\n${count} transactions, ${targetName} target, median of ${runs} runs (goal: under ${GOAL_MS} ms each)`);
    console.log(`  Reports screen, last 12 months by month, every category  ${reports.toFixed(0)} ms  ${verdict(reports)}`);
    console.log(`  Budget screen, a budget on every expense account          ${budget.toFixed(0)} ms  ${verdict(budget)}`);
    console.log(`  of which the commands: report ${reportCommand} ms, budget_month ${budgetCommand} ms`);
  } finally {
    await target.stop();
  }
}

await main();
