// Smoke test of the desktop window: the real executable started by WebKitWebDriver with
// --automation on an Xvfb display and a temporary HOME. The page starts, reaches the backend
// through the injected bridge, receives a menu event by the native route, draws something, and
// the application quits when the session ends.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { inflateSync } from 'node:zlib';
import { By, until } from 'selenium-webdriver';
import { applicationProcesses, ended, startTarget, targetName } from './harness.js';

const STARTUP_WAIT = 60000;
const WAIT = 15000;

/** Runs `script` (its last argument is `done`) in the page and returns what it passed to done. */
function inPage(driver, script, ...args) {
  return driver.executeAsyncScript(script, ...args);
}

/** Width, height and RGBA pixels of an 8-bit RGB or RGBA PNG. */
function decodePng(png) {
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.subarray(offset + 4, offset + 8).toString('latin1');
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.ok(body[9] === 2 || body[9] === 6, `colour type ${body[9]}`);
      assert.equal(body[12], 0, 'interlaced');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + predictor) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      const from = x * channels;
      line.copy(pixels, (y * width + x) * 4, from, from + 3);
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[from + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels };
}

describe('the desktop window', { skip: targetName() !== 'desktop' && 'runs with the desktop target' }, () => {
  let target;
  let driver;

  before(async () => {
    target = await startTarget('desktop');
    driver = target.driver;
  });

  after(async () => {
    await target?.stop();
  });

  it('starts the page, which has called settings, accounts and config', async () => {
    assert.equal(await driver.getCurrentUrl(), 'quorvale://app/index.html');
    // The page shows its frame (the placeholder page: data-ready) only once `settings`,
    // `accounts` and `config` have answered, one after another.
    await driver.wait(
      until.elementLocated(By.css('main, body[data-ready="true"]')),
      STARTUP_WAIT,
      'the page never became ready',
    );
    assert.equal(await driver.getTitle(), 'Quorvale');
  });

  it('answers a command through the page bridge, and rejects a failing one with its error text', async () => {
    const about = await inPage(
      driver,
      `const done = arguments[arguments.length - 1];
      window.__QUORVALE__.invoke('about', {}).then((answer) => done({ answer }), (error) => done({ error }));`,
    );
    assert.deepEqual(Object.keys(about), ['answer']);
    assert.equal(about.answer.version, '0.1.0-alpha');
    assert.equal(typeof about.answer.contact, 'string');

    const failed = await inPage(
      driver,
      `const done = arguments[arguments.length - 1];
      window.__QUORVALE__.invoke('no_such_command', {}).then((answer) => done({ answer }), (error) => done({ error }));`,
    );
    assert.deepEqual(Object.keys(failed), ['error']);
    assert.equal(typeof failed.error, 'string');
    assert.ok(failed.error.length > 0);
  });

  it('delivers a menu choice to the listeners of its event only', async () => {
    const seen = await inPage(
      driver,
      `const done = arguments[arguments.length - 1];
      const bridge = window.__QUORVALE__;
      const seen = [];
      const stops = ['about', 'file-new', 'file-open', 'preferences'].map((name) =>
        bridge.listen(name, (message) => seen.push(message)));
      (async () => {
        await bridge.automation.menu('quit');         // a standard item: no event
        await bridge.automation.menu('preferences');
        while (seen.length === 0) await new Promise((r) => setTimeout(r, 20));
        stops.forEach((stop) => stop());
        done(seen);
      })();`,
    );
    assert.deepEqual(seen, [{ event: 'preferences', payload: {} }]);
  });

  it('draws the page in a window 1025 pixels wide', async () => {
    const shot = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
    assert.equal(shot.width, 1025);
    assert.ok(shot.height > 1100 && shot.height <= 1200, `height ${shot.height}`);
    const counts = new Map();
    for (let i = 0; i < shot.pixels.length; i += 4) {
      const colour = shot.pixels.readUInt32BE(i);
      counts.set(colour, (counts.get(colour) ?? 0) + 1);
    }
    const pixels = shot.width * shot.height;
    const dominant = Math.max(...counts.values());
    assert.ok(counts.size >= 16, `only ${counts.size} colours`);
    assert.ok(pixels - dominant >= pixels / 100, 'the window is one flat colour');
  });

  it('quits when the session ends', async () => {
    const running = applicationProcesses(target.home);
    assert.equal(running.length, 1, `processes of the application: ${running}`);
    await driver.quit();
    await driver.wait(() => ended(running[0]), STARTUP_WAIT, 'the application did not quit');
  });
});
