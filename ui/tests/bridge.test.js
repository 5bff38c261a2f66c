// The page reaches the backend on every target; in browser mode the HTTP bridge answers only
// requests carrying this run's token and naming the loopback host, and a refused request
// changes nothing.
import { describe, it, before, after } from './journey-test.js';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { targetName } from './harness.js';
import { startSeeded, invokeInPage, WAIT } from './journey-helpers.js';

/** A POST through node:http, which (unlike fetch) sends the Host header it is given. */
function post(url, { token, host, body = '{}' } = {}) {
  const headers = { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) };
  if (token !== undefined) headers['X-Quorvale-Token'] = token;
  if (host !== undefined) headers.Host = host;
  return new Promise((done, fail) => {
    const req = request(url, { method: 'POST', headers }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        text += chunk;
      });
      res.on('end', () => done({ status: res.statusCode, text }));
    });
    req.on('error', fail);
    req.end(body);
  });
}

describe(`the page and its bridge (${targetName()})`, () => {
  let target;
  let driver;

  before(async () => {
    ({ target, driver } = await startSeeded());
  });

  after(() => target?.stop());

  it('loads the page, which answers `about` through its own door', async () => {
    await driver.wait(async () => (await driver.getTitle()) === 'Quorvale', WAIT, 'page title not shown');
    const about = await invokeInPage(driver, 'about');
    assert.equal(about.version, '0.1.0-alpha');
    assert.equal(typeof about.contact, 'string');
  });

  describe('browser mode refusals', { skip: targetName() !== 'browser' && 'browser mode only' }, () => {
    let origin;
    let token;
    let port;

    before(() => {
      const address = new URL(target.url);
      origin = address.origin;
      port = address.port;
      token = address.searchParams.get('token');
    });

    it('refuses commands without the token, with a wrong token, or for a foreign Host', async () => {
      const wrong = [...token].map((c) => (c === '0' ? '1' : '0')).join('');
      const cases = [
        { what: 'no token', options: {} },
        { what: 'empty token', options: { token: '' } },
        { what: 'wrong token', options: { token: wrong } },
        { what: 'foreign Host', options: { token, host: `attacker.example:${port}` } },
        { what: 'loopback Host on another port', options: { token, host: '127.0.0.1:1' } },
      ];
      const books = JSON.stringify({ name: 'Intruder' });
      for (const { what, options } of cases) {
        for (const path of ['/invoke/new_file', '/invoke/about', '/documents-dir']) {
          const answer = await post(`${origin}${path}`, { ...options, body: books });
          assert.equal(answer.status, 403, `${what}: ${path}`);
        }
      }
      // Nothing was touched: no books were created by the refused calls.
      const config = await invokeInPage(driver, 'config');
      assert.equal(
        config.recent_files.some((file) => file.name === 'Intruder'),
        false,
      );
    });

    const command = (name, headers) =>
      fetch(`${origin}/invoke/${name}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...headers },
        body: '{}',
      });

    it('answers a good call with the token over fetch', async () => {
      const response = await command('about', { 'X-Quorvale-Token': token });
      assert.equal(response.status, 200);
      assert.equal((await response.json()).version, '0.1.0-alpha');
      assert.equal((await command('about', {})).status, 403);
    });

    it('answers a failing command with 422 and the error as a JSON string', async () => {
      const response = await command('no_such_command', { 'X-Quorvale-Token': token });
      assert.equal(response.status, 422);
      assert.equal(typeof (await response.json()), 'string');
    });
  });
});
