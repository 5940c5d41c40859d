// A self-test added in the browser for the coming minute reaches the UPS at
// that minute.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loggedInBrowser, skip, upsCommands, url, waitFor } from '../browser/support.mjs';

const browser = loggedInBrowser();

test('a self-test for the coming minute reaches the UPS', { skip, timeout: 240000 }, async () => {
  const { page } = browser;
  await page.goto(url + '/schedule.htm');
  await page.waitForURL('**/scheduleshow.htm');
  await Promise.all([page.waitForNavigation(), page.click('#calendar td[bgcolor]')]);
  // The next minute, or the one after when this one is half over: the row
  // must be in before the minute begins, however slowly a loaded machine
  // runs the browser.
  const now = new Date();
  const at = new Date(now.getTime() + (now.getSeconds() < 30 ? 60000 : 120000));
  assert.equal(at.getDate(), now.getDate(), 'the coming minute is still today');
  await page.fill('#add-hour', String(at.getHours()));
  await page.fill('#add-minute', String(at.getMinutes()));
  await page.selectOption('#add-action', 'T');
  await page.selectOption('#add-repeat', 'N');
  const before = (await upsCommands()).length;
  await Promise.all([page.waitForNavigation(), page.click('#add-button')]);
  await waitFor(async () => (await upsCommands()).slice(before).includes('T'), 'T at the UPS', 200000);
  assert.ok(Date.now() >= at.getTime() - at.getSeconds() * 1000 - at.getMilliseconds(), 'not before its minute');
});
