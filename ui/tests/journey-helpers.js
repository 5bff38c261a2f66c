// Small helpers shared by the journeys: finding elements by data-testid, typing, choosing from
// pickers, reading form messages, and calling a backend command through the page's own bridge.
import { By, Key, until } from 'selenium-webdriver';

export const WAIT = 15000;

export const byTestId = (id) => By.css(`[data-testid="${id}"]`);

export async function find(driver, id) {
  return driver.wait(until.elementLocated(byTestId(id)), WAIT, `no element ${id}`);
}

export async function visible(driver, id) {
  const element = await find(driver, id);
  await driver.wait(until.elementIsVisible(element), WAIT, `${id} not visible`);
  return element;
}

export async function present(driver, id) {
  return (await driver.findElements(byTestId(id))).length > 0;
}

export async function gone(driver, id) {
  await driver.wait(async () => !(await present(driver, id)), WAIT, `${id} still shown`);
}

export async function click(driver, id) {
  await (await visible(driver, id)).click();
}

/** Replaces an input's text the way a user does, so the page sees input events. */
export async function typeInto(driver, id, text) {
  const input = await visible(driver, id);
  await input.click();
  await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  if (text !== '') await input.sendKeys(text);
}

export async function valueOf(driver, id) {
  return (await find(driver, id)).getAttribute('value');
}

/** Chooses a picker option by its caption. */
export async function choose(driver, id, caption) {
  const select = await visible(driver, id);
  const option = await select.findElement(By.xpath(`./option[normalize-space(.)="${caption}"]`));
  await option.click();
}

export async function optionCaptions(driver, id) {
  const select = await find(driver, id);
  return driver.executeScript('return [...arguments[0].options].map((o) => o.textContent.trim())', select);
}

/** The caption of the chosen option, or null when the picker shows no choice. */
export async function chosenCaption(driver, id) {
  const select = await find(driver, id);
  return driver.executeScript(
    'const s = arguments[0]; return s.selectedIndex < 0 ? null : s.options[s.selectedIndex].textContent.trim()',
    select,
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
  const dialog = await find(driver, id);
  return (await dialog.getAttribute('open')) !== null;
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
