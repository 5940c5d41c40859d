// Pictures of the pages for a person to look at.
import { after, before, test } from 'node:test';
import { join } from 'node:path';
import { logIn, openBrowser, skip, url } from './support.mjs';

const folder = process.env.KORVA_SCREENSHOTS;
const language = process.env.KORVA_WEB_LANGUAGE || 'httpEnglish';
const skipIt = skip || (!folder && 'KORVA_SCREENSHOTS is not set');

let browser;
before(async () => { if (!skipIt) browser = await openBrowser(); });
after(async () => { await browser?.close(); });

test(`screenshots of ${language}`, { skip: skipIt }, async () => {
  const { page } = browser;
  await page.goto(url + '/');
  await page.screenshot({ path: join(folder, `web-${language}-login.png`), fullPage: true });
  await logIn(page);
  await page.screenshot({ path: join(folder, `web-${language}-index.png`), fullPage: true });
  await page.goto(url + '/controlmain.htm');
  await page.screenshot({ path: join(folder, `web-${language}-control.png`), fullPage: true });
  const shoot = (name) => page.screenshot({ path: join(folder, `web-${language}-${name}.png`), fullPage: true });
  const follow = (selector) => Promise.all([page.waitForNavigation(), page.click(selector)]);
  await page.goto(url + '/data.htm');
  await shoot('data');
  await follow('#show-table');
  await shoot('hour-table');
  await page.goto(url + '/data.htm');
  await follow('#show-chart');
  await shoot('hour-chart');
  await page.goto(url + '/eventselect.htm');
  await shoot('event-month');
  await follow('#calendar td[bgcolor]');
  await shoot('event-day');
  await page.goto(url + '/schedule.htm');
  await page.waitForURL('**/scheduleshow.htm');
  await shoot('schedule-month');
  await follow('#calendar td[bgcolor]');
  await shoot('schedule-day');
});
