// Nothing that comes and goes moves the screen: the undo notice leaves every element of the
// register where it was; from 1025 pixels on no register column is cut off, and a wider window
// gives the room to the description.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { click, gone, visible, windowSize, reloadPage, WAIT } from './journey-helpers.js';
import { startLedger, openRegister, dayText } from './ledger-fixtures.js';

/** Where each element of the frame's left column and of the register is, by a key of its own. */
async function positions(driver) {
  return driver.executeScript(`
    const at = {};
    const place = (key, element) => {
      const box = element.getBoundingClientRect();
      at[key] = [box.left, box.top, box.width, box.height].map((n) => Math.round(n * 10) / 10);
    };
    place('left column', document.querySelector('nav.left'));
    place('main', document.querySelector('main'));
    place('account picker', document.querySelector('[data-testid="register-account"]'));
    place('list', document.querySelector('[data-testid="register-list"]'));
    document.querySelectorAll('[data-testid="register"] th').forEach((th, i) => place('heading ' + i, th));
    document.querySelectorAll('[data-testid="register-row"]').forEach((row) => {
      row.querySelectorAll('td').forEach((td, i) => place('row ' + row.dataset.index + ' cell ' + i, td));
    });
    return at;`);
}

/** How the register's list and its columns fit: cut-off columns and the description's width. */
async function columns(driver) {
  return driver.executeScript(`
    const list = document.querySelector('[data-testid="register-list"]');
    const right = list.getBoundingClientRect().left + list.clientWidth;
    const headings = [...list.querySelectorAll('th')];
    return {
      sideways: list.scrollWidth > list.clientWidth,
      cut: headings.filter((th) => th.getBoundingClientRect().right > right + 0.5).map((th) => th.textContent.trim()),
      description: headings.find((th) => th.textContent.trim() === 'Description').getBoundingClientRect().width,
      inner: innerWidth,
    };`);
}

/** The elements whose place differs, with both places. */
function moved(before, after) {
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...keys]
    .filter((key) => JSON.stringify(before[key]) !== JSON.stringify(after[key]))
    .map((key) => `${key}: ${JSON.stringify(before[key])} -> ${JSON.stringify(after[key])}`);
}

describe('steady layout', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startLedger({
      books: 'Steady',
      displayFormat: 'ISO',
      accounts: [
        ['Everyday bank account', 'Asset', '5650.00'],
        ['Groceries', 'Expense'],
      ],
      transactions: [
        // Few enough rows to need no scrolling, so a row can move only if the layout does.
        ...Array.from({ length: 4 }, (_, n) => ({
          entries: [
            ['Groceries', 'Debit', `${100 + n}.45`, dayText(n - 25), `Weekly shop at the market ${n}`],
            ['Everyday bank account', 'Credit', `${100 + n}.45`, dayText(n - 25), `Weekly shop at the market ${n}`],
          ],
        })),
        {
          status: 'Projected',
          entries: [
            ['Groceries', 'Debit', '12.00', dayText(0), 'Due today'],
            ['Everyday bank account', 'Credit', '12.00', dayText(0), 'Due today'],
          ],
        },
      ],
    }));
    await windowSize(driver, 1280, 800);
    await reloadPage(driver);
  });

  after(() => target?.stop());

  it('shows and hides the undo notice without moving any element of the register', async () => {
    await openRegister(driver, 'Everyday bank account');
    await visible(driver, 'record-row');
    const before = await positions(driver);
    assert.ok(Object.keys(before).length > 25, 'the register rows are drawn');

    await click(driver, 'record-row');
    await visible(driver, 'undo-notice');
    await gone(driver, 'record-row');
    assert.deepEqual(moved(before, await positions(driver)), [], 'the notice moved the screen');

    await click(driver, 'undo-notice-dismiss');
    await gone(driver, 'undo-notice');
    assert.deepEqual(moved(before, await positions(driver)), [], 'the notice going moved the screen');
  });

  it('cuts no register column off at 1025 pixels, and gives a wider window to the description', async () => {
    await windowSize(driver, 1025, 768);
    await driver.wait(async () => (await columns(driver)).inner <= 1025, WAIT);
    const narrow = await columns(driver);
    assert.deepEqual(narrow.cut, [], `columns cut off at ${narrow.inner} pixels`);
    assert.equal(narrow.sideways, false, 'the register scrolls sideways');

    // 1920 pixels where the screen has them (the desktop's test display is narrower).
    const screenWidth = await driver.executeScript('return screen.availWidth');
    const widest = target.kind === 'desktop' ? Math.min(1920, screenWidth) : 1920;
    await windowSize(driver, widest, 768);
    await driver.wait(async () => (await columns(driver)).inner > narrow.inner + 200, WAIT, 'the window did not widen');
    const wide = await columns(driver);
    assert.deepEqual(wide.cut, []);
    assert.ok(
      Math.abs(wide.description - narrow.description - (wide.inner - narrow.inner)) < 2,
      `the description grew from ${narrow.description} to ${wide.description} as the window from ${narrow.inner} to ${wide.inner}`,
    );
  });
});
