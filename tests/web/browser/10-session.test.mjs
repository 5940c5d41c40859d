// The login as a browser makes it, and the one session.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { MD5Hex, logIn, loginCount, loginPassword, openBrowser, rawRequest, skip, url, waitFor } from './support.mjs';

let browser;
before(async () => { if (!skip) browser = await openBrowser(); });
after(async () => { await browser?.close(); });

test('the login page carries a 31-character key', { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/');
  assert.match(await page.inputValue('#key'), /^[A-Za-z0-9]{31}$/);
  assert.equal(await page.isVisible('#password'), true);
});

test('a wrong password gives the login page again and records nothing', { skip }, async () => {
  const { page } = browser;
  const before = loginCount();
  await logIn(page, 'not the password');
  assert.equal(await page.isVisible('#password'), true);
  assert.equal(await page.isVisible('#again'), true);
  assert.equal(loginCount(), before);
});

test('the right password shows the readings and the status picture', { skip }, async () => {
  const { page } = browser;
  const before = loginCount();
  await logIn(page);
  assert.equal(loginCount(), before + 1);
  // The monitor reads the UPS once a second: reload until the readings are in.
  await waitFor(async () => {
    await page.reload();
    return (await page.textContent('#input-voltage')) !== '0 V';
  }, 'the UPS readings');
  assert.match(await page.textContent('#input-voltage'), /^\d+(\.\d+)? V$/);
  assert.notEqual((await page.textContent('#state')).trim(), '', await page.innerHTML('#status'));
  assert.match(await page.getAttribute('#status-picture', 'src'), /^O(n|ff)(Normal|Pass|Fail)\.gif$/);
  assert.equal(await page.$eval('#status-picture', (img) => img.complete && img.naturalWidth), 48);
  assert.equal(await page.$eval('#battery-picture', (img) => img.naturalWidth), 48);
});

test('a login from another address ends the session', { skip }, async () => {
  const { page, context } = browser;
  const cookie = (await context.cookies()).find((c) => c.name === 'kv');
  assert.ok(cookie, 'the login left its cookie');
  // The same hash from another address is not the session.
  const stolen = await rawRequest(`GET /index.htm HTTP/1.1\r\nCookie: kv=${cookie.value}\r\n\r\n`, '127.0.0.2');
  assert.match(stolen, /id="key"/);

  const loginPage = await rawRequest('GET / HTTP/1.1\r\n\r\n', '127.0.0.2');
  const key = loginPage.match(/id="key" value="([A-Za-z0-9]{31})"/)[1];
  const before = loginCount();
  const hash = MD5Hex(MD5Hex(loginPassword) + key);
  const status = await rawRequest(`GET /index.htm HTTP/1.1\r\nCookie: kv=${hash}\r\n\r\n`, '127.0.0.2');
  assert.match(status, /id="readings"/);
  assert.equal(loginCount(), before + 1);

  await page.reload();
  assert.equal(await page.isVisible('#password'), true, 'the first browser is back at the login page');
});
