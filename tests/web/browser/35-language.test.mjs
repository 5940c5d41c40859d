// Every text the monitor puts into a page is in the page's language: the
// mode, the line that answers a command, a table without rows. Run for the
// Chinese pages; the English run sees the same in 20-control and
// 50-calendars.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { languageRow, logIn, openBrowser, pageText, shownAnswer, skip, url } from './support.mjs';

const language = process.env.KORVA_WEB_LANGUAGE || 'httpEnglish';
const skipIt = skip || (language === 'httpEnglish' && 'the English pages are checked by the other files');

let browser;
before(async () => {
  if (skipIt)
    return;
  browser = await openBrowser();
  await logIn(browser.page);
});
after(async () => { await browser?.close(); });

test(`the monitor's texts in the language of ${language}`, { skip: skipIt }, async () => {
  const { page } = browser;
  await page.goto(url + '/index.htm');
  // The main window's texts of the four modes.
  const modes = [17, 18, 19, 20].map(languageRow);
  assert.ok(modes.includes(await page.textContent('#mode')), await page.textContent('#mode'));

  await page.goto(url + '/controlmain.htm');
  await Promise.all([page.waitForURL('**/controlmain.htm'), page.waitForLoadState('load'), page.click('#beeper')]);
  assert.deepEqual(await shownAnswer(page), { code: 'sent', text: pageText('ans_sent') });

  await page.goto(url + '/eventselect.htm');
  await page.click('#no-types');
  await Promise.all([page.waitForNavigation(), page.click('#calendar td[bgcolor]')]);
  assert.equal(await page.textContent('#events td'), languageRow(280));
});
