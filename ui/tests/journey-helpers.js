// Small helpers shared by the journeys: finding elements by data-testid, typing, choosing from
// pickers, reading form messages, and calling a backend command through the page's own bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';
import { By, Key, until } from 'selenium-webdriver';

export const WAIT = 15000;

export const testIdCss = (id) => `[data-testid="${id}"]`;
export const byTestId = (id) => By.css(testIdCss(id));

export async function find(driver, id) {
  return driver.wait(until.elementLocated(byTestId(id)), WAIT, `no element ${id}`);
}

// A screen redrawn while a step looks at it replaces its elements, and a handle found a moment
// before goes stale. Steps that act on an element therefore find it afresh on every try of a
// wait, and the harness's waits take a stale handle as "not yet" and try again.

/** Runs act(element found by locator) on each poll until it answers something truthy. */
async function withFresh(driver, locator, act, message) {
  return driver.wait(
    async () => {
      try {
        return await act(await driver.findElement(locator));
      } catch (error) {
        if (error?.name === 'NoSuchElementError') return false;
        throw error;
      }
    },
    WAIT,
    message,
  );
}

/** Runs act(element) once the element a locator finds is shown, finding it again after a redraw. */
async function actOnShown(driver, locator, act, message) {
  await withFresh(
    driver,
    locator,
    async (element) => {
      if (!(await element.isDisplayed())) return false;
      await act(element);
      return true;
    },
    message,
  );
}

/** Reads something of the element a locator finds, finding it again after a redraw. */
export async function readLocated(driver, locator, read, message) {
  return (await withFresh(driver, locator, async (element) => ({ value: await read(element) }), message)).value;
}

export async function visible(driver, id) {
  return withFresh(
    driver,
    byTestId(id),
    async (element) => (await element.isDisplayed()) && element,
    `${id} not visible`,
  );
}

/** Clicks the element a locator finds once it is shown, even if the screen redraws it meanwhile. */
export async function clickLocated(driver, locator, message) {
  await actOnShown(driver, locator, (element) => element.click(), message);
}

/** How many elements match a CSS selector, counted in one script call (no handles to go stale). */
export async function countOf(driver, css) {
  return driver.executeScript('return document.querySelectorAll(arguments[0]).length', css);
}

export async function present(driver, id) {
  return (await countOf(driver, testIdCss(id))) > 0;
}

export async function gone(driver, id) {
  await driver.wait(async () => !(await present(driver, id)), WAIT, `${id} still shown`);
}

export async function click(driver, id) {
  await clickLocated(driver, byTestId(id), `${id} not clickable`);
}

/** Replaces an input's text the way a user does, so the page sees input events. */
export async function typeInto(driver, id, text) {
  await actOnShown(
    driver,
    byTestId(id),
    async (input) => {
      await input.click();
      await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
      if (text !== '') await input.sendKeys(text);
    },
    `${id} not visible`,
  );
}

export async function valueOf(driver, id) {
  return readLocated(driver, byTestId(id), (input) => input.getAttribute('value'), `no element ${id}`);
}

/** Chooses a picker option by its caption. */
export async function choose(driver, id, caption) {
  await actOnShown(
    driver,
    byTestId(id),
    async (select) => (await select.findElement(By.xpath(`./option[normalize-space(.)="${caption}"]`))).click(),
    `${id} has no option ${caption}`,
  );
}

export async function optionCaptions(driver, id) {
  return readLocated(
    driver,
    byTestId(id),
    (select) => driver.executeScript('return [...arguments[0].options].map((o) => o.textContent.trim())', select),
    `no element ${id}`,
  );
}

/** The caption of the chosen option, or null when the picker shows no choice. */
export async function chosenCaption(driver, id) {
  return readLocated(
    driver,
    byTestId(id),
    (select) =>
      driver.executeScript(
        'const s = arguments[0]; return s.selectedIndex < 0 ? null : s.options[s.selectedIndex].textContent.trim()',
        select,
      ),
    `no element ${id}`,
  );
}

export async function messages(driver) {
  return driver.executeScript(
    'return [...(document.querySelector(\'[data-testid="messages"]\')?.querySelectorAll("p") ?? [])].map((p) => p.textContent.trim())',
  );
}

/** Waits until the form's message area shows exactly these messages. */
export async function waitForMessages(driver, expected) {
  let last;
  try {
    await driver.wait(async () => {
      last = await messages(driver);
      return JSON.stringify(last) === JSON.stringify(expected);
    }, WAIT);
  } catch {
    throw new Error(`messages ${JSON.stringify(last)}, expected ${JSON.stringify(expected)}`);
  }
}

/**
 * Waits until read() answers a value deeply equal to `expected`, then fails with the difference
 * if it never does. Compared by value: a driver hands back an object's keys in an order of its
 * own, so comparing texts of objects can wait in vain.
 */
export async function waitForValue(driver, read, expected) {
  let last;
  try {
    await driver.wait(async () => isDeepStrictEqual((last = await read()), expected), WAIT);
  } catch (error) {
    assert.deepEqual(last, expected);
    throw error;
  }
}

export async function hasClass(element, name) {
  return ((await element.getAttribute('class')) ?? '').split(/\s+/).includes(name);
}

// Read in one script call: screens are redrawn while we look, so element handles go stale.
export async function headingText(driver) {
  return driver.executeScript('return document.querySelector("main .heading")?.textContent.trim() ?? null');
}

export async function waitForHeading(driver, text) {
  let last;
  try {
    await driver.wait(async () => (last = await headingText(driver)) === text, WAIT);
  } catch {
    throw new Error(`heading ${JSON.stringify(last)}, expected ${JSON.stringify(text)}`);
  }
}

/** Texts of the account list in order: group headings and card names. */
export async function accountListRows(driver) {
  return driver.executeScript(
    `const list = document.querySelector('[data-testid="account-list"]');
     return list ? [...list.children].map((e) => e.dataset.testid === "account-group"
       ? "# " + e.querySelector(".group-name").textContent.trim()
       : e.querySelector(".account-name").textContent.trim()) : [];`,
  );
}

export async function dialogOpen(driver, id) {
  return (
    (await readLocated(driver, byTestId(id), (dialog) => dialog.getAttribute('open'), `no element ${id}`)) !== null
  );
}

/** Calls a backend command through the bridge the page itself uses; resolves with the answer. */
export async function invokeInPage(driver, command, args = {}) {
  const result = await driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     const bridge = window.__QUORVALE__;
     const call = bridge
       ? bridge.invoke(command, args)
       : fetch('/invoke/' + encodeURIComponent(command), {
           method: 'POST',
           headers: { 'Content-Type': 'application/json', 'X-Quorvale-Token': sessionStorage.getItem('quorvale.token') ?? '' },
           body: JSON.stringify(args),
         }).then(async (r) => {
           const text = await r.text();
           if (r.status !== 200) throw (text ? JSON.parse(text) : 'HTTP ' + r.status);
           return text === '' ? null : JSON.parse(text);
         });
     call.then((value) => done({ ok: value ?? null }), (error) => done({ error: String(error) }));`,
    command,
    args,
  );
  if (result && 'error' in result) throw new Error(`${command}: ${result.error}`);
  return result.ok;
}

/** Reloads the page (a new run of the interface) and waits until it has finished starting. */
export async function reloadPage(driver) {
  await driver.navigate().refresh();
  await waitReady(driver);
}

export async function waitReady(driver) {
  await driver.wait(until.elementLocated(By.css('main')), WAIT, 'page did not start');
}

/** Starts the target chosen for this run (desktop window or browser mode) on a fresh HOME. */
export async function startJourney() {
  const { startTarget } = await import('./harness.js');
  const target = await startTarget(process.env.QUORVALE_TARGET ?? 'browser');
  await waitReady(target.driver);
  return target;
}

/**
 * Starts a journey's application and lets seed(driver) fill it; answers { target, driver, ids }
 * with ids whatever seed answered. A seed that fails stops the application it started.
 */
export async function startSeeded(seed = async () => undefined) {
  const target = await startJourney();
  try {
    return { target, driver: target.driver, ids: await seed(target.driver) };
  } catch (error) {
    await target.stop();
    throw error;
  }
}

/** Starts a journey on new books holding these accounts ([name, type, starting balance]). */
export function startWithBooks(name, accounts = []) {
  return startSeeded((driver) => seedBooks(driver, name, accounts));
}

/** Creates books and accounts through the backend, then restarts the page on them. */
export async function seedBooks(driver, name, accounts = []) {
  await invokeInPage(driver, 'new_file', { name });
  for (const [accountName, accountType, startingBalance = '0'] of accounts) {
    await invokeInPage(driver, 'add_account', {
      account: { name: accountName, account_type: accountType, starting_balance: startingBalance },
    });
  }
  await reloadPage(driver);
}

const AXE_SOURCE = readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

/**
 * Runs axe-core on the screen shown (dialogs included) and fails on its critical and serious
 * findings. Colour contrast counts only with `contrast` (the Higher contrast setting on): the
 * page's usual palette is fixed as it is.
 */
export async function checkAccessibility(driver, { contrast = false } = {}) {
  if (!(await driver.executeScript('return Boolean(window.axe)'))) await driver.executeScript(AXE_SOURCE);
  const findings = await driver.executeAsyncScript(
    `const [contrast, done] = arguments;
     window.axe
       .run(document, { resultTypes: ['violations'] })
       .then((result) => done(result.violations
         .filter((v) => v.impact === 'critical' || v.impact === 'serious')
         .filter((v) => contrast || v.id !== 'color-contrast')
         .map((v) => v.id + ' (' + v.impact + '): ' + v.help + ' at ' +
           v.nodes.slice(0, 40).map((n) => n.target.join(' ') + (n.failureSummary ? ' [' + n.failureSummary.replace(/\\s+/g, ' ') + ']' : '')).join('; '))))
       .catch((error) => done(['axe failed: ' + error]));`,
    contrast,
  );
  if (findings.length > 0) throw new Error(`accessibility findings:\n${findings.join('\n')}`);
}

/**
 * Scrolls the element into view and answers whether it can then be seen and clicked: inside
 * the window and not covered or clipped away by what holds it.
 */
export async function reachable(driver, id) {
  const element = await find(driver, id);
  return driver.executeScript(
    `const element = arguments[0];
     element.scrollIntoView({ block: 'center', inline: 'center' });
     const box = element.getBoundingClientRect();
     if (box.width === 0 || box.height === 0) return false;
     if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) return false;
     const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
     return hit !== null && (hit === element || element.contains(hit));`,
    element,
  );
}

/** Sets the window to width x height and waits until the page has the new width. */
export async function windowSize(driver, width, height) {
  await driver.manage().window().setRect({ width, height });
  await driver.wait(
    async () => (await driver.executeScript('return window.outerWidth')) <= width,
    WAIT,
    `the window did not become ${width}x${height}`,
  );
}

/** The window at 800x600, the smallest size the page is made for, with the page loaded again in it. */
export async function smallestWindow(driver) {
  await windowSize(driver, 800, 600);
  await reloadPage(driver);
  const inner = await driver.executeScript('return [innerWidth, innerHeight]');
  assert.ok(inner[0] <= 800 && inner[1] <= 600, `the page has ${inner}`);
}

/** The data-testid of the element with the keyboard focus, or of the control holding it (a date field's input). */
export async function focusedId(driver) {
  return driver.executeScript(
    `const element = document.activeElement;
     if (!element || element === document.body) return null;
     return element.closest('[data-testid]')?.dataset.testid ?? element.tagName.toLowerCase();`,
  );
}

/** Presses keys on whatever has the focus, as a person at the keyboard does. */
export async function press(driver, ...keys) {
  await driver
    .actions()
    .sendKeys(...keys)
    .perform();
}
