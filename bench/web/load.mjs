// Load run of Korva's web server over loopback, on node:net alone.
//   node load.mjs --port P --pid KORVA_PID --seconds 60 --password PW --program FOLDER --md5 md5.js
// 1. login.htm from one client, one request after the other, for 5 s.
// 2. A login, then `--clients` (100) clients, each sending GET /index.htm
//    with the session's cookie one after the other, for `--seconds`.
// Every answer must be a status line "HTTP/1.1 200 OK" and the status page
// (its readings and its <title>). Afterwards: the monitor's open files back
// at their idle count within 2 s, no connection left in CLOSE-WAIT, its
// resident memory grown by at most 10 MB, at least one readings row a
// second written meanwhile, no link loss (event 4), and the status page's
// charts (bettery.bmp, temperature.bmp) drawn during the run.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { args, logInWhenUp, openFiles, percentile, pid, port, readingsBetween, report, request, sleep, sql } from './client.mjs';

const seconds = Number(args.seconds ?? 60);
const clients = Number(args.clients ?? 100);

const rssKiB = () => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

// Up: the server answers and the UPS's readings are in.
const cookie = await logInWhenUp();

// 1. login.htm, one client.
let answers = 0;
const loginEnd = Date.now() + 5000;
while (Date.now() < loginEnd) {
  const r = await request('GET /login.htm HTTP/1.1\r\n\r\n');
  if (r.body.startsWith('HTTP/1.1 200 OK\r\n') && r.body.includes('id="key"'))
    ++answers;
}
const loginRate = answers / 5;

// 2. The status page, `clients` at once, logged in.
await request(`GET /index.htm HTTP/1.1\r\nCookie: ${cookie}\r\n\r\n`);
await sleep(2500);
const idleFiles = openFiles();
const rssBefore = rssKiB();
const started = new Date();
const end = Date.now() + seconds * 1000;
const latencies = [];
let failures = 0, not200 = 0, notStatus = 0;
const errors = {};
async function client() {
  while (Date.now() < end) {
    const r = await request(`GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: ${cookie}\r\n\r\n`);
    latencies.push(r.ms);
    if (r.error) {
      ++failures;
      errors[r.error] = (errors[r.error] ?? 0) + 1;
    } else if (!r.body.startsWith('HTTP/1.1 200 OK\r\n')) {
      ++not200;
    } else if (!r.body.includes('id="readings"') || !/<title>[^<]*<\/title>/.test(r.body) || r.body.includes('id="key"')) {
      ++notStatus;
    }
  }
}
await Promise.all(Array.from({ length: clients }, client));
const finished = new Date();
latencies.sort((a, b) => a - b);

let settleMs = 0;
while (openFiles() > idleFiles && settleMs < 5000) {
  await sleep(50);
  settleMs += 50;
}
const closeWait = String(execFileSync('ss', ['-Htn', 'state', 'close-wait', `( sport = :${port} )`])).trim();
const rssGrowthMB = (rssKiB() - rssBefore) / 1024;
const windowEnd = new Date(started.getTime() + 60000 < finished.getTime() ? started.getTime() + 60000 : finished.getTime());
const rows = readingsBetween(started, windowEnd);
const windowSeconds = Math.round((windowEnd - started) / 1000);
const linkLosses = Number(sql('Event.db', 'SELECT count(*) FROM allevent WHERE type = 4'));
const chartsDrawn = ['bettery.bmp', 'temperature.bmp'].every((name) => {
  try {
    return statSync(join(args.program, 'httpEnglish', name)).mtimeMs >= started.getTime();
  } catch {
    return false;
  }
});

const checks = [
  ['login.htm, one client (answers/s)', loginRate.toFixed(0), loginRate >= 1000, '>= 1000'],
  [`index.htm, ${clients} clients for ${seconds} s (answers/s)`, (latencies.length / seconds).toFixed(0), true, 'recorded'],
  ['failed requests', failures + (failures ? ' ' + JSON.stringify(errors) : ''), failures === 0, '0'],
  ['answers other than 200', not200, not200 === 0, '0'],
  ['200 answers that are not the status page', notStatus, notStatus === 0, '0'],
  ['latency p50 (ms)', percentile(latencies, 0.5).toFixed(1), true, 'recorded'],
  ['latency p99 (ms)', percentile(latencies, 0.99).toFixed(1), percentile(latencies, 0.99) <= 1000, '<= 1000'],
  ['latency max (ms)', latencies[latencies.length - 1].toFixed(1), true, 'recorded'],
  ['open files back at idle after (ms)', settleMs, settleMs <= 2000, '<= 2000'],
  ['connections in CLOSE-WAIT', closeWait ? closeWait.split('\n').length : 0, closeWait === '', '0'],
  ['resident memory growth (MB)', rssGrowthMB.toFixed(1), rssGrowthMB <= 10, '<= 10'],
  [`readings rows in the first ${windowSeconds} s`, rows, rows >= windowSeconds - 1, `>= ${windowSeconds - 1}`],
  ['link losses (event 4)', linkLosses, linkLosses === 0, '0'],
  ['status charts drawn during the run', chartsDrawn ? 'yes' : 'no', chartsDrawn, 'yes'],
];
report(checks);
