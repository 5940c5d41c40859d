// The logged data: the hour's table and chart the data page asks for, and
// the status page's charts of the last hour.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loggedInBrowser, skip, url, waitFor } from './support.mjs';

const browser = loggedInBrowser();

test('the status page draws the charts of the last hour', { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/index.htm');
  assert.equal(await page.$eval('img[src="bettery.bmp"]', (img) => img.complete && img.naturalWidth), 216);
  assert.equal(await page.$eval('img[src="bettery.bmp"]', (img) => img.naturalHeight), 141);
  assert.match(await page.textContent('#charts .note'), /^\d{1,2}:\d\d:\d\d - \d\d:\d\d:\d\d$/);
});

test("the hour's readings as a table", { skip }, async () => {
  const { page } = browser;
  // The monitor logs a row a second: the current hour has rows unless it
  // has only just begun.
  const rows = await waitFor(async () => {
    await page.goto(url + '/data.htm');
    await Promise.all([page.waitForURL('**/Mundata.htm'), page.click('#show-table')]);
    return page.$$eval('#readings td:first-child', (cells) => cells.filter((c) => /^\d\d:\d\d:\d\d$/.test(c.textContent)).length);
  }, 'rows of the current hour');
  assert.ok(rows >= 1);
  const first = await page.$$eval('#readings tr:nth-child(2) td', (cells) => cells.map((c) => c.textContent));
  assert.match(first[0], /^\d\d:\d\d:\d\d$/);
  assert.ok(Number(first[1]) > 0, `input voltage ${first[1]}`);
});

test("the hour's chart", { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/data.htm');
  for (let k = 0; k < 6; k++)
    await page.check('#curve' + k);
  await Promise.all([page.waitForURL('**/showpic.htm'), page.click('#show-chart')]);
  const size = await page.$eval('#chart', (img) => [img.naturalWidth, img.naturalHeight]);
  assert.deepEqual(size, [385, 270]);
  assert.match(await page.textContent('#start'), /^\d{1,2}:00:00$/);
});

test('a date that is no day is not posted', { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/data.htm');
  await page.fill('#date', '2024/02/30');
  await page.click('#show-table');
  assert.equal(await page.isVisible('#bad-date'), true);
  assert.match(page.url(), /\/data\.htm$/);
});
