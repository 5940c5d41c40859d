// The event log and the schedule in the browser: the month grids, the day
// pages, and adding and deleting scheduled actions.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { languageRow, loggedInBrowser, pageText, shownAnswer, skip, url } from './support.mjs';

const browser = loggedInBrowser();

// The schedule table: "time|event|rept" per row.
function scheduleRows() {
  const out = execFileSync('sqlite3', [process.env.KORVA_WEB_EVENT_DB,
    "SELECT time || '|' || event || '|' || rept FROM schedule ORDER BY rowid"]);
  return String(out).split('\n').filter(Boolean);
}

const two = (n) => String(n).padStart(2, '0');
// A time half a day away, so that no action added here runs meanwhile.
const later = `${two((new Date().getHours() + 12) % 24)}:17`;

async function navigate(page, action) {
  await Promise.all([page.waitForNavigation(), action()]);
}

// The first row of the schedule table: its number.
function firstNumber() {
  return String(execFileSync('sqlite3', [process.env.KORVA_WEB_EVENT_DB, 'SELECT munber FROM schedule ORDER BY rowid LIMIT 1'])).trim();
}

async function openToday(page) {
  await page.goto(url + '/schedule.htm');
  await page.waitForURL('**/scheduleshow.htm');
  await navigate(page, () => page.click('#calendar td[bgcolor]'));
  assert.match(page.url(), /\/scheduleevent\.htm$/);
}

async function add(page, action, repeat, password = '') {
  await page.fill('#add-hour', later.slice(0, 2));
  await page.fill('#add-minute', '17');
  await page.selectOption('#add-action', action);
  await page.selectOption('#add-repeat', repeat);
  await page.fill('#control-password', password);
  await navigate(page, () => page.click('#add-button'));
}

test("the event month shows today's events in today's cell", { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/eventselect.htm');
  assert.equal(await page.locator('#calendar td').count(), 42);
  const today = page.locator('#calendar td[bgcolor]');
  assert.equal(await today.count(), 1);
  assert.equal(await today.getAttribute('bgcolor'), '#99CCFF');
  assert.match(await today.textContent(), new RegExp('^' + new Date().getDate()));
  const pictures = await today.locator('img').evaluateAll((imgs) => imgs.map((i) => i.getAttribute('src')));
  assert.ok(pictures.includes('ev1.jpg') && pictures.includes('ev3.jpg'), pictures.join());
  assert.equal(await today.locator('img[src="ev1.jpg"]').evaluate((img) => img.naturalWidth), 24);
});

test("a day's events of the ticked types", { skip }, async () => {
  const { page } = browser;
  await page.goto(url + '/eventselect.htm');
  await navigate(page, () => page.click('#calendar td[bgcolor]'));
  const names = await page.$$eval('#events td:nth-child(2)', (cells) => cells.map((c) => c.textContent));
  assert.ok(names.includes('Program started') && names.includes('UPS connected'), names.join());

  await page.goto(url + '/eventselect.htm');
  await page.click('#no-types');
  await navigate(page, () => page.click('#calendar td[bgcolor]'));
  assert.equal(await page.textContent('#events td'), languageRow(280));
});

test('a daily self-test added, excepted for today, and deleted', { skip }, async () => {
  const { page } = browser;
  await openToday(page);
  await add(page, 'T', 'D');
  assert.deepEqual(scheduleRows(), [`${later}|T|Day`]);
  const row = page.locator('#actions tr', { hasText: later });
  assert.equal(await row.locator('input[type=button]').count(), 4);

  // The month: the test's picture from today on.
  await navigate(page, () => page.click('#back'));
  assert.match(page.url(), /\/scheduleshow\.htm$/);
  const srcs = await page.locator('#calendar td[bgcolor] img').evaluateAll((imgs) => imgs.map((i) => i.getAttribute('src')));
  assert.deepEqual(srcs, ['QTest.jpg']);
  assert.equal(await page.locator('#calendar td[bgcolor] img').evaluate((img) => img.naturalWidth), 32);

  // This date only: the exception row, with one button, stands in for it.
  await navigate(page, () => page.click('#calendar td[bgcolor]'));
  await navigate(page, () => page.click('input[onclick*=\'"DN1"\']'));
  assert.deepEqual(scheduleRows(), [`${later}|T|Day`, '00:00|D1|Null']);
  assert.equal(await page.locator('#actions tr', { hasText: later }).count(), 0);
  assert.equal(await page.locator('#actions tr', { hasText: 'Skip #1' }).locator('input[type=button]').count(), 1);

  // Deleting the row deletes its exceptions.
  await navigate(page, () => page.evaluate(() => delEvent('DA1')));
  assert.deepEqual(scheduleRows(), []);
});

test('a scheduled shutdown needs the control password', { skip }, async () => {
  const { page, context } = browser;
  await openToday(page);
  await page.selectOption('#add-action', 'S');
  await page.fill('#control-password', '');
  await page.click('#add-button');
  assert.equal(await page.isVisible('#need-password'), true);

  // A post without the hash changes nothing either.
  const [y, m, d] = await Promise.all(['#year', '#month', '#day'].map((id) => page.textContent(id)));
  const answer = await context.request.post(url + '/scheduleevent.htm',
    { form: { T2: `${y} ${m} ${d} ${later.slice(0, 2)} 17 S N 0 0 0`, K: '' } });
  assert.equal(answer.status(), 200);
  assert.deepEqual(scheduleRows(), []);

  await openToday(page);
  await add(page, 'S', 'N', process.env.KORVA_WEB_CONTROL_PASSWORD);
  assert.deepEqual(scheduleRows(), [`${later}|S|Null`]);
  await navigate(page, () => page.click('input[onclick*=\'"DA\']'));
  assert.deepEqual(scheduleRows(), []);
});

test('a delete from a page left open never hits another row, and says so', { skip }, async () => {
  const { page, context } = browser;
  await openToday(page);
  await add(page, 'T', 'D');
  const first = firstNumber();
  assert.deepEqual(await shownAnswer(page), { code: 'added', text: pageText('ans_added') });

  // A second window deletes that row and adds a weekly one.
  const second = await context.newPage();
  await openToday(second);
  await navigate(second, () => second.click(`input[onclick*='"DA${first}"']`));
  assert.equal((await shownAnswer(second)).code, 'deleted');
  await add(second, 'L', 'W');
  assert.deepEqual(scheduleRows(), [`${later}|L|W${new Date().getDay()}`]);
  assert.notEqual(firstNumber(), first, 'a deleted number is not handed out again');
  await second.close();

  // The first window still shows the deleted row; its delete changes
  // nothing, says why, and the page lists what is there now.
  await navigate(page, () => page.click(`input[onclick*='"DA${first}"']`));
  assert.deepEqual(await shownAnswer(page), { code: 'row-gone', text: pageText('ans_row_gone') });
  assert.deepEqual(scheduleRows(), [`${later}|L|W${new Date().getDay()}`]);
  assert.equal(await page.locator(`input[onclick*='"DA${first}"']`).count(), 0);
  assert.equal(await page.locator(`input[onclick*='"DA${firstNumber()}"']`).count(), 1);
  await navigate(page, () => page.click(`input[onclick*='"DA${firstNumber()}"']`));
  assert.deepEqual(scheduleRows(), []);
});

test('the last month offers no next month, and the first no previous', { skip }, async () => {
  const { page } = browser;
  // Shows month `shown` ("y/m") through the page's own month form.
  const show = (shown) => navigate(page, () => page.evaluate((t1) => {
    const form = document.getElementById('prev-month').form;
    form.elements.T1.value = t1;
    form.submit();
  }, shown));
  const buttons = async () => [await page.isVisible('#prev-month'), await page.isVisible('#next-month')];
  for (const start of ['/schedule.htm', '/eventselect.htm']) {
    await page.goto(url + start);
    await show('9999/12');
    assert.deepEqual([await page.textContent('#year'), await page.textContent('#month')], ['9999', '12'], start);
    assert.deepEqual(await buttons(), [true, false], start);
    await navigate(page, () => page.click('#prev-month'));
    assert.equal(await page.textContent('#month'), '11', start);
    assert.deepEqual(await buttons(), [true, true], start);

    await show('100/1');
    assert.deepEqual([await page.textContent('#year'), await page.textContent('#month')], ['100', '1'], start);
    assert.deepEqual(await buttons(), [false, true], start);
    await navigate(page, () => page.click('#next-month'));
    assert.equal(await page.textContent('#month'), '2', start);
  }
});
