// A webview without the HTML dialog element gets the two notice lines and no command at all.
// Only Chromium lets a journey take the element away before the page's scripts run.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { startJourney, present, countOf, WAIT } from './journey-helpers.js';

const browserOnly = (process.env.QUORVALE_TARGET ?? 'browser') !== 'browser';

describe('unsupported webview', { skip: browserOnly && 'needs the browser target' }, () => {
  let target;
  let driver;

  before(async () => {
    target = await startJourney();
    driver = target.driver;
    await driver.sendDevToolsCommand('Page.addScriptToEvaluateOnNewDocument', {
      source: `delete window.HTMLDialogElement;
               window.__commands = [];
               const send = window.fetch;
               window.fetch = (...args) => { window.__commands.push(String(args[0])); return send(...args); };`,
    });
    await driver.navigate().refresh();
  });

  after(async () => {
    await target?.stop();
  });

  it('shows only the notice and calls no command', async () => {
    const notice = await driver.wait(
      async () => {
        const found = await driver.findElements(By.css('.notice p'));
        return found.length === 2 ? found : null;
      },
      WAIT,
      'no notice',
    );
    assert.equal(
      await notice[0].getText(),
      'Unfortunately the webview version on this computer is not supported for running Quorvale. Updating your OS to a more recent version may help.',
    );
    const agent = await driver.executeScript('return navigator.userAgent');
    assert.equal(await notice[1].getText(), `User Agent: ${agent}`);
    assert.equal(await present(driver, 'menu-bar'), false);
    assert.equal(await countOf(driver, 'main'), 0);
    assert.deepEqual(await driver.executeScript('return window.__commands'), []);
  });
});
