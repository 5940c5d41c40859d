// The control page: tests without the control password, shutdowns with it,
// and a key that holds only until the next control page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { MD5Hex, controlPassword, logIn, openBrowser, skip, upsCommands, url, waitFor } from './support.mjs';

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

test('self-test reaches the UPS', { skip }, async () => {
  const { page } = browser;
  const before = (await upsCommands()).length;
  await submit(page, '#self-test');
  await waitFor(async () => (await upsCommands()).slice(before).includes('T'), 'T at the UPS');
});

test('a shutdown needs the right control password, and each key holds once', { skip }, async () => {
  const { page, context } = browser;
  const before = (await upsCommands()).length;
  await page.fill('#control-password', 'wrong password');
  await submit(page, '#ups-shutdown');

  const oldKey = await page.inputValue('#control-key');
  await page.fill('#control-password', controlPassword);
  await submit(page, '#ups-shutdown');
  assert.notEqual(await page.inputValue('#control-key'), oldKey, 'every control page has a new key');
  await waitFor(async () => (await upsCommands()).slice(before).includes('S01R0001'), 'S01R0001 at the UPS');

  // The hash of the key before is no good any more; a beeper command after
  // it marks where the UPS would have seen a shutdown.
  const oldHash = MD5Hex(MD5Hex(controlPassword) + oldKey);
  const answer = await context.request.post(url + '/controlmain.htm', { form: { T1: 'S ' + oldHash } });
  assert.equal(answer.status(), 200);
  await submit(page, '#beeper');
  const sent = await waitFor(async () => {
    const all = (await upsCommands()).slice(before);
    return all.includes('Q') && all;
  }, 'Q at the UPS');
  assert.deepEqual(sent, ['C', 'S01R0001', 'Q']);
});
