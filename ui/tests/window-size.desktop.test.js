// The desktop window opens at 1025x1200 where the screen has room for it, and no larger than
// the screen's work area where it has not (a 1366x768 laptop).
import { describe, it } from './journey-test.js';
import assert from 'node:assert/strict';
import { waitReady } from './journey-helpers.js';
import { startTarget } from './harness.js';

const desktop = (process.env.QUORVALE_TARGET ?? 'browser') === 'desktop';

async function openedSize(screen) {
  const target = await startTarget('desktop', { screen });
  try {
    await waitReady(target.driver);
    const { width, height } = await target.driver.manage().window().getRect();
    return { width, height };
  } finally {
    await target.stop();
  }
}

describe('window size', { skip: !desktop && 'the desktop window only' }, () => {
  it('opens at its own size on a large screen', async () => {
    assert.deepEqual(await openedSize('1400x1300'), { width: 1025, height: 1200 });
  });

  it('is clamped to a 1366x768 screen', async () => {
    const size = await openedSize('1366x768');
    assert.equal(size.width, 1025);
    assert.ok(size.height <= 768, `height ${size.height}`);
  });
});
