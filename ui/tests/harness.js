// Starts the real application for a journey, on a fresh temporary HOME, in one of two targets:
//   'desktop'  the executable's own window (`quorvale --automation`) driven through Debian's
//              WebKitWebDriver, on an Xvfb display of its own (or QUORVALE_E2E_DISPLAY);
//   'browser'  browser mode (`quorvale serve --port 0`) in headless Chromium through Debian's
//              chromedriver.
// Both hand back the same shape, so a journey is written once:
//   { kind, driver, home, url, menu(id), setNextOpenFile(path), answerOpenFile(), stop() }
// The executable comes from QUORVALE_BUILD (a build folder, default ../../build) or QUORVALE_EXE.
import { spawn } from 'node:child_process';
import {
  mkdtempSync,
  mkdirSync,
  rmSync,
  existsSync,
  writeFileSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  realpathSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, Capabilities, WebDriver, until } from 'selenium-webdriver';
import chrome from 'selenium-webdriver/chrome.js';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const here = dirname(fileURLToPath(import.meta.url));
const STARTUP_WAIT = 60000;
const UI_WAIT = 15000;

export const TARGETS = Object.freeze(['desktop', 'browser']);

export const DRIVERS = Object.freeze({
  webkit: '/usr/bin/WebKitWebDriver',
  chromedriver: '/usr/bin/chromedriver',
  chromium: '/usr/bin/chromium',
  xvfb: '/usr/bin/Xvfb',
  capture: '/usr/bin/import',
});

/** The target chosen for this run: QUORVALE_TARGET, 'browser' when unset. */
export function targetName() {
  return process.env.QUORVALE_TARGET ?? 'browser';
}

/** The executable under test. */
export function executable() {
  if (process.env.QUORVALE_EXE) return resolve(process.env.QUORVALE_EXE);
  const build = resolve(process.env.QUORVALE_BUILD ?? join(here, '..', '..', 'build'));
  return join(build, 'app', 'quorvale');
}

const byTestId = (id) => By.css(`[data-testid="${id}"]`);

/** The processes running the executable under test with this HOME. */
export function applicationProcesses(home) {
  const exe = realpathSync(executable());
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== exe) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
      if (environment.includes(`HOME=${home}`)) found.push(Number(entry));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** Whether the process has ended (gone, or a zombie its parent has not reaped yet). */
export function ended(pid) {
  if (!existsSync(`/proc/${pid}`)) return true;
  try {
    return /^State:\s+Z/m.test(readFileSync(`/proc/${pid}/status`, 'latin1'));
  } catch {
    return true;
  }
}

// Children still running when the test process ends are ended with it.
const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});

function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

async function stopProcess(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once('exit', done));
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
  await exited;
  clearTimeout(timer);
}

/** A temporary HOME with its own XDG folders, and the environment that points at it. */
function temporaryHome() {
  const home = mkdtempSync(join(tmpdir(), 'quorvale-e2e-'));
  const xdg = {
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local', 'state'),
    XDG_RUNTIME_DIR: join(home, '.runtime'),
  };
  for (const dir of Object.values(xdg)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env = { ...process.env, HOME: home, ...xdg, NO_AT_BRIDGE: '1', DO_NOT_TRACK: '1' };
  delete env.DBUS_SESSION_BUS_ADDRESS; // never the developer's own session
  return { home, env };
}

/** A temporary HOME that `prepare(home, env)` has filled, if given; removed again when that fails. */
async function preparedHome(prepare) {
  const made = temporaryHome();
  try {
    await prepare?.(made.home, made.env);
  } catch (error) {
    rmSync(made.home, { recursive: true, force: true });
    throw error;
  }
  return made;
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/**
 * Reads a child's output line by line until `pattern` matches; answers [the matched line, all it
 * said so far], or fails with what it said.
 */
function waitForLine(child, pattern, what) {
  return new Promise((done, fail) => {
    let said = '';
    let pending = '';
    const timer = setTimeout(
      () => finish(new Error(`${what}: no ${pattern} within ${STARTUP_WAIT} ms\n${said}`)),
      STARTUP_WAIT,
    );
    const onData = (chunk) => {
      said += chunk;
      pending += chunk;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const match = line.match(pattern);
        if (match) return finish(null, [match[0], said]);
      }
    };
    const onExit = (code, signal) =>
      finish(new Error(`${what} ended (${signal ?? code}) before it was ready\n${said}`));
    function finish(error, match) {
      clearTimeout(timer);
      child.stdout.off('data', onData);
      child.stderr.off('data', onData);
      child.off('exit', onExit);
      if (error) fail(error);
      else done(match);
    }
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('exit', onExit);
  });
}

/** The last OUTPUT_KEPT characters a program wrote, for the failure report of a journey. */
const OUTPUT_KEPT = 1 << 20;

class OutputLog {
  text = '';

  add(label, chunk) {
    this.text += String(chunk)
      .split('\n')
      .map((line, i, all) => (i === all.length - 1 && line === '' ? '' : `[${label}] ${line}`))
      .join('\n');
    if (this.text.length > OUTPUT_KEPT) this.text = this.text.slice(-OUTPUT_KEPT);
  }
}

/**
 * Keeps a child's output drained (so it never blocks on a full pipe), kept in `log` for a
 * failure report, and echoed when asked.
 */
function drain(child, label, log) {
  const echo = process.env.QUORVALE_E2E_VERBOSE === '1';
  for (const stream of [child.stdout, child.stderr]) {
    stream?.on('data', (chunk) => {
      log?.add(label, chunk);
      if (echo) process.stderr.write(`[${label}] ${chunk}`);
    });
  }
}

/** An Xvfb display of our own, big enough for the 1025x1200 window; Xvfb picks a free number. */
async function startXvfb(env, screen = '1400x1300') {
  const xvfb = track(
    spawn(DRIVERS.xvfb, ['-displayfd', '3', '-screen', '0', `${screen}x24`, '-nolisten', 'tcp'], {
      env,
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }),
  );
  const number = await new Promise((done, fail) => {
    let text = '';
    let errors = '';
    xvfb.stderr.setEncoding('utf8');
    xvfb.stderr.on('data', (chunk) => {
      errors += chunk;
    });
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended (${code}) before it was ready\n${errors}`)));
  });
  return { xvfb, display: `:${number}` };
}

/** A PNG of the whole X display (ImageMagick's import), for a failure report. */
function captureDisplay(display, env) {
  return new Promise((done, fail) => {
    const child = spawn(DRIVERS.capture, ['-display', display, '-window', 'root', 'png:-'], {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const chunks = [];
    let errors = '';
    child.stdout.on('data', (chunk) => chunks.push(chunk));
    child.stderr.on('data', (chunk) => {
      errors += chunk;
    });
    child.once('error', fail);
    child.once('exit', (code) =>
      code === 0 ? done(Buffer.concat(chunks)) : fail(new Error(`import ended ${code}: ${errors}`)),
    );
  });
}

/**
 * A wait's condition that read an element the page has since redrawn has not seen what it waits
 * for yet: in every wait of a journey a stale handle counts as "not yet", and the condition runs
 * again on the next poll instead of failing the journey. (WebKitWebDriver even fails a lookup
 * itself when a node leaves between its query and the handle it makes.)
 */
function waitThroughRedraws(driver) {
  const wait = driver.wait.bind(driver);
  driver.wait = (condition, ...rest) =>
    typeof condition !== 'function'
      ? wait(condition, ...rest)
      : wait(
          async (...args) => {
            try {
              return await condition(...args);
            } catch (error) {
              if (error?.name === 'StaleElementReferenceError') return false;
              throw error;
            }
          },
          ...rest,
        );
}

/** Starts WebKitWebDriver on a free port; another port is tried if that one was taken meanwhile. */
async function startWebKitDriver(env, log) {
  for (let attempt = 1; ; attempt += 1) {
    const port = await freePort();
    const driver = track(
      spawn(DRIVERS.webkit, [`--port=${port}`, '--host=local'], {
        env,
        stdio: ['ignore', 'pipe', 'pipe'],
      }),
    );
    drain(driver, 'WebKitWebDriver+quorvale', log);
    const url = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + STARTUP_WAIT;
    while (driver.exitCode === null && Date.now() < deadline) {
      try {
        if ((await fetch(`${url}/status`)).ok) return { driver, url };
      } catch {
        // not listening yet
      }
      await new Promise((done) => setTimeout(done, 100));
    }
    await stopProcess(driver);
    if (attempt === 3) throw new Error(`WebKitWebDriver did not start (last tried ${url})`);
  }
}

/** Runs a promise-returning script in the page and returns what it resolved with. */
async function inPage(driver, script, ...args) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => { ${script} })
       .then((value) => done({ ok: value ?? null }), (error) => done({ error: String(error) }));`,
    ...args,
  );
  if (result && 'error' in result) throw new Error(result.error);
  return result?.ok ?? null;
}

async function startDesktop({ screen, prepareHome } = {}) {
  const { home, env } = await preparedHome(prepareHome);
  const log = new OutputLog();
  const exe = executable();
  if (!existsSync(exe)) throw new Error(`no executable at ${exe}`);

  let xvfb = null;
  let display = process.env.QUORVALE_E2E_DISPLAY;
  // A screen size of its own needs a display of its own.
  if (!display || screen) ({ xvfb, display } = await startXvfb(env, screen));
  // Software rendering: Xvfb has no GPU, and the DMA-BUF renderer needs one.
  const appEnv = {
    ...env,
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  };
  delete appEnv.WAYLAND_DISPLAY;

  // WebKitWebDriver starts the executable itself, handing it this environment.
  let webdriver;
  let driver;
  try {
    let url;
    ({ driver: webdriver, url } = await startWebKitDriver(appEnv, log));
    const capabilities = new Capabilities();
    capabilities.set('webkitgtk:browserOptions', { binary: exe, args: ['--automation'] });
    driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    waitThroughRedraws(driver);
    await driver.manage().setTimeouts({ script: 60000 });
  } catch (error) {
    await stopProcess(webdriver);
    await stopProcess(xvfb);
    rmSync(home, { recursive: true, force: true });
    throw withOutput(error, log);
  }

  const automation = (member, value) =>
    inPage(
      driver,
      `const [member, value] = arguments;
     const bridge = window.__QUORVALE__;
     if (!bridge?.automation) throw new Error('the page has no automation bridge (started without --automation?)');
     return bridge.automation[member](value);`,
      member,
      value,
    );

  return register({
    kind: 'desktop',
    driver,
    home,
    display,
    log,
    // The bridge keeps the page's console under automation; WebKitWebDriver has no log of it.
    consoleMessages: async () => (await automation('consoleMessages')).join('\n'),
    // The whole display, dialogs included: WebKitWebDriver answers only its first screenshot.
    screenshot: () => captureDisplay(display, env),
    /** Runs the native menu's handler for the item, as choosing it in the menu bar does. */
    menu: (id) => automation('menu', id),
    /** The next file dialog answers `path` (null: cancelled) without being shown. */
    setNextOpenFile: (path) => automation('setNextOpenFile', path),
    /** Presses a key combination ("<Control>o") on the window itself, where the menu's shortcuts are. */
    shortcut: (accelerator) => automation('shortcut', accelerator),
    /** The message dialog the window shows: { text, secondary, buttons: [{ label, x, y }] }, or null. */
    shownDialog: () => automation('shownDialog'),
    /** Nothing to do on the desktop: the dialog answered from setNextOpenFile. */
    answerOpenFile: async () => {},
    async stop() {
      active.delete(this);
      // Ending the session closes the application's window; the application then quits.
      await driver.quit().catch(() => {});
      await stopProcess(webdriver);
      await stopProcess(xvfb);
      rmSync(home, { recursive: true, force: true });
    },
  });
}

// Browser mode serves the page under a content-security policy: every journey in it also
// checks that nothing the page does was blocked by it (kept in the tab, so reloads keep it).
const RECORD_CSP_VIOLATIONS = `
  document.addEventListener('securitypolicyviolation', (e) => {
    const seen = JSON.parse(sessionStorage.getItem('journey.csp') ?? '[]');
    seen.push(e.violatedDirective + ' ' + (e.blockedURI || 'inline') + ' ' + (e.sample || ''));
    sessionStorage.setItem('journey.csp', JSON.stringify(seen));
  });`;
const READ_CSP_VIOLATIONS = "return JSON.parse(sessionStorage.getItem('journey.csp') ?? '[]')";

async function startBrowser({ prepareHome } = {}) {
  const { home, env } = await preparedHome(prepareHome);
  const exe = executable();
  if (!existsSync(exe)) throw new Error(`no executable at ${exe}`);

  const server = track(spawn(exe, ['serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'pipe'] }));
  const log = new OutputLog();
  let driver;
  let url;
  try {
    let said;
    [url, said] = await waitForLine(server, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9A-Za-z_-]+$/, 'quorvale serve');
    log.add('quorvale serve', said);
    drain(server, 'quorvale serve', log);

    const options = new chrome.Options();
    options.setChromeBinaryPath(DRIVERS.chromium);
    options.addArguments(
      '--headless=new',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      '--disable-dev-shm-usage',
      `--user-data-dir=${join(home, 'chromium')}`,
      '--window-size=1400,1300',
    );
    // The page's console, read back for the failure report of a journey.
    options.setLoggingPrefs({ browser: 'ALL' });
    const service = new chrome.ServiceBuilder(DRIVERS.chromedriver).setEnvironment(env).build();
    driver = await chrome.Driver.createSession(options, service);
    waitThroughRedraws(driver);
    await driver.manage().setTimeouts({ script: 60000 });
    // QUORVALE_E2E_THROTTLE=N runs the page N times slower, to shake out steps that race it.
    const throttle = Number(process.env.QUORVALE_E2E_THROTTLE ?? 1);
    if (throttle > 1) await driver.sendDevToolsCommand('Emulation.setCPUThrottlingRate', { rate: throttle });
    await driver.sendDevToolsCommand('Page.addScriptToEvaluateOnNewDocument', { source: RECORD_CSP_VIOLATIONS });
    await driver.get(url);
  } catch (error) {
    await driver?.quit().catch(() => {});
    await stopProcess(server);
    rmSync(home, { recursive: true, force: true });
    throw withOutput(error, log);
  }

  // Browser mode has no native file dialog: the page asks for a path in its own dialog, which
  // the harness fills in with the answer armed by setNextOpenFile.
  let armed;
  async function answerOpenFile() {
    if (armed === undefined) return;
    const path = armed;
    armed = undefined;
    const dialog = await driver.wait(until.elementLocated(byTestId('path-dialog')), UI_WAIT, 'no path dialog');
    await driver.wait(async () => (await dialog.getAttribute('open')) !== null, UI_WAIT, 'path dialog not opened');
    if (path === null) {
      await (await driver.findElement(byTestId('path-cancel'))).click();
    } else {
      // Set the way a user's typing does, so the page sees an input event.
      const input = await driver.findElement(byTestId('path-input'));
      await driver.executeScript(
        `const [input, value] = arguments;
         input.value = value;
         input.dispatchEvent(new Event('input', { bubbles: true }));`,
        input,
        path,
      );
      await (await driver.findElement(byTestId('path-ok'))).click();
    }
    await driver.wait(async () => (await dialog.getAttribute('open')) === null, UI_WAIT, 'path dialog stayed open');
  }

  return register({
    kind: 'browser',
    driver,
    home,
    url,
    log,
    screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
    async consoleMessages() {
      const entries = await driver.manage().logs().get('browser');
      return entries.map((e) => `${new Date(e.timestamp).toISOString()} ${e.level.name} ${e.message}`).join('\n');
    },
    /** Clicks the item in the page's menu bar; "open" then answers the path dialog if armed. */
    async menu(id) {
      const item = await driver.wait(until.elementLocated(byTestId(`menu-${id}`)), UI_WAIT, `no menu item ${id}`);
      await driver.wait(until.elementIsVisible(item), UI_WAIT);
      await item.click();
      if (id === 'open') await answerOpenFile();
    },
    /** Arms the answer (a path, or null for Cancel) for the next path dialog. */
    async setNextOpenFile(path) {
      armed = path;
    },
    /** Answers the path dialog that an action other than the menu's Open raised. */
    answerOpenFile,
    async stop() {
      active.delete(this);
      const violations = await driver.executeScript(READ_CSP_VIOLATIONS).catch(() => []);
      await driver.quit().catch(() => {});
      await stopProcess(server);
      rmSync(home, { recursive: true, force: true });
      if (violations?.length) throw new Error(`the page broke its content-security policy: ${violations.join('; ')}`);
    },
  });
}

// The targets running now: a failing journey reports on each of them.
const active = new Set();

function register(target) {
  active.add(target);
  return target;
}

/** A start-up failure carries the programs' output, which says why. */
function withOutput(error, log) {
  if (log.text && error instanceof Error) error.message += `\n-- program output --\n${log.text.slice(-20000)}`;
  return error;
}

/**
 * The folder of this run's failure reports: QUORVALE_E2E_REPORTS (scripts/test-e2e names one per
 * run), or one made under the temporary folder.
 */
function reportsFolder() {
  if (!process.env.QUORVALE_E2E_REPORTS) {
    process.env.QUORVALE_E2E_REPORTS = mkdtempSync(join(tmpdir(), 'quorvale-e2e-reports-'));
  }
  return process.env.QUORVALE_E2E_REPORTS;
}

const fileSafe = (text) =>
  text
    .replace(/[^0-9A-Za-z._-]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 80);

/**
 * Saves what shows why a journey step failed, for every running target: a screenshot, the page's
 * console messages, the programs' own output and the error. Answers the folders written.
 */
export async function saveFailureReport(testName, error) {
  const written = [];
  for (const target of active) {
    const folder = join(
      reportsFolder(),
      fileSafe(`${target.kind}-${process.env.TZ ?? 'local'}-${testName}`) + `-${Date.now()}`,
    );
    mkdirSync(folder, { recursive: true });
    const note = async (file, make) => {
      try {
        const content = await make();
        if (content !== null && content !== undefined) writeFileSync(join(folder, file), content);
      } catch (failure) {
        writeFileSync(join(folder, `${file}.failed.txt`), String(failure?.stack ?? failure));
      }
    };
    await note('error.txt', () => `${testName}\n\n${error?.stack ?? error}\n`);
    await note('screenshot.png', () => target.screenshot());
    await note('page.html', () => target.driver.executeScript('return document.documentElement.outerHTML'));
    await note('console.txt', () => target.consoleMessages());
    await note('output.txt', () => target.log.text);
    written.push(folder);
  }
  return written;
}

/**
 * Starts the application in the named target ('desktop' or 'browser') on a fresh HOME; `screen`
 * ("1366x768") gives the desktop target a display of that size; `prepareHome(home, env)` runs
 * before the application starts, to leave files in the HOME or change the environment it gets.
 */
export async function startTarget(name = targetName(), options = {}) {
  if (name === 'desktop') return startDesktop(options);
  if (name === 'browser') return startBrowser(options);
  throw new Error(`unknown target ${name}; expected one of ${TARGETS.join(', ')}`);
}
