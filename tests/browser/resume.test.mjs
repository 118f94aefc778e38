// Uploads that outlive their connection: `quindle receive` on 127.0.0.1 behind a relay that
// counts what reaches it, the page in the system chromium cut off, frozen and reloaded through
// the DevTools protocol, and every file compared with its source afterwards.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import {
  assertNoComplaints,
  chromiumArguments,
  closeReceiver,
  openReceiver,
  pausedPattern,
  startRelay,
  waitFor,
  watchViolations,
  watchedPage,
} from './harness.mjs';

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts');
const mebibyte = 1024 * 1024;
const bigSize = 64 * mebibyte;
// What one broken request may cost again: the bytes the server had read but not yet written.
const piece = mebibyte;
const throttled = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: 8 * 1000 * 1000 };
const pausedText = pausedPattern('big.bin', '67.1 MB', 'hidden');
// Paused on a page that is shown and online: the computer did not answer.
const unansweredText = pausedPattern('big.bin', '67.1 MB', 'unanswered');

let fixture;
let big;

before(async () => {
  fixture = await openReceiver('resume');
  big = path.join(fixture.scratch, 'big.bin');
  await fs.mkdir(artifacts, { recursive: true });
  await fs.writeFile(big, randomBytes(bigSize));
});

after(() => closeReceiver(fixture ?? {}));

const digest = async (file) => createHash('sha256').update(await fs.readFile(file)).digest('hex');

// The system chromium without the focus that playwright keeps on its own pages, which also keeps
// them shown and so unfrozen; the tests give it back to show the page again.
async function launchUnfocusedBrowser() {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-chromium-'));
  const child = spawn(
    process.env.QUINDLE_CHROMIUM ?? '/usr/bin/chromium',
    // Asking for Simplified Chinese, as launchBrowser's browsers do.
    [...chromiumArguments, '--accept-lang=zh-CN', '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank'],
    { stdio: 'ignore' },
  );
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const port = await waitFor(
    async () => (await fs.readFile(path.join(profile, 'DevToolsActivePort'), 'utf8').catch(() => '')).split('\n')[0],
    'the DevTools port',
    30000,
  );
  // Without defaults playwright leaves the focus of the browser's own context alone; the browser
  // runs here, so chosen files go to it by path.
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true, isLocal: true });
  const context = browser.contexts()[0];
  await watchViolations(context);
  return {
    context,
    async close() {
      await browser.close();
      child.kill('SIGTERM');
      await exited;
      await fs.rm(profile, { recursive: true, force: true });
    },
  };
}

// The page through a fresh relay, with its upload throttled in the browser.
async function openThrottled() {
  const relay = await startRelay(fixture.receiver.url);
  const watched = await watchedPage(fixture.browser.context);
  const devtools = await fixture.browser.context.newCDPSession(watched.page);
  await devtools.send('Network.enable');
  await devtools.send('Network.emulateNetworkConditions', throttled);
  await watched.page.goto(relay.url, { waitUntil: 'load' });
  return { ...watched, relay, devtools };
}

const statusOf = (page) => page.evaluate(() => document.getElementById('status').textContent);
const progressOf = (page) => page.evaluate(() => document.getElementById('progress').value);

async function progressPast(page, percent) {
  await page.waitForFunction((percent) => document.getElementById('progress').value >= percent, percent, {
    polling: 100,
    timeout: 60000,
  });
}

async function pausedStatus(page, timeout) {
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('已暂停：'), null, {
    polling: 100,
    timeout,
  });
  return statusOf(page);
}

async function finished(page) {
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'), null, {
    polling: 100,
    timeout: 90000,
  });
  return { status: await statusOf(page), progress: await progressOf(page) };
}

// The file is stored once, byte for byte, no temporary file is left, and the receiver read at most
// one piece again for each request that was cut off.
async function assertStoredOnce(relay, name = 'big.bin') {
  assert.deepEqual((await fs.readdir(fixture.folder)).sort(), [name]);
  const stored = path.join(fixture.folder, name);
  assert.equal(await digest(stored), await digest(big));
  const puts = relay.heads.filter((line) => line.startsWith('PUT ')).length;
  assert.ok(puts >= 2, `the upload was cut off: ${relay.heads.join(", ")}`);
  assert.ok(relay.bodyBytes >= bigSize, `read ${relay.bodyBytes}`);
  assert.ok(relay.bodyBytes <= bigSize + (puts - 1) * piece, `read ${relay.bodyBytes} in ${puts} requests`);
  await fs.rm(stored);
}

// The offsets of the page's requests for its file, in order: "GET" or a PUT's offset.
function requestsOf(relay) {
  return relay.heads
    .filter((line) => / \/[^/]+\/uploads\//.test(line))
    .map((line) => (line.startsWith('PUT ') ? Number(/[?&]offset=([0-9]+)/.exec(line)[1]) : line.split(' ')[0]));
}

const token = () => new URL(fixture.receiver.url).pathname.split('/')[1];
const stored = (page) => page.evaluate(() => Object.keys(localStorage));

describe('uploads that continue', () => {
  test('going offline and a stalled network pause the file; it finishes by itself', async () => {
    const watched = await openThrottled();
    const { page, relay, devtools } = watched;
    try {
      await page.setInputFiles('#files', big);
      await page.click('#upload');
      await progressPast(page, 20);
      await devtools.send('Network.emulateNetworkConditions', { ...throttled, offline: true });
      assert.match(await pausedStatus(page, 5000), pausedText);
      await page.screenshot({ path: path.join(artifacts, 'paused.png') });
      // Longer than the first back-off: offline, the page starts no request, not even one that
      // the browser would fail before it left.
      const before = watched.requests.length;
      await new Promise((resolve) => setTimeout(resolve, 3000));
      assert.match(await statusOf(page), pausedText);
      assert.deepEqual(watched.requests.slice(before), []);
      await devtools.send('Network.emulateNetworkConditions', throttled);

      // Bytes stop moving without any error: only the page's own watch notices.
      await progressPast(page, 60);
      relay.stall(true);
      const stalledAt = Date.now();
      assert.match(await pausedStatus(page, 40000), unansweredText);
      const noticed = Date.now() - stalledAt;
      assert.ok(noticed >= 20000, `paused after ${noticed} ms`);
      relay.stall(false);

      assert.deepEqual(await finished(page), { status: '完成：1 个成功\n✓ 已保存：big.bin', progress: 100 });
      const offsets = requestsOf(relay).filter((entry) => entry !== 'GET');
      assert.equal(offsets[0], 0);
      assert.ok(offsets.slice(1).every((offset) => offset > 0), `offsets ${offsets}`);
      assert.deepEqual(await stored(page), []);
      await assertStoredOnce(relay);
      await assertNoComplaints(watched);
    } finally {
      await page.close();
      await relay.close();
    }
  });

  // Freezing hides the page first and waking leaves it hidden, as a phone's browser does with a
  // tab in the background. Paused offline, frozen, back online and woken, the page waits while
  // hidden and continues as it is shown again.
  test('a paused file on a frozen page continues once the page is shown again', async () => {
    const own = await launchUnfocusedBrowser();
    const relay = await startRelay(fixture.receiver.url);
    try {
      const watched = await watchedPage(own.context);
      const { page } = watched;
      const devtools = await own.context.newCDPSession(page);
      await devtools.send('Network.enable');
      await devtools.send('Network.emulateNetworkConditions', throttled);
      await page.goto(relay.url, { waitUntil: 'load' });
      await page.evaluate(() => {
        window.__lifecycle = [];
        for (const name of ['freeze', 'resume', 'visibilitychange'])
          document.addEventListener(name, () => window.__lifecycle.push(`${name} ${document.visibilityState}`));
        document.addEventListener('visibilitychange', () => (window.__shownAt = Date.now()));
      });
      // When the browser started each of the page's requests for its file, offline ones included.
      const started = [];
      devtools.on('Network.requestWillBeSent', ({ request, wallTime }) => {
        if (/\/uploads\//.test(request.url)) started.push({ at: wallTime * 1000, line: `${request.method} ${request.url}` });
      });
      await page.setInputFiles('#files', big);
      await page.click('#upload');
      await progressPast(page, 30);
      await devtools.send('Network.emulateNetworkConditions', { ...throttled, offline: true });
      assert.match(await pausedStatus(page, 5000), pausedText);
      const frozenAt = Date.now();
      await devtools.send('Page.setWebLifecycleState', { state: 'frozen' });
      await new Promise((resolve) => setTimeout(resolve, 5000));
      await devtools.send('Network.emulateNetworkConditions', throttled);
      await devtools.send('Page.setWebLifecycleState', { state: 'active' });
      // Hidden, the page holds on though online, for longer than its back-off.
      assert.match(await statusOf(page), pausedText);
      await new Promise((resolve) => setTimeout(resolve, 3000));
      assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');

      await devtools.send('Emulation.setFocusEmulationEnabled', { enabled: true });
      assert.deepEqual(await finished(page), { status: '完成：1 个成功\n✓ 已保存：big.bin', progress: 100 });
      assert.deepEqual(await page.evaluate(() => window.__lifecycle), [
        'visibilitychange hidden',
        'freeze hidden',
        'resume hidden',
        'visibilitychange visible',
      ]);
      // Nothing went out from the freeze until the page was shown again.
      const shownAt = await page.evaluate(() => window.__shownAt);
      const woken = started.find(({ at }) => at > frozenAt);
      assert.ok(woken.at >= shownAt, `${woken.line} ${Math.round(shownAt - woken.at)} ms before the page was shown`);
      assert.equal(requestsOf(relay).slice(-2)[0], 'GET', 'asked before continuing');
      await assertStoredOnce(relay);
      await assertNoComplaints(watched);
    } finally {
      await relay.close();
      await own.close();
    }
  });

  test('a file picked again after a reload continues where the computer stopped', async () => {
    const { page, relay } = await openThrottled();
    try {
      await page.setInputFiles('#files', big);
      await page.click('#upload');
      await progressPast(page, 40);
      await page.reload({ waitUntil: 'load' });
      const beforeReload = requestsOf(relay);
      const id = /\/uploads\/([0-9a-f]{32})/.exec(relay.heads.find((line) => line.startsWith('PUT ')))[1];

      await page.setInputFiles('#files', big);
      await page.click('#upload');
      assert.deepEqual(await finished(page), { status: '完成：1 个成功\n✓ 已保存：big.bin', progress: 100 });
      const afterReload = requestsOf(relay).slice(beforeReload.length);
      assert.equal(afterReload[0], 'GET');
      assert.ok(afterReload[1] > bigSize * 0.3, `continued at ${afterReload[1]}`);
      assert.ok(
        relay.heads.filter((line) => line.startsWith('PUT ')).every((line) => line.includes(`/uploads/${id}?`)),
        'one id throughout',
      );
      await waitFor(() => fixture.receiver.lines().some((line) => line.startsWith('继续接收：big.bin')), 'the continue line');
      assert.deepEqual(await stored(page), []);
      await assertStoredOnce(relay);
    } finally {
      await page.close();
      await relay.close();
    }
  });
});

// A request straight to the receiver, as the page would send it.
function direct(method, route, body = Buffer.alloc(0)) {
  const url = new URL(route, fixture.receiver.url);
  return new Promise((resolve, reject) => {
    const request = http.request(url, {
      method,
      headers: { Origin: url.origin, 'Content-Type': 'application/octet-stream', 'Content-Length': body.length },
    });
    request.on('response', (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, offset: response.headers['upload-offset'] }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

describe('an id kept from an earlier visit', () => {
  const small = 'small.bin';
  const smallSize = 3 * mebibyte + 17;
  const held = mebibyte + 5;
  // What the computer holds for the kept id before the page asks, the offsets the page sends
  // from, whether it keeps the id, and the answers the browser reports as failed loads.
  const cases = [
    { name: 'held for this file', plant: { name: small, size: smallSize }, puts: [held], sameId: true, failed: [] },
    { name: 'unknown to the computer', plant: null, puts: [0], sameId: true, failed: [/status of 404/] },
    {
      name: 'held for another size',
      plant: { name: small, size: smallSize + 1 },
      puts: [0],
      sameId: false,
      failed: [],
    },
    {
      name: 'held for another name',
      plant: { name: 'other.bin', size: smallSize },
      puts: [held, 0],
      sameId: false,
      failed: [/status of 409/],
    },
    // Saved, but the phone never read the answer: asking tells the name, and no second copy goes.
    {
      name: 'saved, its answer lost',
      plant: { name: small, size: smallSize, whole: true },
      puts: [],
      sameId: true,
      failed: [],
    },
  ];

  // A first visit, offline: the page keeps an id of its own for the file, and nothing reaches the
  // computer. Answers the id.
  async function firstVisit(relay, source) {
    const watched = await watchedPage(fixture.browser.context);
    const { page, requests } = watched;
    try {
      await page.goto(relay.url, { waitUntil: 'load' });
      const devtools = await fixture.browser.context.newCDPSession(page);
      await devtools.send('Network.enable');
      await devtools.send('Network.emulateNetworkConditions', { ...throttled, offline: true });
      await page.setInputFiles('#files', source);
      await page.click('#upload');
      await pausedStatus(page, 5000);
      await assertNoComplaints(watched, [/ERR_INTERNET_DISCONNECTED/]);
      const put = requests.find((line) => line.startsWith('PUT ') && line.includes('/uploads/'));
      return /\/uploads\/([0-9a-f]{32})\?/.exec(put)[1];
    } finally {
      await page.close();
    }
  }

  for (const { name, plant, puts, sameId, failed } of cases) {
    test(name, async () => {
      const source = path.join(fixture.scratch, small);
      const content = randomBytes(smallSize);
      await fs.writeFile(source, content);
      const relay = await startRelay(fixture.receiver.url);
      let page;
      try {
        const id = await firstVisit(relay, source);
        assert.deepEqual(requestsOf(relay), [], 'the first visit reached the computer');
        if (plant) {
          const query = `?name=${encodeURIComponent(plant.name)}&size=${plant.size}&offset=0`;
          if (plant.whole) {
            assert.equal((await direct('PUT', `uploads/${id}${query}`, content)).status, 201);
            await fs.rm(path.join(fixture.folder, small));
          } else {
            const answer = await direct('PUT', `uploads/${id}${query}`, content.subarray(0, held));
            assert.deepEqual(answer, { status: 200, offset: String(held) });
          }
        }
        const watched = await watchedPage(fixture.browser.context);
        page = watched.page;
        await page.goto(relay.url, { waitUntil: 'load' });
        await page.setInputFiles('#files', source);
        await page.click('#upload');
        assert.deepEqual(await finished(page), { status: `完成：1 个成功\n✓ 已保存：${small}`, progress: 100 });
        const asked = relay.heads.find((line) => line.includes('/uploads/'));
        assert.ok(asked.startsWith(`GET /${token()}/uploads/${id} `), `asks about the kept id before sending: ${asked}`);
        assert.deepEqual(
          requestsOf(relay).filter((entry) => entry !== 'GET'),
          puts,
        );
        const lastPut = relay.heads.filter((line) => line.startsWith('PUT ')).at(-1);
        if (puts.length > 0) assert.equal(lastPut.includes(`/uploads/${id}?`), sameId, lastPut);
        assert.deepEqual(await stored(page), []);
        const saved = path.join(fixture.folder, small);
        if (plant?.whole) {
          assert.deepEqual(await fs.readdir(fixture.folder), [], 'no second copy');
        } else {
          assert.ok((await fs.readFile(saved)).equals(content), 'stored byte for byte');
          await fs.rm(saved);
        }
        if (plant && !sameId) assert.deepEqual(await direct('DELETE', `uploads/${id}`), { status: 200, offset: undefined });
        assert.deepEqual(await fs.readdir(fixture.folder), []);
        await assertNoComplaints(watched, failed);
      } finally {
        await page?.close();
        await relay.close();
      }
    });
  }
});
