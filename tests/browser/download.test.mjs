// The LAN share in the system chromium: `quindle send` on 127.0.0.1 offers two
// files (one with a Chinese name) and a folder (nested files, an empty file, a
// symbolic link); the page loads under the policy, every item downloads through
// its link, the files arrive byte for byte, the zip unpacks to the same tree,
// and every completed download is counted in the share's terminal lines. A text
// offered with `quindle send --text` is shown literally, its web address is a link,
// and its copy button puts the exact text on the asynchronous clipboard; without one, on
// a LAN address, copy-lan.netns.mjs tests it.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  assertNoComplaints,
  contentSecurityPolicy,
  describeTree,
  launchBrowser,
  pageSettled,
  startQuindle,
  waitFor,
  watchedPage,
} from './harness.mjs';

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts');

let browser;
let scratch;
let share;

// `quindle send` over the items.
const startShare = (items) => startQuindle(['send', '--bind', '127.0.0.1', ...items]);

before(async () => {
  scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-download-'));
  await fs.mkdir(artifacts, { recursive: true });
  const source = path.join(scratch, 'source');
  const folder = path.join(source, '旅行 照片');
  await fs.mkdir(path.join(folder, '第一天', '晚上'), { recursive: true });
  await fs.writeFile(path.join(source, 'report.pdf'), randomBytes(1500000));
  await fs.writeFile(path.join(source, '会议 记录.txt'), '第一项：下载\n');
  await fs.writeFile(path.join(folder, 'cover.jpg'), randomBytes(200000));
  await fs.writeFile(path.join(folder, '第一天', '晚上', '海边.jpg'), randomBytes(90000));
  await fs.writeFile(path.join(folder, '空.txt'), '');
  await fs.symlink('cover.jpg', path.join(folder, '封面'));
  share = await startShare([
    path.join(source, 'report.pdf'),
    path.join(source, '会议 记录.txt'),
    folder,
  ]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (share) await share.stop();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

describe('download page', () => {
  test('loads under the policy and lists every item', async () => {
    const { page, problems } = await watchedPage(browser.context);
    const response = await page.goto(share.url, { waitUntil: 'load' });
    assert.equal(response.status(), 200);
    assert.equal(response.headers()['content-security-policy'], contentSecurityPolicy);
    assert.equal(await page.title(), 'Quindle · 发到手机');
    assert.equal(await page.locator('small').innerText(), 'QUINDLE / 局域网直传');
    assert.equal(await page.locator('h1').innerText(), '把文件，存到手机。');
    assert.equal(await page.locator('main > p').innerText(), '点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。');
    assert.equal(await page.locator('footer').innerText(), '链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。');
    assert.deepEqual(await page.locator('.name').allInnerTexts(), ['report.pdf', '会议 记录.txt', '旅行 照片.zip']);
    assert.deepEqual(await page.locator('.size').allInnerTexts(), ['1.5 MB', '19 字节', '290 KB']);
    // Nothing overflows the phone's width.
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
    await pageSettled(page);
    assert.deepEqual(problems, []);
    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    await page.screenshot({ path: path.join(artifacts, 'download-page.png'), fullPage: true });
    await page.close();
  });

  test('every link downloads its item whole, and each completed download is counted', async () => {
    const { page } = await watchedPage(browser.context);
    await page.goto(share.url, { waitUntil: 'load' });
    const saved = path.join(scratch, 'saved');
    await fs.mkdir(saved);
    const names = [];
    for (const link of await page.locator('li a').all()) {
      const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
      assert.equal(await download.failure(), null);
      names.push(download.suggestedFilename());
      await download.saveAs(path.join(saved, download.suggestedFilename()));
    }
    assert.deepEqual(names, ['report.pdf', '会议 记录.txt', '旅行 照片.zip']);
    const source = path.join(scratch, 'source');
    for (const name of ['report.pdf', '会议 记录.txt'])
      assert.ok((await fs.readFile(path.join(saved, name))).equals(await fs.readFile(path.join(source, name))), name);

    const unpacked = path.join(scratch, 'unpacked');
    await fs.mkdir(unpacked);
    execFileSync('unzip', ['-qq', path.join(saved, '旅行 照片.zip'), '-d', unpacked]);
    const tree = await describeTree(unpacked);
    assert.deepEqual(tree, await describeTree(path.join(source, '旅行 照片')));
    assert.equal(tree['封面'], 'link -> cover.jpg');
    assert.equal(tree['空.txt'], '');

    const counted = () => share.lines().filter((line) => line.startsWith('已下载：'));
    await waitFor(() => counted().length === 3, 'three download lines');
    assert.deepEqual(counted().sort(), ['已下载：report.pdf', '已下载：会议 记录.txt', '已下载：旅行 照片.zip'].sort());
    await page.close();
  });

  test('ending the share ends the address', async () => {
    const url = share.url;
    const end = await share.stop();
    share = null;
    assert.deepEqual(end, { code: 0, signal: null });
    const { page } = await watchedPage(browser.context);
    await assert.rejects(page.goto(url), /ERR_CONNECTION_REFUSED/);
    await page.close();
  });
});

describe('a text on the download page', () => {
  const address = 'https://example.com/a?b=1&c=2';
  const text = `第一行 😀 <script>alert(1)</script> <b>不是粗体</b>\n看 ${address}。\n\x1b[31m红色\x1b[0m 末行`;
  let textShare;

  before(async () => {
    textShare = await startQuindle(['send', '--bind', '127.0.0.1', '--text', text]);
  });
  after(async () => {
    if (textShare) assert.deepEqual(await textShare.stop(), { code: 0, signal: null });
  });

  // Opens the share's page, keeping the dialogs it opens.
  async function openPage() {
    const watched = await watchedPage(browser.context);
    const dialogs = [];
    watched.page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
    await watched.page.goto(textShare.url, { waitUntil: 'load' });
    await pageSettled(watched.page);
    return { ...watched, dialogs };
  }

  test('is shown literally with its web address as a link, under the policy', async () => {
    const watched = await openPage();
    const { page } = watched;
    const box = page.locator('pre.words');
    assert.equal(await box.count(), 1);
    assert.equal(await box.evaluate((element) => element.textContent), text);
    // Only text nodes and the one link: no markup of the text became an element.
    assert.deepEqual(await box.evaluate((element) => [...element.querySelectorAll('*')].map((child) => child.tagName)), ['A']);
    const link = box.locator('a');
    assert.equal(await link.getAttribute('href'), address);
    assert.equal(await link.textContent(), address);
    assert.equal(await page.evaluate(() => document.scripts.length), 2);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
    assert.deepEqual(watched.dialogs, []);
    await assertNoComplaints(watched);
    await page.screenshot({ path: path.join(artifacts, 'download-text.png'), fullPage: true });
    await page.close();
  });

  test('is copied exactly by the asynchronous clipboard', async () => {
    const origin = new URL(textShare.url).origin;
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
    const watched = await openPage();
    const { page } = watched;
    await page.evaluate(() => navigator.clipboard.writeText('something else'));
    await page.locator('button.copy').click();
    await waitFor(async () => (await page.locator('.said').textContent()) !== '', 'an answer');
    assert.equal(await page.locator('.said').textContent(), '已复制');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
    await assertNoComplaints(watched);
    await page.close();
  });

  test('is fetched as plain text through its link', async () => {
    const { page } = await openPage();
    const href = await page.locator('.tools a').getAttribute('href');
    const answer = await page.evaluate(async (relative) => {
      const response = await fetch(relative);
      return { type: response.headers.get('content-type'), body: await response.text() };
    }, href);
    assert.deepEqual(answer, { type: 'text/plain; charset=utf-8', body: text });
    await page.close();
  });
});
