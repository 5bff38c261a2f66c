// The balance chart above the register: the account's points recorded and projected with the
// low point ahead, collapsing that is remembered across a reload, and a click on a point
// handing its date to the register.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By, until } from 'selenium-webdriver';
import { click, find, present, reloadPage, visible, WAIT, byTestId } from './journey-helpers.js';
import { startLedger, dayText, moneyBooks } from './ledger-fixtures.js';

describe('the balance chart above the register', () => {
  let target;
  let driver;
  const next = new Date().getFullYear() + 1;
  const today = dayText(0);

  before(async () => {
    ({ target, driver } = await startLedger(moneyBooks('Chart')));
  });

  after(() => target?.stop());

  const attribute = (id, name) =>
    driver.executeScript(`return document.querySelector('[data-testid="${id}"]')?.getAttribute('${name}') ?? null`);

  async function waitForAttribute(id, name, expected) {
    let last;
    try {
      await driver.wait(async () => (last = await attribute(id, name)) === expected, WAIT);
    } catch {
      assert.equal(last, expected);
    }
  }

  it('draws the recorded and projected points with today and the low point ahead', async () => {
    await click(driver, 'nav-transactions');
    await visible(driver, 'register');
    await waitForAttribute(
      'balance-chart',
      'data-points',
      ['2020-01-10 70.00', `${today} 70.00`, `${next}-03-01 -80.00 projected`, `${next}-04-01 -60.00 projected`].join(
        ';',
      ),
    );
    assert.equal(await attribute('balance-chart', 'data-today'), today);
    assert.equal(await attribute('balance-chart', 'data-lowest'), `${next}-03-01 -80.00`);
    assert.equal(
      (await (await find(driver, 'chart-lowest')).getText()).trim(),
      `Lowest ahead: -80.00 on ${next}-03-01`,
    );
    // uPlot drew into a canvas inside the chart.
    assert.equal(
      await driver.executeScript('return !!document.querySelector(\'[data-testid="balance-chart"] canvas\')'),
      true,
    );
  });

  it('hands the date of a clicked point to the register and reads out the hovered point', async () => {
    const over = await driver.findElement(By.css('[data-testid="balance-chart"] .u-over'));
    const { width } = await over.getRect();
    // The last point sits at the right edge of the plot: the cursor snaps to it.
    await driver
      .actions()
      .move({ origin: over, x: Math.floor(width / 2) - 2, y: 0 })
      .click()
      .perform();
    await waitForAttribute('balance-chart-section', 'data-picked', `${next}-04-01`);
    assert.equal((await (await find(driver, 'chart-hover')).getText()).trim(), `${next}-04-01: -60.00`);
  });

  it('stays collapsed once the user collapsed it', async () => {
    await click(driver, 'chart-toggle');
    await driver.wait(async () => !(await present(driver, 'balance-chart')), WAIT);
    assert.equal(await attribute('chart-toggle', 'aria-expanded'), 'false');

    await reloadPage(driver);
    await click(driver, 'nav-transactions');
    await visible(driver, 'register');
    await visible(driver, 'chart-toggle');
    assert.equal(await present(driver, 'balance-chart'), false);
    assert.equal(await attribute('chart-toggle', 'aria-expanded'), 'false');

    await click(driver, 'chart-toggle');
    await waitForAttribute('balance-chart', 'data-lowest', `${next}-03-01 -80.00`);
    await driver.wait(until.elementLocated(byTestId('balance-chart')), WAIT);
  });
});
