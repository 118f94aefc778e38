// The page's upload across a real link that goes down for longer than the receiver's idle time-out.
// Run by link-down.sh inside the browser's network namespace: `quindle receive` runs in the other
// one, behind a shaped veth pair, and this side of the pair is taken down mid-upload.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, pausedPattern, waitFor, watchedPage } from './harness.mjs';

const need = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must be set; run this through link-down.sh`);
  return value;
};
const quindle = need('QUINDLE_BINARY');
const receiverNetns = need('QUINDLE_RECEIVER_NETNS');
const receiverAddress = need('QUINDLE_RECEIVER_ADDRESS');
const link = need('QUINDLE_LINK');

const mebibyte = 1024 * 1024;
const bigSize = 64 * mebibyte;
const idleTimeout = 30000;
// Longer than the idle time-out, so the receiver ends the connection while nothing can reach it.
const downFor = 35000;
const pausedLine = /^已暂停：big\.bin（已收到 ([0-9.]+ (?:B|KB|MB))），手机回到页面后自动继续$/;
const continuedLine = /^继续接收：big\.bin，从 ([0-9.]+ (?:B|KB|MB)) 起$/;
// With its own link down the browser may take itself as offline, or only see the computer not answer.
const pausedStatus = pausedPattern('big.bin', '67.1 MB', 'either');

let scratch;
let receiver;
let browser;

// `quindle receive` in the receiver's namespace, each line it prints kept with when it came.
async function startReceiver(folder) {
  const args = [`--net=${receiverNetns}`, quindle, 'receive', '--bind', receiverAddress, '--dir', folder];
  const child = spawn('nsenter', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let partial = '';
  let errors = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => {
    const parts = (partial + text).split(/\r?\n|\r/);
    partial = parts.pop();
    for (const line of parts) lines.push({ at: Date.now(), line });
  });
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => (errors += text));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const found = (pattern) => lines.find(({ line }) => pattern.test(line));
  const url = await waitFor(() => found(/^http:\/\//)?.line, 'the address').catch((error) => {
    child.kill('SIGKILL');
    throw new Error(`${error.message}; stderr: ${errors}`);
  });
  return {
    url,
    found,
    text: () => lines.map(({ line }) => line).join('\n'),
    async stop() {
      child.kill('SIGINT');
      const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
      const end = await exited;
      clearTimeout(timer);
      return end;
    },
  };
}

const setLink = (state) => execFileSync('ip', ['link', 'set', link, state]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const digest = async (file) => createHash('sha256').update(await fs.readFile(file)).digest('hex');
const statusOf = (page) => page.evaluate(() => document.getElementById('status').textContent);

before(async () => {
  scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-link-down-'));
  await fs.mkdir(path.join(scratch, 'received'));
  await fs.writeFile(path.join(scratch, 'big.bin'), randomBytes(bigSize));
  receiver = await startReceiver(path.join(scratch, 'received'));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  try {
    if (receiver) assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
  } finally {
    if (scratch) await fs.rm(scratch, { recursive: true, force: true });
  }
});

test('an upload outlives its link going down for longer than the idle time-out', async () => {
  const folder = path.join(scratch, 'received');
  const watched = await watchedPage(browser.context);
  const { page, problems, requests } = watched;
  await page.goto(receiver.url, { waitUntil: 'load' });
  await page.setInputFiles('#files', path.join(scratch, 'big.bin'));
  await page.click('#upload');
  await page.waitForFunction(() => document.getElementById('progress').value >= 25, null, { timeout: 60000 });
  assert.equal(receiver.found(pausedLine), undefined, `paused before the link went down:\n${receiver.text()}`);

  setLink('down');
  const downAt = Date.now();
  let pageSawPause = false;
  try {
    // Down for the whole period, and past it until the receiver gives the connection up; bounded.
    const down = () => Date.now() - downAt;
    while (down() < downFor || (!receiver.found(pausedLine) && down() < downFor + 15000)) {
      if (!pageSawPause) pageSawPause = pausedStatus.test(await statusOf(page));
      await sleep(200);
    }
  } finally {
    setLink('up');
  }
  const upAt = Date.now();

  const paused = receiver.found(pausedLine);
  assert.ok(paused, `no pause line while the link was down:\n${receiver.text()}`);
  // The receiver ended the connection at its idle time-out, not at the first quiet moment.
  assert.ok(paused.at - downAt >= idleTimeout - 2000, `paused ${paused.at - downAt} ms after the link went down`);
  const held = pausedLine.exec(paused.line)[1];
  assert.notEqual(held, '0 B', 'the bytes read before the link went down were kept');
  assert.ok(pageSawPause, 'the page never showed the file as paused while the link was down');

  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'), null, {
    timeout: 90000,
  });
  assert.equal(await statusOf(page), '完成：1 个成功\n✓ 已保存：big.bin');

  // It went on from what the receiver held when it paused, with a request made after the link came back.
  const continued = receiver.found(continuedLine);
  assert.ok(continued && continued.at >= upAt, `no continue line after the link came up:\n${receiver.text()}`);
  assert.equal(continuedLine.exec(continued.line)[1], held);
  const offsets = requests
    .filter((line) => line.startsWith('PUT ') && line.includes('/uploads/'))
    .map((line) => Number(/[?&]offset=([0-9]+)/.exec(line)[1]));
  assert.equal(offsets[0], 0);
  assert.ok(offsets.length >= 2 && offsets.at(-1) > 0, `PUT offsets ${offsets}`);

  assert.deepEqual(await fs.readdir(folder), ['big.bin']);
  assert.equal(await digest(path.join(folder, 'big.bin')), await digest(path.join(scratch, 'big.bin')));

  // Loads cut off by the link are the browser's own complaints; nothing else may be.
  const unexpected = problems.filter((line) => !/Failed to load resource: net::ERR_/.test(line));
  assert.deepEqual(unexpected, [], 'console problems');
  console.log(
    `paused ${paused.at - downAt} ms after the link went down, holding ${held}; ` +
      `finished ${Math.round((Date.now() - upAt) / 1000)} s after the link came up; PUT offsets ${offsets}`,
  );
  await page.close();
});
