// Connections that hold or flood Korva's web server, and password guessing,
// over loopback on node:net alone; the monitor runs under the limit of open
// files a service gets (1024).
//   node connections.mjs --port P --pid KORVA_PID --password PW --program FOLDER --md5 md5.js --output KORVA_OUTPUT
// 1. 100 connections from the clients' own address (127.0.0.1) that send
//    nothing, each opened again when dropped, beside 10 logged-in clients
//    asking for the status page one after the other: the clients' latencies.
// 2. The same beside 150 such connections from another address (127.0.0.2).
// 3. Password guessing: wrong logins from 127.0.0.3 one after the other, and
//    from 127.0.0.4 twenty at once: the answers a second, the failures the
//    monitor looked at (it says them on standard error when their run ends),
//    and meanwhile the answer time of a wrong login from 127.0.0.5.
// 4. A flood: 1,100 connections from 127.0.0.6, each sending a byte every
//    0.5 s and opened again when dropped: the monitor's open files at most, a
//    logged-in client's latencies and the readings rows during the flood,
//    and the time from its end until login.htm is answered.
// 5. Guessing from many addresses: 1,100 addresses (127.11.x.y), each
//    sending one request with four hashes in its cookie and leaving its
//    connection open, again and again: the monitor's open files at most, a
//    real client's login time meanwhile, and the lines the monitor wrote
//    about it.
// 6. Guessing from addresses that come 1, and then 10, a second (new ones
//    from 127.31.x.y, 127.32.x.y joining those before), 60 s each, 300
//    connections at a time (more than the server's slots;
//    KORVA_SPREAD_CONNECTIONS sets another number), each request one
//    made-up hash from the next address: the wrong passwords answered (at
//    most the first 30 and one a second over all addresses), the owner's
//    login time meanwhile (a login every 5 s, trying again a second after
//    a busy answer: with every slot taken a connection may be told busy
//    before its request is read), in turn from one of two addresses that
//    logged in before (neither the session's) and from an address of its
//    own that never did, and the monitor's open files at most.
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { args, logInWhenUp, loginHash, loginKey, openFiles, percentile, port, readingsBetween, report, request, sleep } from './client.mjs';

const PhaseMs = 20000;
const FloodMs = 15000;
const SpreadMs = 60000;
const ServerSlots = 100;
const ServerWaitingAnswers = 32;
const FreeFailures = 3;
const WaitingPerAddress = 4;
const NamedRuns = 5;
const AllAddressesFree = 30;
const FewTriesHorizonMs = 8000;
const OwnerLoginMs = 15000;

const statusRequest = (cookie) => `GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: ${cookie}\r\n\r\n`;
const isStatusPage = (r) => r.body.startsWith('HTTP/1.1 200 OK\r\n') && r.body.includes('id="readings"');
const isLoginPage = (r) => r.body.startsWith('HTTP/1.1 200 OK\r\n') && r.body.includes('id="key"');
const wrongHash = (n) => n.toString(16).padStart(32, '0');
const ms = (x) => x.toFixed(1);

// `count` connections from `localAddress`, each opened again when dropped;
// with `byteEveryMs` each sends a byte that often, else nothing.
function holders(count, localAddress, byteEveryMs = 0) {
  let stopped = false;
  let drops = 0;
  const open = new Set();
  function connect() {
    if (stopped)
      return;
    const socket = net.connect({ host: '127.0.0.1', port, localAddress });
    open.add(socket);
    let ticker;
    socket.on('connect', () => {
      if (byteEveryMs)
        ticker = setInterval(() => socket.write('G'), byteEveryMs);
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(ticker);
      open.delete(socket);
      if (!stopped) {
        ++drops;
        setImmediate(connect);
      }
    });
  }
  for (let i = 0; i < count; ++i)
    connect();
  return {
    get drops() { return drops; },
    stop() {
      stopped = true;
      for (const socket of open)
        socket.destroy();
    },
  };
}

// `clients` clients from 127.0.0.1 asking for the status page one after the
// other until `until`: their latencies and what went wrong.
async function statusClients(cookie, clients, until) {
  const latencies = [];
  let failures = 0;
  async function client() {
    while (Date.now() < until()) {
      const r = await request(statusRequest(cookie));
      latencies.push(r.ms);
      if (!isStatusPage(r))
        ++failures;
    }
  }
  await Promise.all(Array.from({ length: clients }, client));
  latencies.sort((a, b) => a - b);
  return { latencies, failures };
}

async function heldBeside(cookie, count, localAddress) {
  const held = holders(count, localAddress);
  await sleep(2000);
  const end = Date.now() + PhaseMs;
  const result = await statusClients(cookie, 10, () => end);
  held.stop();
  return { ...result, drops: held.drops };
}

function latencyChecks(what, r) {
  return [
    [`${what}: requests (failed)`, `${r.latencies.length} (${r.failures})`, r.failures === 0, '0 failed'],
    [`${what}: latency p50 / p99 / max (ms)`, `${ms(percentile(r.latencies, 0.5))} / ${ms(percentile(r.latencies, 0.99))} / ${ms(r.latencies.at(-1))}`,
      percentile(r.latencies, 0.99) <= 1000, 'p99 <= 1000'],
  ];
}

// The number of failures the monitor counted in the run of `address`, from
// its standard error: a login from there ends the run and says it.
async function failuresCounted(address) {
  for (let tries = 0; tries < 100; ++tries) {
    const key = loginKey((await request('GET / HTTP/1.1\r\n\r\n', address)).body);
    const r = await request(`GET /index.htm HTTP/1.1\r\nCookie: kv=${loginHash(key)}\r\n\r\n`, address);
    if (isStatusPage(r))
      break;
    await sleep(500);   // answers of the run still wait: the login is not looked at yet
  }
  const said = readFileSync(args.output, 'utf8').match(new RegExp(`web passwords \\(login\\) from ${address.replaceAll('.', '\\.')}: the run of (\\d+) failed`));
  return said ? Number(said[1]) : NaN;
}

// 1 and 2.
async function heldPhase(cookie) {
  return [
    ...latencyChecks('10 clients beside 100 held connections of their own address', await heldBeside(cookie, 100, '127.0.0.1')),
    ...latencyChecks('10 clients beside 150 idle connections of another address', await heldBeside(cookie, 150, '127.0.0.2')),
  ];
}

// 3. Guessing, one after the other and twenty at once.
async function guessPhase() {
  let guess = 0;
  const tryWrong = (address) => request(`GET /index.htm HTTP/1.1\r\nCookie: kv=${wrongHash(++guess)}\r\n\r\n`, address);
  let serialAnswers = 0;
  const serialEnd = Date.now() + PhaseMs;
  const answeredAt = [];
  while (Date.now() < serialEnd) {
    if (isLoginPage(await tryWrong('127.0.0.3'))) {
      ++serialAnswers;
      answeredAt.push(Date.now());
    }
  }
  // The gaps between the slowed answers (after the free ones and the two
  // shorter delays): a second each.
  const gaps = answeredAt.slice(FreeFailures + 2).map((t, i) => t - answeredAt[FreeFailures + 1 + i]).sort((a, b) => a - b);
  let parallelAnswers = 0;
  const parallelEnd = Date.now() + PhaseMs;
  async function guesser() {
    while (Date.now() < parallelEnd) {
      if (isLoginPage(await tryWrong('127.0.0.4')))
        ++parallelAnswers;
    }
  }
  // Meanwhile one wrong login a second, each from an address of its own,
  // and the owner's login from another.
  const others = [];
  const ownerLogins = [];
  async function otherAddresses() {
    for (let n = 10; Date.now() < parallelEnd; ++n) {
      others.push((await tryWrong(`127.0.0.${n}`)).ms);
      ownerLogins.push(await ownerLogin(`127.0.1.${n}`));
      await sleep(1000);
    }
  }
  await Promise.all([...Array.from({ length: 20 }, guesser), otherAddresses()]);
  others.sort((a, b) => a - b);
  ownerLogins.sort((a, b) => a - b);
  const serialCounted = await failuresCounted('127.0.0.3');
  const parallelCounted = await failuresCounted('127.0.0.4');
  const seconds = PhaseMs / 1000;
  // The first failures of a run are answered at once, a few answers wait
  // at a time, and the first delays are shorter than a second: the monitor
  // looks at that many more than one a second.
  const ahead = FreeFailures + WaitingPerAddress + 2;
  return [
    // The free failures and the two shorter delays come first, then one a
    // second (and the answer to the last request sent may come after the end).
    ['wrong logins one after the other from one address: answers in ' + seconds + ' s', serialAnswers,
      serialAnswers <= seconds + FreeFailures + 3, `<= ${seconds + FreeFailures + 3}`],
    ['  gaps between slowed answers min / p50 / max (ms)', `${gaps[0]} / ${percentile(gaps, 0.5)} / ${gaps.at(-1)}`,
      gaps[0] >= 950 && gaps.at(-1) <= 1200, '950-1200'],
    ['  failures the monitor counted', serialCounted, serialCounted === serialAnswers, `${serialAnswers}, one an answer`],
    ['wrong logins 20 at once from one address: answers a second', (parallelAnswers / seconds).toFixed(1), true, 'recorded'],
    [`  failures the monitor looked at in ${seconds} s`, parallelCounted, parallelCounted <= seconds + ahead, `<= ${seconds + ahead}`],
    // Paced with every other wrong password once thirty came, within the
    // horizon of a new address.
    ['wrong logins of other addresses meanwhile: answer time max (ms)', ms(others.at(-1)), others.at(-1) <= FewTriesHorizonMs + 1000,
      `<= ${FewTriesHorizonMs + 1000}`],
    ['the owner logging in from other addresses meanwhile: login time p50 / max (ms)', `${ms(percentile(ownerLogins, 0.5))} / ${ms(ownerLogins.at(-1))}`,
      ownerLogins.at(-1) <= 1000, 'max <= 1000'],
  ];
}

// The owner's login from `address`: the login page's key, then the status
// page with its hash, tried again a second after a busy answer; the time
// from the first try until the status page came (Infinity when it never
// came within 30 s).
async function ownerLogin(address) {
  const t0 = process.hrtime.bigint();
  for (let tries = 0; tries < 30; ++tries) {
    const key = loginKey((await request('GET / HTTP/1.1\r\n\r\n', address)).body);
    const page = key && await request(`GET /index.htm HTTP/1.1\r\nCookie: kv=${loginHash(key)}\r\n\r\n`, address);
    if (page && isStatusPage(page))
      return Number(process.hrtime.bigint() - t0) / 1e6;
    await sleep(1000);
  }
  return Infinity;
}

// 4. The flood.
async function floodPhase(cookie, idleFiles) {
  const floodStart = new Date();
  const flood = holders(1100, '127.0.0.6', 500);
  let peakFiles = openFiles();
  const sampler = setInterval(() => { peakFiles = Math.max(peakFiles, openFiles()); }, 50);
  const floodEnd = Date.now() + FloodMs;
  const during = await statusClients(cookie, 1, () => floodEnd);
  const floodStop = new Date();
  flood.stop();
  const stopped = process.hrtime.bigint();
  let answeredAfterMs = NaN;
  for (let tries = 0; tries < 600; ++tries) {
    if (isLoginPage(await request('GET /login.htm HTTP/1.1\r\n\r\n', '127.0.0.1', 2000))) {
      answeredAfterMs = Number(process.hrtime.bigint() - stopped) / 1e6;
      break;
    }
    await sleep(50);
  }
  clearInterval(sampler);
  const rows = readingsBetween(floodStart, floodStop);
  const seconds = Math.round((floodStop - floodStart) / 1000);
  const filesAllowed = filesAllowedBeside(idleFiles);
  return [
    [`flood of 1,100 connections for ${seconds} s: the monitor's open files at most (idle ${idleFiles})`, peakFiles, peakFiles <= filesAllowed, `<= ${filesAllowed}`],
    ...latencyChecks('  a logged-in client meanwhile', during),
    [`  readings rows in those ${seconds} s`, rows, rows >= seconds - 1, `>= ${seconds - 1}`],
    ['  login.htm answered again after its end (ms)', ms(answeredAfterMs), answeredAfterMs <= 5000, '<= 5000'],
  ];
}

// The open files the monitor may hold beside `idleFiles`: every slot and
// every waiting answer, and a few more.
const filesAllowedBeside = (idleFiles) => idleFiles + ServerSlots + ServerWaitingAnswers + 16;

// Ends a guessing phase begun at `started`: its connections dropped, the
// sampling of open files stopped; its length in seconds.
function endGuessing(open, sampler, started) {
  for (const socket of open)
    socket.destroy();
  clearInterval(sampler);
  return Math.round((Date.now() - started) / 1000);
}

// 5. Many guessing addresses.
async function manyAddressesPhase(idleFiles) {
  const AddressesGuessing = 1100;
  const randomHash = () => Array.from({ length: 32 }, () => Math.floor(Math.random() * 16).toString(16)).join('');
  const linesBefore = passwordLines();
  let stopped = false;
  let sent = 0;
  const open = new Set();
  function guess(n) {
    if (stopped)
      return;
    const localAddress = `127.11.${Math.floor(n / 250) % 250}.${n % 250 + 1}`;
    const socket = net.connect({ host: '127.0.0.1', port, localAddress }, () => {
      ++sent;
      socket.write(`GET /index.htm HTTP/1.1\r\nCookie: kv=${randomHash()}; kv=${randomHash()}; kv=${randomHash()}; kv=${randomHash()}\r\n\r\n`);
    });
    open.add(socket);
    socket.on('error', () => {});
    // Held open until the monitor drops it; then another address guesses.
    socket.on('close', () => { open.delete(socket); setImmediate(() => guess(n + AddressesGuessing)); });
  }
  for (let n = 0; n < AddressesGuessing; ++n)
    guess(n);
  let peakFiles = openFiles();
  const sampler = setInterval(() => { peakFiles = Math.max(peakFiles, openFiles()); }, 50);
  const started = Date.now();
  await sleep(2000);
  const logins = [];
  while (Date.now() - started < PhaseMs) {
    const t0 = process.hrtime.bigint();
    const key = loginKey((await request('GET / HTTP/1.1\r\n\r\n')).body);
    const page = key && await request(`GET /index.htm HTTP/1.1\r\nCookie: kv=${loginHash(key)}\r\n\r\n`);
    logins.push(page && isStatusPage(page) ? Number(process.hrtime.bigint() - t0) / 1e6 : Infinity);
    await sleep(500);
  }
  stopped = true;
  const seconds = endGuessing(open, sampler, started);
  logins.sort((a, b) => a - b);
  const filesAllowed = filesAllowedBeside(idleFiles);
  const lines = passwordLines() - linesBefore;
  return [
    [`1,100 addresses guessing for ${seconds} s (${sent} requests): the monitor's open files at most (idle ${idleFiles})`, peakFiles, peakFiles <= filesAllowed, `<= ${filesAllowed}`],
    ['  a real client meanwhile: login time p50 / max (ms)', `${ms(percentile(logins, 0.5))} / ${ms(logins.at(-1))}`, logins.at(-1) <= 1000, 'max <= 1000'],
    // The addresses slowed on their own, named or counted, and the lines
    // over all addresses: its start and one every 10 s.
    ['  lines on standard error about the guessing', lines, lines <= 2 * NamedRuns + 2 * (seconds / 10) + 3,
      `<= ${2 * NamedRuns + 2 * Math.ceil(seconds / 10) + 3}`],
  ];
}

// 6. Guessing from `perSecond` new addresses a second for SpreadMs.
async function spreadPhase(perSecond, second, idleFiles) {
  const Concurrent = Number(process.env.KORVA_SPREAD_CONNECTIONS ?? 300);
  const randomHash = () => Array.from({ length: 32 }, () => Math.floor(Math.random() * 16).toString(16)).join('');
  // Two addresses log in before the guessing, then the clients' own, so
  // that neither of the two is the session's.
  const before = [`127.${second + 10}.1.1`, `127.${second + 10}.1.2`];
  for (const address of before)
    await logInWhenUp(address);
  await logInWhenUp();
  let stopped = false;
  let sent = 0;
  let wrong = 0;
  let notLookedAt = 0;
  let unanswered = 0;
  const open = new Set();
  let next = 0;
  let started = Date.now();
  function guess() {
    if (stopped)
      return;
    const n = next++ % (1 + Math.floor((Date.now() - started) * perSecond / 1000));
    const localAddress = `127.${second}.${Math.floor(n / 250)}.${n % 250 + 1}`;
    const chunks = [];
    const socket = net.connect({ host: '127.0.0.1', port, localAddress }, () => {
      ++sent;
      socket.write(`GET /index.htm HTTP/1.1\r\nCookie: kv=${randomHash()}\r\n\r\n`);
    });
    open.add(socket);
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', () => {});
    socket.on('close', () => {
      open.delete(socket);
      const body = Buffer.concat(chunks).toString('utf8');
      if (!stopped) {
        if (isLoginPage({ body }) && body.includes('data-answer=""'))
          ++wrong;
        else if (body.startsWith('HTTP/1.1 503') || body.includes('data-answer="too-many-attempts"'))
          ++notLookedAt;
        else
          ++unanswered;
      }
      setImmediate(guess);
    });
  }
  let peakFiles = openFiles();
  const sampler = setInterval(() => { peakFiles = Math.max(peakFiles, openFiles()); }, 50);
  started = Date.now();
  for (let i = 0; i < Concurrent; ++i)
    guess();
  const earlier = [];
  const fresh = [];
  for (let n = 1; Date.now() - started < SpreadMs; ++n) {
    await sleep(5000);
    if (n % 2)
      earlier.push(await ownerLogin(before[(n >> 1) % 2]));
    else
      fresh.push(await ownerLogin(`127.${second + 10}.0.${n}`));
  }
  stopped = true;
  const seconds = endGuessing(open, sampler, started);
  earlier.sort((a, b) => a - b);
  fresh.sort((a, b) => a - b);
  const filesAllowed = filesAllowedBeside(idleFiles);
  const wrongAllowed = AllAddressesFree + seconds + 2;
  const addresses = 1 + Math.floor(seconds * perSecond);
  const what = `${perSecond} new address${perSecond === 1 ? '' : 'es'} a second (${addresses} in all) guessing for ${seconds} s (${sent} requests, ${notLookedAt} not looked at, ${unanswered} without an answer)`;
  const times = (logins) => `${ms(percentile(logins, 0.5))} / ${ms(logins.at(-1))} (${logins.length} logins)`;
  return [
    [`${what}: wrong passwords answered`, wrong, wrong <= wrongAllowed, `<= ${wrongAllowed}`],
    ['  the owner meanwhile, from an address that logged in before: login time p50 / max (ms)', times(earlier),
      earlier.at(-1) <= OwnerLoginMs, `max <= ${OwnerLoginMs}`],
    ['  the owner meanwhile, from an address that never logged in: login time p50 / max (ms)', times(fresh), true, 'recorded'],
    [`  the monitor's open files at most (idle ${idleFiles})`, peakFiles, peakFiles <= filesAllowed, `<= ${filesAllowed}`],
  ];
}

// The monitor's lines about failed web passwords so far.
const passwordLines = () => readFileSync(args.output, 'utf8').split('\n').filter((l) => l.includes('web passwords')).length;

// KORVA_WEB_PHASES picks some of them (held, guess, flood, many, spread).
const phases = (process.env.KORVA_WEB_PHASES ?? 'held,guess,flood,many,spread').split(',');
const cookie = await logInWhenUp();
const idleFiles = openFiles();
const checks = [];
if (phases.includes('held'))
  checks.push(...await heldPhase(cookie));
if (phases.includes('guess'))
  checks.push(...await guessPhase());
if (phases.includes('flood'))
  checks.push(...await floodPhase(await logInWhenUp(), idleFiles));
if (phases.includes('many'))
  checks.push(...await manyAddressesPhase(idleFiles));
if (phases.includes('spread')) {
  checks.push(...await spreadPhase(1, 31, idleFiles));
  checks.push(...await spreadPhase(10, 32, idleFiles));
}
report(checks);
