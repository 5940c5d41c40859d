// The control page: tests without the control password, shutdowns with it,
// a key that holds once, a schedule page open beside it, the line that
// answers every command, and the pending shutdown on the status page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { MD5Hex, controlPassword, logIn, openBrowser, pageText, shownAnswer, skip, upsCommands, url, waitFor } from './support.mjs';

let browser;
before(async () => {
  if (skip)
    return;
  browser = await openBrowser();
  await logIn(browser.page);
  await browser.page.goto(url + '/controlmain.htm');
});
after(async () => { await browser?.close(); });

async function submit(page, button) {
  await Promise.all([page.waitForURL('**/controlmain.htm'), page.waitForLoadState('load'), page.click(button)]);
  await page.waitForSelector('#control-key', { state: 'attached' });
}

// The answer line after pressing `button`: its code, and its text as the
// page's own texts say it.
async function answerTo(page, button) {
  await submit(page, button);
  const shown = await shownAnswer(page);
  assert.ok(shown, 'a line answers the command');
  assert.equal(shown.text, pageText('ans_' + shown.code.replaceAll('-', '_')));
  return shown.code;
}

// The pending UPS shutdown's time left on the status page, or null.
async function pendingOnStatus(page) {
  await page.goto(url + '/index.htm');
  const line = page.locator('#ups-shutdown-pending');
  return await line.count() ? page.textContent('#ups-shutdown-left') : null;
}

test('self-test reaches the UPS, and the page says it was sent', { skip }, async () => {
  const { page } = browser;
  const before = (await upsCommands()).length;
  assert.equal(await shownAnswer(page), null, 'no line before a command');
  assert.equal(await answerTo(page, '#self-test'), 'sent');
  await waitFor(async () => (await upsCommands()).slice(before).includes('T'), 'T at the UPS');
});

test('a shutdown needs the right control password, each key holds once, and it shows as pending', { skip }, async () => {
  const { page, context } = browser;
  const before = (await upsCommands()).length;
  await page.fill('#control-password', 'wrong password');
  assert.equal(await answerTo(page, '#ups-shutdown'), 'wrong-password');

  // A schedule day page shown meanwhile in another window carries a key of
  // its own; this page's key still holds.
  const oldKey = await page.inputValue('#control-key');
  const other = await context.newPage();
  await other.goto(url + '/scheduleevent.htm');
  assert.notEqual(await other.inputValue('#control-key'), oldKey);
  await other.close();
  await page.fill('#control-password', controlPassword);
  assert.equal(await answerTo(page, '#ups-shutdown'), 'ups-shutdown');
  assert.notEqual(await page.inputValue('#control-key'), oldKey, 'every control page has a new key');
  await waitFor(async () => (await upsCommands()).slice(before).includes('S01R0001'), 'S01R0001 at the UPS');
  assert.match(await pendingOnStatus(page), /^0[01]:[0-5]\d$/);
  if (process.env.KORVA_SCREENSHOTS)
    await page.screenshot({ path: join(process.env.KORVA_SCREENSHOTS, 'web-httpEnglish-pending.png'), fullPage: true });

  // The hash of the key used is no good any more, and the answer says why;
  // a beeper command after it marks where the UPS would have seen a shutdown.
  const oldHash = MD5Hex(MD5Hex(controlPassword) + oldKey);
  const answer = await context.request.post(url + '/controlmain.htm', { form: { T1: 'S ' + oldHash } });
  assert.equal(answer.status(), 200);
  assert.match(await answer.text(), /data-answer="stale-page"/);
  await page.goto(url + '/controlmain.htm');
  assert.equal(await answerTo(page, '#beeper'), 'sent');
  const sent = await waitFor(async () => {
    const all = (await upsCommands()).slice(before);
    return all.includes('Q') && all;
  }, 'Q at the UPS');
  assert.deepEqual(sent, ['C', 'S01R0001', 'Q']);

  assert.equal(await answerTo(page, '#cancel-shutdown'), 'cancelled');
  assert.equal(await pendingOnStatus(page), null, 'no shutdown pending after the cancel');
});

test('a page from an earlier run asks to be shown again, and each test button says its test', { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/controlmain.htm');
  assert.equal(await page.textContent('#test-timed'), pageText('timed_test'));
  assert.notEqual(await page.textContent('#test-timed'), await page.textContent('#self-test'));

  // The key a page shown before the monitor's restart carries: one this
  // run never served. The right control password does not make it a guess.
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  const earlier = Array.from({ length: 31 }, () => letters[Math.floor(Math.random() * letters.length)]).join('');
  await page.evaluate((key) => { document.getElementById('control-key').value = key; }, earlier);
  await page.fill('#control-password', controlPassword);
  assert.equal(await answerTo(page, '#pc-shutdown'), 'stale-page');
});
