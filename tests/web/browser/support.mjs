// What the browser tests share: the server under test (from the
// environment the end-to-end test sets), Chromium with a fresh profile,
// the login, and the records the test reads (HTTPLOG, the UPS simulator's
// command log).
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import vm from 'node:vm';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const url = process.env.KORVA_WEB_URL;
export const loginPassword = process.env.KORVA_WEB_LOGIN_PASSWORD;
export const controlPassword = process.env.KORVA_WEB_CONTROL_PASSWORD;
export const skip = !url && 'KORVA_WEB_URL is not set: the end-to-end test starts Korva and sets it';

const ChromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export async function openBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'korva-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KORVA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ChromiumFlags,
    viewport: { width: 1000, height: 900 },
  });
  const page = context.pages()[0] ?? await context.newPage();
  return {
    context,
    page,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A browser for the tests of one file, logged in before them and closed
// after them; its page and context are there once the tests run.
export function loggedInBrowser() {
  const browser = {};
  before(async () => {
    if (skip)
      return;
    Object.assign(browser, await openBrowser());
    await logIn(browser.page);
  });
  after(async () => { await browser.close?.(); });
  return browser;
}

export async function logIn(page, password = loginPassword) {
  await page.goto(url + '/');
  await page.fill('#password', password);
  await Promise.all([page.waitForURL('**/index.htm'), page.click('#login-button')]);
}

// Lets the page's own script compute a hash, as a browser would.
const md5Script = readFileSync(new URL('../../../data/web/md5.js', import.meta.url), 'utf8');
const md5Context = {};
vm.runInNewContext(md5Script, md5Context);
export const MD5Hex = md5Context.MD5Hex;

// One raw request from a chosen local address; the whole answer up to the
// server's close.
export function rawRequest(text, localAddress = '127.0.0.1') {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = net.connect({ host: hostname, port: Number(port), localAddress }, () => socket.write(text));
    socket.on('data', (c) => chunks.push(c));
    socket.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    socket.on('error', reject);
    socket.setTimeout(20000, () => socket.destroy(new Error('no answer')));
  });
}

export function loginCount() {
  const out = execFileSync('sqlite3', [process.env.KORVA_WEB_EVENT_DB, 'SELECT count(*) FROM HTTPLOG']);
  return Number(String(out).trim());
}

// The commands the UPS received, polls left out, oldest first.
export async function upsCommands() {
  const log = await readFile(process.env.KORVA_UPSSIM_LOG, 'utf8').catch(() => '');
  return log.split('\n').map((l) => l.split('\t')[1]).filter((c) => c && !['Q1', 'F', 'I'].includes(c));
}

// The texts of the language the monitor runs in: a text of the pages'
// own (data/web/strings.tsv) and a row of the language table.
const languageColumn = 1 + ['httpEnglish', 'httpBig5', 'httpGB232'].indexOf(process.env.KORVA_WEB_LANGUAGE || 'httpEnglish');
function columnOf(file, key) {
  const text = readFileSync(new URL(file, import.meta.url), 'utf8');
  const line = text.split('\n').find((l) => l.split('\t')[0] === String(key));
  return line?.split('\t')[languageColumn];
}
export const pageText = (key) => columnOf('../../../data/web/strings.tsv', key);
export const languageRow = (row) => columnOf('../../../data/lang/LangData.tsv', row);

// The answer line a page shows after a command: its code and text.
export async function shownAnswer(page) {
  const line = page.locator('#answer p:not([hidden])');
  if (await line.count() !== 1)
    return null;
  return { code: await line.getAttribute('data-code'), text: await line.innerText() };
}

export async function waitFor(condition, what, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value)
      return value;
    if (Date.now() > end)
      throw new Error('waited in vain for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}
