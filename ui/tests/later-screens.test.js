// The screens after the first are scripts of their own. One that cannot be loaded says so in
// the screen's place, and the others still open. Only Chromium lets a journey refuse a script.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { click, find, reloadPage, startWithBooks, waitForHeading } from './journey-helpers.js';

const browserOnly = (process.env.QUORVALE_TARGET ?? 'browser') !== 'browser';

describe('screens loaded later', { skip: browserOnly && 'needs the browser target' }, () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startWithBooks('Later', [['Checking', 'Asset', '100']]));
    await driver.sendDevToolsCommand('Network.enable', {});
    await driver.sendDevToolsCommand('Network.setBlockedURLs', { urls: ['*/build/Forecast.js'] });
    await reloadPage(driver);
  });

  after(async () => {
    await target?.stop();
  });

  it('says a screen could not be loaded, and the other screens open', async () => {
    await click(driver, 'nav-forecast');
    const error = await find(driver, 'screen-error');
    assert.match(await error.getText(), /^This screen could not be loaded: /);
    await click(driver, 'nav-reports');
    await waitForHeading(driver, 'Reports');
    await click(driver, 'nav-accounts');
    await waitForHeading(driver, 'Accounts');
  });
});
