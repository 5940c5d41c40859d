// What the web benchmarks' clients share, on node:net alone: the command
// line, one request over loopback from a chosen address, the wait until
// the monitor serves its readings, a login, and the figures.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import vm from 'node:vm';

export const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) =>
  (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
export const port = Number(args.port);
export const pid = Number(args.pid);

export const md5 = {};
vm.runInNewContext(readFileSync(args.md5, 'utf8'), md5);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One request and its answer up to the server's close, with its time in ms.
export function request(text, localAddress = '127.0.0.1', timeoutMs = 30000) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const elapsed = () => Number(process.hrtime.bigint() - started) / 1e6;
    const chunks = [];
    const socket = net.connect({ host: '127.0.0.1', port, localAddress }, () => socket.write(text));
    socket.on('data', (c) => chunks.push(c));
    socket.on('end', () => resolve({ body: Buffer.concat(chunks).toString('utf8'), ms: elapsed() }));
    socket.on('error', (e) => resolve({ body: '', error: e.code || String(e), ms: elapsed() }));
    socket.setTimeout(timeoutMs, () => socket.destroy(new Error('timeout')));
  });
}

export const loginKey = (body) => body.match(/id="key" value="([A-Za-z0-9]{31})"/)?.[1];
export const loginHash = (key) => md5.MD5Hex(md5.MD5Hex(args.password) + key);

// Waits until the server answers and the UPS's readings are in; the
// session's cookie of a login from `localAddress`.
export async function logInWhenUp(localAddress = '127.0.0.1') {
  for (let tries = 0; ; ++tries) {
    const key = loginKey((await request('GET / HTTP/1.1\r\n\r\n', localAddress)).body);
    if (key) {
      const cookie = 'kv=' + loginHash(key);
      const page = await request(`GET /index.htm HTTP/1.1\r\nCookie: ${cookie}\r\n\r\n`, localAddress);
      if (/id="input-voltage">[1-9]/.test(page.body))
        return cookie;
    }
    if (tries > 300)
      throw new Error('the monitor did not come up with its readings');
    await sleep(100);
  }
}

// A query on one of the monitor's databases, its output as text.
export const sql = (db, query) => String(execFileSync('sqlite3', [join(args.program, 'database', db), query])).trim();
const two = (n) => String(n).padStart(2, '0');
const dayTable = (d) => `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}`;
const timeText = (d) => `1899-12-30 ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
// The readings rows written from `start` up to `end` (the same day).
export const readingsBetween = (start, end) =>
  Number(sql('data.db', `SELECT count(*) FROM [${dayTable(start)}] WHERE date >= '${timeText(start)}' AND date < '${timeText(end)}'`));

export const openFiles = () => readdirSync(`/proc/${pid}/fd`).length;
export const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

// Prints the checks, one a line, and ends the process: status 1 when one failed.
export function report(checks) {
  let ok = true;
  for (const [what, value, pass, target] of checks) {
    console.log(`${pass ? 'ok  ' : 'FAIL'} ${what}: ${value} (target ${target})`);
    ok &&= pass;
  }
  process.exit(ok ? 0 : 1);
}
