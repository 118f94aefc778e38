// The whole road of an upload: `quindle receive` on 127.0.0.1, its printed
// address opened in the system chromium, files chosen and sent by the page,
// and the receive folder, the quarantine stamps and the terminal read back.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { assertNoComplaints, launchBrowser, pausedPattern, startQuindle, waitFor, watchedPage } from './harness.mjs';

let browser;
let scratch;

before(async () => {
  browser = await launchBrowser();
  scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-e2e-'));
});

after(async () => {
  await browser?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

// `quindle receive` into a fresh folder.
async function startReceiver(name) {
  const folder = path.join(scratch, name);
  await fs.mkdir(folder);
  return { folder, ...(await startQuindle(['receive', '--bind', '127.0.0.1', '--dir', folder])) };
}

async function openPage(url) {
  const watched = await watchedPage(browser.context);
  const response = await watched.page.goto(url, { waitUntil: 'load' });
  assert.equal(response.status(), 200);
  return watched;
}

async function finalStatus(page, timeout = 120000) {
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'), null, {
    timeout,
  });
  return page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    progress: document.getElementById('progress').value,
  }));
}

const entries = async (folder) => (await fs.readdir(folder)).sort();

function quarantine(file) {
  const options = ['--absolute-names', '--only-values', '-n', 'user.com.apple.quarantine'];
  return execFileSync('getfattr', [...options, file], { encoding: 'utf8' });
}

// Source files on disk, each given as content or, for a sparse file, as a size. Files
// chosen by path reach the page without a copy through the driver, which is slow for megabytes.
async function sources(name, files) {
  const folder = path.join(scratch, `${name}-sources`);
  await fs.mkdir(folder);
  for (const [file, content] of Object.entries(files)) {
    if (typeof content === 'number') {
      await fs.writeFile(path.join(folder, file), '');
      await fs.truncate(path.join(folder, file), content);
    } else {
      await fs.writeFile(path.join(folder, file), content);
    }
  }
  return Object.keys(files).map((file) => path.join(folder, file));
}

describe('receiving end to end', () => {
  test('chosen files are stored byte for byte, stamped, and a taken name is numbered', async () => {
    const receiver = await startReceiver('store');
    try {
      await fs.writeFile(path.join(receiver.folder, 'report.pdf'), 'an older report');
      const chosen = await sources('store', {
        '照片 夏天.jpg': randomBytes(3 << 20),
        'my holiday notes.txt': 'a line\nanother line\n',
        'empty.dat': '',
        'report.pdf': randomBytes(20000),
      });
      const watched = await openPage(receiver.url);
      const { page } = watched;
      const started = Math.floor(Date.now() / 1000);
      await page.setInputFiles('#files', chosen);
      await page.click('#upload');
      assert.deepEqual(await finalStatus(page), {
        status:
          '完成：4 个成功\n✓ 已保存：照片 夏天.jpg\n✓ 已保存：my holiday notes.txt\n✓ 已保存：empty.dat\n' +
          '✓ 已保存：report (2).pdf',
        progress: 100,
      });
      const finished = Math.ceil(Date.now() / 1000);

      // No temporary name is left, and the file that was there is untouched.
      assert.deepEqual(await entries(receiver.folder), [
        'empty.dat',
        'my holiday notes.txt',
        'report (2).pdf',
        'report.pdf',
        '照片 夏天.jpg',
      ]);
      assert.equal(await fs.readFile(path.join(receiver.folder, 'report.pdf'), 'utf8'), 'an older report');
      const stored = ['照片 夏天.jpg', 'my holiday notes.txt', 'empty.dat', 'report (2).pdf'];
      for (const [index, name] of stored.entries()) {
        const file = path.join(receiver.folder, name);
        const sent = await fs.readFile(chosen[index]);
        assert.ok((await fs.readFile(file)).equals(sent), `${name} differs from what was sent`);
        const stamp = quarantine(file);
        const match = /^0083;([0-9a-f]+);Quindle;$/.exec(stamp);
        assert.ok(match, `${name}: ${stamp}`);
        const seconds = parseInt(match[1], 16);
        assert.ok(seconds >= started && seconds <= finished, `${name}: stamped at ${seconds}`);
      }
      await waitFor(() => receiver.lines().includes('已收到：report (2).pdf'), 'the last saved line');
      for (const name of stored) assert.ok(receiver.lines().includes(`已收到：${name}`), name);
      await assertNoComplaints(watched);
    } finally {
      assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
    }
  });

  // The refusal comes back while the browser is still sending a body of 64 MB.
  test('a name the server refuses is reported with its text', async () => {
    const receiver = await startReceiver('refuse');
    try {
      const watched = await openPage(receiver.url);
      const { page } = watched;
      const [colon, hidden] = await sources('refuse', { 'a:b.txt': 64 << 20, '.hidden': 'small' });
      await page.setInputFiles('#files', colon);
      await page.click('#upload');
      assert.deepEqual(await finalStatus(page), {
        status: '完成：0 个成功，1 个失败\n✕ a:b.txt：文件名无效，请更名后重试',
        progress: 0,
      });
      await page.setInputFiles('#files', hidden);
      await page.click('#upload');
      assert.equal((await finalStatus(page)).status, '完成：0 个成功，1 个失败\n✕ .hidden：文件名无效，请更名后重试');
      assert.deepEqual(await entries(receiver.folder), []);
      const refused = /Failed to load resource: the server responded with a status of 400 \(Bad Request\)$/;
      await assertNoComplaints(watched, [refused]);
    } finally {
      assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
    }
  });

  test('stopping the receiver mid-upload pauses the file and leaves nothing', async () => {
    const receiver = await startReceiver('stop');
    try {
      await stopMidUpload(receiver);
    } finally {
      await receiver.stop();
    }
  });
});

// A slow upload of 200 MB, cut off by SIGINT once its first megabyte is on disk.
async function stopMidUpload(receiver) {
  const [big] = await sources('stop', { 'big.bin': 200 << 20 });
  const watched = await openPage(receiver.url);
  const { page, requests } = watched;
  // Slow enough that the upload is surely still running when the signal comes.
  const devtools = await browser.context.newCDPSession(page);
  await devtools.send('Network.enable');
  await devtools.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: 0,
    downloadThroughput: -1,
    uploadThroughput: 5 * 1024 * 1024,
  });
  await page.setInputFiles('#files', big);
  await page.click('#upload');
  await waitFor(async () => {
    for (const name of await fs.readdir(receiver.folder)) {
      if (!name.startsWith('.quindle-upload-')) continue;
      const info = await fs.stat(path.join(receiver.folder, name)).catch(() => null);
      if (info?.size > 1024 * 1024) return true;
    }
    return false;
  }, 'the first megabyte in the temporary file', 60000);

  assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
  const stoppedAt = requests.length;
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('已暂停：'), null, {
    timeout: 30000,
  });
  const paused = pausedPattern('big.bin', '210 MB', 'unanswered');
  assert.match(await page.evaluate(() => document.getElementById('status').textContent), paused);
  assert.deepEqual(await entries(receiver.folder), []);
  assert.equal(receiver.lines().filter((line) => line).at(-1), '接收已关闭，原二维码已失效');

  // With the receiver gone the page keeps asking, and the file stays paused rather than failed.
  const asked = () => requests.slice(stoppedAt).filter((line) => /^GET .*\/uploads\/[0-9a-f]{32}$/.test(line));
  await waitFor(() => asked().length >= 2, 'two questions to the stopped receiver', 30000);
  assert.match(await page.evaluate(() => document.getElementById('status').textContent), paused);
  assert.equal(await page.evaluate(() => document.getElementById('upload').disabled), true);
  const cutOff = /Failed to load resource: net::ERR_CONNECTION_(REFUSED|RESET|CLOSED|ABORTED)$/;
  await assertNoComplaints(watched, [cutOff]);
}
