// Times a 20,000-transaction register in the real window (BENCH_TRANSACTIONS
// for 100,000 or 1,000,000; goals for first rows: 200 ms at 100,000 and
// 500 ms at 1,000,000): the books are
// opened through the menu, then the page is timed from choosing
// "Transactions" to the first rows on screen, from a jump to the end of the
// list to its last rows on screen, from closing the editor to the list back
// at the same place, and per step while scrolling through. Goal: under one
// second each. Also the balance chart above that register, from showing it to
// drawn (goal: under 200 ms), and the Forecast screen on books of 100,000
// transactions, from choosing it to its table and chart drawn (goal: under one
// second), and the page's memory after all that (goal at 1,000,000: under
// 300 MB). Not a test: it reports figures and exits 0 unless something failed
// to appear.
//
//   node bench/ui-register-bench.js [<builddir>]     (default: build)
// QUORVALE_TARGET=browser times browser mode instead of the desktop window;
// BENCH_TRANSACTIONS changes the size; BENCH_RUNS the number of runs (median);
// BENCH_FORECAST_TRANSACTIONS the size of the Forecast screen's books.
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { writeRegisterBooks } from './ui-register-books.js';

const build = resolve(process.argv[2] ?? process.env.QUORVALE_BUILD ?? 'build');
process.env.QUORVALE_BUILD = build;
const { startTarget } = await import('../ui/tests/harness.js');
const { invokeInPage } = await import('../ui/tests/journey-helpers.js');

const count = Number(process.env.BENCH_TRANSACTIONS ?? 20000);
const runs = Number(process.env.BENCH_RUNS ?? 3);
const targetName = process.env.QUORVALE_TARGET ?? 'desktop';
const forecastCount = Number(process.env.BENCH_FORECAST_TRANSACTIONS ?? 100000);

// Each timing runs inside the page and waits for the rows to be laid out and
// one more frame to be drawn, so it covers the command, the drawing and the paint.
const FRAME = 'const frame = () => new Promise((r) => requestAnimationFrame(() => r()));';

const TIME_FIRST_ROWS = `${FRAME}
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  document.querySelector('[data-testid="nav-transactions"]').click();
  (async () => {
    while (!document.querySelector('[data-testid="register-row"]')) {
      if (performance.now() - start > 120000) return done({ error: 'no rows' });
      await frame();
    }
    await frame();
    const ms = performance.now() - start;
    const drawn = document.querySelectorAll('[data-testid="register-row"]').length;
    // The register opens on today: the rows there, all fetched (none still on its way).
    const list = document.querySelector('[data-testid="register-list"]');
    while (list.scrollTop === 0 || document.querySelector('.pending')) {
      if (performance.now() - start > 120000) return done({ error: 'not at today' });
      await frame();
    }
    await frame();
    done({ ms, today: performance.now() - start, drawn });
  })();`;

const TIME_TO_END = `${FRAME}
  const [last, done] = arguments;
  const list = document.querySelector('[data-testid="register-list"]');
  const start = performance.now();
  list.scrollTop = list.scrollHeight;
  (async () => {
    while (!document.querySelector('[data-testid="register-row"][data-index="' + last + '"]')) {
      if (performance.now() - start > 60000) return done({ error: 'last row never drawn' });
      await frame();
    }
    await frame();
    done({ ms: performance.now() - start });
  })();`;

// Scrolls through the list a screen at a time and times each step to its next frame.
const TIME_SCROLL_STEPS = `${FRAME}
  const [steps, done] = arguments;
  const list = document.querySelector('[data-testid="register-list"]');
  list.scrollTop = 0;
  (async () => {
    await frame();
    const times = [];
    for (let i = 1; i <= steps; i += 1) {
      const start = performance.now();
      list.scrollTop = (list.scrollHeight - list.clientHeight) * i / steps;
      await frame();
      await frame();
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    done({ median: times[Math.floor(times.length / 2)], max: times[times.length - 1] });
  })();`;

// Opens a row in the middle of the screen, closes the editor and times the
// return to the same rows.
const TIME_BACK_FROM_EDITOR = `${FRAME}
  const done = arguments[arguments.length - 1];
  const list = () => document.querySelector('[data-testid="register-list"]');
  const firstIndex = () => {
    const head = list().querySelector('th').getBoundingClientRect().bottom;
    return [...list().querySelectorAll('[data-testid="register-row"]')].find((r) => r.getBoundingClientRect().bottom > head + 1)?.dataset.index;
  };
  list().scrollTop = list().scrollHeight / 3;
  (async () => {
    await frame();
    await frame();
    // Rows are fetched as the list scrolls: wait until those on screen are there.
    while (list().querySelector('.pending')) await frame();
    const before = firstIndex();
    const rows = [...list().querySelectorAll('[data-testid="register-row"]')];
    rows[Math.floor(rows.length / 2)].click();
    let start = performance.now();
    while (!document.querySelector('[data-testid="close"]')) {
      if (performance.now() - start > 60000) return done({ error: 'editor never opened' });
      await frame();
    }
    const opened = performance.now() - start;
    start = performance.now();
    document.querySelector('[data-testid="close"]').click();
    while (!list() || !list().querySelector('th') || firstIndex() !== before) {
      if (performance.now() - start > 60000) return done({ error: 'list not back at row ' + before });
      await frame();
    }
    await frame();
    done({ ms: performance.now() - start, opened, row: before });
  })();`;

// Hides the balance chart if shown, then times showing it: the points asked for and drawn.
const TIME_CHART = `${FRAME}
  const done = arguments[arguments.length - 1];
  const toggle = () => document.querySelector('[data-testid="chart-toggle"]');
  const drawn = () => document.querySelector('[data-testid="balance-chart"] canvas');
  (async () => {
    if (toggle().getAttribute('aria-expanded') === 'true') toggle().click();
    while (document.querySelector('[data-testid="balance-chart"]')) await frame();
    await frame();
    const start = performance.now();
    toggle().click();
    while (!drawn()) {
      if (performance.now() - start > 60000) return done({ error: 'chart never drawn' });
      await frame();
    }
    await frame();
    const points = document.querySelector('[data-testid="balance-chart"]').dataset.points.split(';').length;
    done({ ms: performance.now() - start, points });
  })();`;

// From choosing Forecast in the menu to its month table and chart drawn.
const TIME_FORECAST = `${FRAME}
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  document.querySelector('[data-testid="nav-forecast"]').click();
  (async () => {
    while (!document.querySelector('[data-testid="forecast-month"]') || !document.querySelector('[data-testid="forecast-chart"] canvas')) {
      if (performance.now() - start > 120000) return done({ error: 'forecast never drawn' });
      await frame();
    }
    await frame();
    done({ ms: performance.now() - start, months: document.querySelectorAll('[data-testid="forecast-month"]').length });
  })();`;

async function inPage(driver, script, ...args) {
  const result = await driver.executeAsyncScript(script, ...args);
  if (result?.error) throw new Error(result.error);
  return result;
}

// The bytes of the answer the page needs for its first rows: the rows around
// today with today's position, asked as the page asks it.
async function firstAnswersSize(driver) {
  const accounts = await invokeInPage(driver, 'accounts');
  const bank = accounts.find((a) => a.name === 'Bank');
  const today = new Date().toISOString().slice(0, 10);
  const window = { account_id: bank.id, start: 0, count: 120, today, before_today: 40 };
  return [JSON.stringify(await invokeInPage(driver, 'register_rows', { window })).length];
}

// The page's memory: of the process that runs the page (WebKit's web process in the window,
// Chromium's renderer in browser mode), among this run's descendants, its private memory (what
// it holds alone: the page's heaps and buffers) and its resident size (which also counts the
// pages of shared libraries it maps), in MB.
function pageMemoryMB() {
  const parents = new Map();
  const pages = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      parents.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (command.includes('WebKitWebProcess') || command.includes('--type=renderer')) pages.push(pid);
    } catch {
      // gone meanwhile
    }
  }
  const ours = (pid) => {
    for (let at = pid; at && at !== '0'; at = parents.get(at)) if (at === String(process.pid)) return true;
    return false;
  };
  const largest = { own: 0, resident: 0 };
  for (const pid of pages.filter(ours)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kB = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
      const own = ((kB('Private_Clean') + kB('Private_Dirty')) * 1024) / 1e6;
      if (own > largest.own) Object.assign(largest, { own, resident: (kB('Rss') * 1024) / 1e6 });
    } catch {
      // gone meanwhile
    }
  }
  return largest;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

async function main() {
  const target = await startTarget(targetName);
  const { driver } = target;
  try {
    await driver.manage().setTimeouts({ script: 180000 });
    // A first run greets with the About dialog; close it before using the menu.
    await driver.wait(async () => driver.executeScript('return Boolean(document.querySelector("main"))'), 60000, 'page did not start');
    await driver.executeScript('const ok = document.querySelector(\'[data-testid="dialog-ok"]\'); if (ok && ok.closest("dialog")?.open) ok.click();');
    const path = join(target.home, 'register-bench.json');
    writeRegisterBooks(path, count);
    await target.setNextOpenFile(path);
    await target.menu('open');
    // Opened: the menu's Transactions entry comes alive once the page has the accounts.
    await driver.wait(async () => driver.executeScript(
      'const e = document.querySelector(\'[data-testid="nav-transactions"]\'); return Boolean(e && !e.classList.contains("inert"))',
    ), 120000, 'books not opened');

    const figures = { first: [], today: [], end: [], back: [], stepMedian: [], stepMax: [], chart: [], forecast: [] };
    for (let run = 0; run < runs; run += 1) {
      // Each run starts from the accounts list of a freshly started page.
      await driver.navigate().refresh();
      await driver.wait(async () => driver.executeScript('return Boolean(document.querySelector(\'[data-testid="nav-transactions"]\'))'), 60000);
      const first = await inPage(driver, TIME_FIRST_ROWS);
      const end = await inPage(driver, TIME_TO_END, count - 1);
      const steps = await inPage(driver, TIME_SCROLL_STEPS, 50);
      const back = await inPage(driver, TIME_BACK_FROM_EDITOR);
      const chart = await inPage(driver, TIME_CHART);
      figures.chart.push(chart.ms);
      figures.first.push(first.ms);
      figures.today.push(first.today);
      figures.end.push(end.ms);
      figures.stepMedian.push(steps.median);
      figures.stepMax.push(steps.max);
      figures.back.push(back.ms);
      console.log(`run ${run + 1}: first rows ${ms(first.ms)} (${first.drawn} rows drawn), at today ${ms(first.today)}, to the end ${ms(end.ms)}, `
        + `scroll step ${ms(steps.median)} median / ${ms(steps.max)} max, back from the editor ${ms(back.ms)} (row ${back.row}), `
        + `balance chart ${ms(chart.ms)} (${chart.points} points)`);
    }
    const sizes = await firstAnswersSize(driver);
    // After the runs: the register opened, scrolled through end to end, and its chart drawn.
    const pageMemory = pageMemoryMB();

    // Both books name their accounts alike: the new ones are known by their ids.
    const bankId = async () => (await invokeInPage(driver, 'accounts')).find((a) => a.name === 'Bank')?.id;
    const registerBank = await bankId();
    const forecastPath = join(target.home, 'forecast-bench.json');
    writeRegisterBooks(forecastPath, forecastCount);
    await target.setNextOpenFile(forecastPath);
    await target.menu('open');
    await driver.wait(async () => (await bankId()) !== registerBank, 180000, 'forecast books not opened');
    for (let run = 0; run < runs; run += 1) {
      await driver.navigate().refresh();
      await driver.wait(async () => driver.executeScript(
        'const e = document.querySelector(\'[data-testid="nav-forecast"]\'); return Boolean(e && !e.classList.contains("inert"))',
      ), 120000);
      const forecast = await inPage(driver, TIME_FORECAST);
      figures.forecast.push(forecast.ms);
      console.log(`run ${run + 1}: Forecast screen at ${forecastCount} transactions ${ms(forecast.ms)} (${forecast.months} months)`);
    }
    console.log(`\n${count} transactions, ${targetName} target, median of ${runs} runs (goal: under 1000 ms each)`);
    console.log(`  page answer for first rows    ${sizes.map((b) => `${(b / 1024).toFixed(1)} KiB`).join(' + ')}`);
    console.log(`  time to first rows            ${ms(median(figures.first))}`);
    console.log(`  time to the rows at today     ${ms(median(figures.today))}`);
    console.log(`  time to scroll to the end     ${ms(median(figures.end))}`);
    console.log(`  scroll step, median / worst   ${ms(median(figures.stepMedian))} / ${ms(median(figures.stepMax))}`);
    console.log(`  back from the editor          ${ms(median(figures.back))}`);
    console.log(`  balance chart drawn           ${ms(median(figures.chart))} (goal: under 200 ms)`);
    console.log(`  page memory after the runs    ${pageMemory.own.toFixed(0)} MB its own, ${pageMemory.resident.toFixed(0)} MB resident with shared libraries (goal at 1,000,000: under 300 MB)`);
    console.log(`  Forecast screen, ${forecastCount} transactions ${ms(median(figures.forecast))} (goal: under 1000 ms)`);
  } finally {
    await target.stop();
  }
}

await main();
