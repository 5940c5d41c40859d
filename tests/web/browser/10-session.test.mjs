// The login as a browser makes it, and the one session.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { MD5Hex, logIn, loginCount, loginPassword, openBrowser, pageText, rawRequest, skip, url, waitFor } from './support.mjs';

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
    const voltage = (await page.innerText('#input-voltage')).trim();
    return voltage !== '0 V' && /^\d+(\.\d+)? V$/.test(voltage);
  }, 'the UPS readings');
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

test('a login not looked at for too many attempts from the address says so, never "wrong"', { skip }, async () => {
  const { page } = browser;
  // Guesses from the browser's own address, kept coming: four of their
  // answers wait, and meanwhile nothing else from the address is looked at.
  const guess = () => rawRequest(`GET /index.htm HTTP/1.1\r\nCookie: kv=${MD5Hex(String(Math.random()))}\r\n\r\n`);
  for (let i = 0; i < 3; i++)
    await guess();
  let guessing = true;
  const keepGuessing = async () => { while (guessing) await guess(); };
  const guessers = Array.from({ length: 5 }, keepGuessing);
  try {
    await waitFor(async () => {
      await logIn(page, 'not the password either');
      if (await page.isVisible('#too-many'))
        return true;
      assert.equal(await page.isVisible('#again'), true, 'a login looked at and wrong');
      return false;
    }, 'the login page of a request not looked at');
  } finally {
    guessing = false;
    await Promise.all(guessers);
  }
  assert.equal(await page.isVisible('#again'), false);
  // It says in how many seconds the server would look: a real wait, never
  // more than the furthest any answer is booked ahead.
  const [code, seconds] = (await page.getAttribute('#login', 'data-answer')).split(' ');
  assert.equal(code, 'too-many-attempts');
  assert.ok(Number(seconds) >= 1 && Number(seconds) <= 12, seconds);
  const said = seconds === '1' ? pageText('login_too_many_one') : pageText('login_too_many').replace('%1', seconds);
  assert.equal((await page.innerText('#too-many')).trim(), said);
});
