// The settings view: each change is saved at once and reaches the backend.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  startWithBooks,
  find,
  visible,
  click,
  typeInto,
  waitForHeading,
  invokeInPage,
  reloadPage,
  choose,
  optionCaptions,
  chosenCaption,
  WAIT,
} from './journey-helpers.js';

async function waitForBackend(driver, command, check) {
  let last;
  try {
    await driver.wait(async () => check((last = await invokeInPage(driver, command))), WAIT);
  } catch {
    throw new Error(`${command} answered ${JSON.stringify(last)}`);
  }
  return last;
}

describe('settings', () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startWithBooks('Settings Books', [['Bank', 'Asset']]));
  });

  after(async () => {
    await target?.stop();
  });

  it('shows the stored values, and offers "Locale default" for display only', async () => {
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    assert.deepEqual(await optionCaptions(driver, 'display-date-format'), [
      'Locale default',
      'Regular (D/M/Y)',
      'US (M/D/Y)',
      'ISO (Y-M-D)',
    ]);
    assert.deepEqual(await optionCaptions(driver, 'import-date-format'), [
      'Regular (D/M/Y)',
      'US (M/D/Y)',
      'ISO (Y-M-D)',
    ]);
    assert.equal(await chosenCaption(driver, 'display-date-format'), 'Locale default');
    assert.equal(await chosenCaption(driver, 'import-date-format'), 'Regular (D/M/Y)');
    const settings = await invokeInPage(driver, 'settings');
    assert.equal(await (await find(driver, 'double-entry')).isSelected(), settings.require_double_entry);
  });

  it('saves the double-entry switch with the books at once', async () => {
    const before = (await invokeInPage(driver, 'settings')).require_double_entry;
    await (await visible(driver, 'double-entry')).click();
    await waitForBackend(driver, 'settings', (s) => s.require_double_entry === !before);
    await (await visible(driver, 'double-entry')).click();
    await waitForBackend(driver, 'settings', (s) => s.require_double_entry === before);
    await (await visible(driver, 'double-entry')).click();
    await waitForBackend(driver, 'settings', (s) => s.require_double_entry === !before);
  });

  it('sends both date formats whenever either picker changes', async () => {
    await choose(driver, 'display-date-format', 'ISO (Y-M-D)');
    await waitForBackend(
      driver,
      'config',
      (c) => c.display_date_format === 'ISO' && c.import_date_format === '%d/%m/%Y',
    );
    await choose(driver, 'import-date-format', 'US (M/D/Y)');
    await waitForBackend(
      driver,
      'config',
      (c) => c.display_date_format === 'ISO' && c.import_date_format === '%m/%d/%Y',
    );
    await choose(driver, 'import-date-format', 'ISO (Y-M-D)');
    const config = await waitForBackend(driver, 'config', (c) => c.import_date_format === '%Y-%m-%d');
    // Written to the configuration file as well.
    const onDisk = JSON.parse(readFileSync(join(config.config_dir, 'settings.json'), 'utf8'));
    assert.equal(onDisk.display_date_format, 'ISO');
    assert.equal(onDisk.import_date_format, '%Y-%m-%d');
  });

  it('shows the saved choices after a restart of the page', async () => {
    const doubleEntry = (await invokeInPage(driver, 'settings')).require_double_entry;
    await reloadPage(driver);
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    assert.equal(await chosenCaption(driver, 'display-date-format'), 'ISO (Y-M-D)');
    assert.equal(await chosenCaption(driver, 'import-date-format'), 'ISO (Y-M-D)');
    assert.equal(await (await find(driver, 'double-entry')).isSelected(), doubleEntry);
  });

  it('follows the books: other books opened from the menu bring their own double-entry setting', async () => {
    const firstPath = (await invokeInPage(driver, 'config')).last_file.path;
    const first = (await invokeInPage(driver, 'settings')).require_double_entry;
    await target.menu('new');
    await waitForHeading(driver, 'New Books');
    await click(driver, 'starter-none');
    await typeInto(driver, 'books-name', 'Other Books');
    await click(driver, 'save');
    await waitForHeading(driver, 'New Account');
    const other = (await invokeInPage(driver, 'settings')).require_double_entry;
    assert.notEqual(other, first, 'the first books had their setting switched');
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    await driver.wait(async () => (await (await find(driver, 'double-entry')).isSelected()) === other, WAIT);

    await target.setNextOpenFile(firstPath);
    await target.menu('open');
    await visible(driver, 'account-list');
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    await driver.wait(async () => (await (await find(driver, 'double-entry')).isSelected()) === first, WAIT);
  });

  it('leaves a picker without a choice for a stored value it does not offer', async () => {
    await invokeInPage(driver, 'update_config', {
      configSettings: { display_date_format: 'US', import_date_format: '%d.%m.%Y' },
    });
    await reloadPage(driver);
    await target.menu('preferences');
    await waitForHeading(driver, 'Settings');
    assert.equal(await chosenCaption(driver, 'display-date-format'), 'US (M/D/Y)');
    assert.equal(await chosenCaption(driver, 'import-date-format'), null);
    await choose(driver, 'display-date-format', 'Regular (D/M/Y)');
    await waitForBackend(
      driver,
      'config',
      (c) => c.display_date_format === 'Regular' && c.import_date_format === '%d.%m.%Y',
    );
  });
});
