// The upload page as `quindle receive` serves it on 127.0.0.1, in the system
// chromium: it must load under the receiver's content security policy without a complaint, start in its documented state,
// list a choice of files, ignore a cancelled picker, continue a file after a broken
// connection and leave the size of a file to the computer.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  assertNoComplaints,
  closeReceiver,
  contentSecurityPolicy,
  openReceiver,
  pageSettled,
  pausedPattern,
  platform,
  startQuindle,
  startRelay,
  watchedPage,
} from './harness.mjs';

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts');
const initialStatus = '先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。';

let browser;
let receiver;
let scratch;
let folder;

before(async () => {
  ({ scratch, folder, receiver, browser } = await openReceiver('page'));
  await fs.mkdir(artifacts, { recursive: true });
});

after(() => closeReceiver({ scratch, receiver, browser }));

async function open() {
  const watched = await watchedPage(browser.context);
  const response = await watched.page.goto(receiver.url, { waitUntil: 'load' });
  assert.equal(response.status(), 200);
  return { ...watched, response };
}

const state = (page) =>
  page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    upload: document.getElementById('upload').textContent,
    uploadDisabled: document.getElementById('upload').disabled,
    progress: document.getElementById('progress').value,
  }));

const uploads = (requests) => requests.filter((line) => !line.startsWith('GET '));

describe('upload page', () => {
  test('loads under the policy without console errors or violations', async () => {
    const watched = await open();
    const { page, response, requests } = watched;
    assert.equal(response.headers()['content-security-policy'], contentSecurityPolicy);
    assert.equal(response.headers()['content-type'], 'text/html; charset=utf-8');
    const dumped = execFileSync(process.env.QUINDLE_DUMP_PAGE, { maxBuffer: 1 << 20 });
    assert.ok((await response.body()).equals(dumped), 'the receiver serves the page byte for byte');
    assert.equal(await page.title(), platform.texts.uploadTitle);
    await pageSettled(page);
    await assertNoComplaints(watched);
    assert.deepEqual(
      requests.filter((line) => !line.endsWith('/favicon.ico')),
      [`GET ${receiver.url}`],
    );
    await page.screenshot({ path: path.join(artifacts, 'initial.png') });

    // The watch itself must be able to see a violation, or the checks above prove nothing.
    await page.evaluate(() => {
      const probe = document.createElement('img');
      probe.src = '/probe.gif'; // images come only from data: (the page's icon)
      document.body.append(probe);
    });
    await page.waitForFunction(() => window.__violations.length > 0);
    assert.match((await page.evaluate(() => window.__violations))[0], /^img-src http:\/\/127\.0\.0\.1:[0-9]+\/probe\.gif$/);
    await page.close();
  });

  test('starts with nothing chosen and the upload button disabled', async () => {
    const { page } = await open();
    assert.deepEqual(await state(page), {
      status: initialStatus,
      upload: '开始上传',
      uploadDisabled: true,
      progress: 0,
    });
    assert.equal(await page.locator('#pickPhotos').innerText(), '选择图片\n相册图片 · 支持多选');
    assert.equal(await page.locator('#pickFiles').innerText(), '选择文件\n视频、文档等');
    assert.equal(await page.locator('#photos').getAttribute('accept'), 'image/*');
    assert.equal(await page.locator('h1').innerText(), platform.texts.uploadHeading);
    assert.equal(
      await page.locator('footer').innerText(),
      `${platform.texts.uploadFooterSaved}\n${platform.texts.uploadFooterNetwork}\n局域网 HTTP 传输不加密，请在可信网络中使用。`,
    );
    const source = execFileSync(process.env.QUINDLE_DUMP_PAGE, { maxBuffer: 1 << 20 }).toString('utf8');
    for (const word of platform.neverShown) assert.equal(source.includes(word), false, word);
    assert.equal(await page.locator('#photos').isVisible(), false);
    assert.equal(await page.locator('#files').isVisible(), false);
    await page.close();
  });

  test('a choice lists the files and replaces the earlier choice', async () => {
    const { page } = await open();
    const file = (name, text) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(text) });
    await page.setInputFiles('#files', [file('a.txt', 'a'), file('照片 2.jpg', 'bb'), file('c d.pdf', '')]);
    assert.deepEqual(await state(page), {
      status: '已选 3 项，点击开始上传\na.txt\n照片 2.jpg\nc d.pdf',
      upload: '开始上传',
      uploadDisabled: false,
      progress: 0,
    });
    // Line breaks in the status are shown as lines.
    assert.equal(await page.locator('#status').innerText(), '已选 3 项，点击开始上传\na.txt\n照片 2.jpg\nc d.pdf');
    await page.screenshot({ path: path.join(artifacts, 'selected.png') });

    await page.setInputFiles('#photos', [{ name: 'IMG_0001.png', mimeType: 'image/png', buffer: Buffer.from('x') }]);
    assert.equal((await state(page)).status, '已选 1 项，点击开始上传\nIMG_0001.png');
    await page.close();
  });

  test('a cancelled picker changes nothing', async () => {
    const { page, requests } = await open();
    await page.setInputFiles('#files', [{ name: 'keep.txt', mimeType: 'text/plain', buffer: Buffer.from('k') }]);
    const chosen = await state(page);

    // Pressing a pick button clears its input before the picker opens.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#pickFiles')]);
    assert.equal(await page.evaluate(() => document.getElementById('files').files.length), 0);
    await chooser.setFiles([]);
    assert.deepEqual(await state(page), chosen);

    // An empty change on the other input, as some browsers report a cancel.
    await page.setInputFiles('#photos', []);
    assert.deepEqual(await state(page), chosen);
    assert.deepEqual(uploads(requests), []);
    await page.close();
  });

  test('a broken connection pauses the file, which then continues by itself', async () => {
    // Half the body reaches the computer before the line is cut.
    const relay = await startRelay(receiver.url);
    relay.bodyLimit = 1000;
    const watched = await watchedPage(browser.context);
    const { page, requests } = watched;
    try {
      await page.goto(relay.url, { waitUntil: 'load' });
      const content = randomBytes(2000);
      await page.setInputFiles('#files', [{ name: 'broken.txt', mimeType: 'text/plain', buffer: content }]);
      await page.click('#upload');
      // The browser has sent the whole body, of which the relay forwarded the first half.
      await page.waitForFunction(() => document.getElementById('progress').value === 100, null, { polling: 50 });
      assert.equal(relay.bodyBytes, 1000);
      // Down until the page has noticed: the browser sends a request cut on a connection it had
      // used before again by itself, and here it is refused.
      relay.cut();
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('已暂停：'), null, {
        polling: 50,
      });
      assert.deepEqual(await state(page), {
        status: '已暂停：broken.txt（2 KB / 2 KB）\n电脑没有响应，恢复后自动继续',
        upload: '开始上传',
        uploadDisabled: true,
        progress: 100,
      });
      relay.bodyLimit = Infinity;
      await relay.mend();
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'), null, {
        polling: 50,
      });
      assert.deepEqual(await state(page), {
        status: '完成：1 个成功\n✓ 已保存：broken.txt',
        upload: '再次上传所选文件',
        uploadDisabled: false,
        progress: 100,
      });
      // The second attempt asked what the computer held, and sent on from there.
      const sent = requests
        .filter((line) => line.includes('/uploads/'))
        .map((line) => (line.startsWith('PUT ') ? `PUT ${/[?&]offset=([0-9]+)/.exec(line)[1]}` : line.split(' ')[0]));
      assert.deepEqual(sent, ['PUT 0', 'GET', 'PUT 1000']);
      assert.ok((await fs.readFile(path.join(folder, 'broken.txt'))).equals(content));
      assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), []);
      await fs.rm(path.join(folder, 'broken.txt'));
      await assertNoComplaints(watched, [/net::ERR_CONNECTION_REFUSED/]);
    } finally {
      await page.close();
      await relay.close();
    }
  });

  // The receiver stopped while a file was on its way: the page, shown and online, says that the
  // computer does not answer, not that the user left the page.
  test('a receiver that stops mid-file leaves the page saying the computer does not answer', async () => {
    const gone = await startQuindle(['receive', '--bind', '127.0.0.1', '--dir', folder]);
    const relay = await startRelay(gone.url);
    relay.bodyLimit = 1000;
    const watched = await watchedPage(browser.context);
    const { page } = watched;
    try {
      await page.goto(relay.url, { waitUntil: 'load' });
      await page.setInputFiles('#files', [
        { name: 'stopped.txt', mimeType: 'text/plain', buffer: randomBytes(2000) },
      ]);
      await page.click('#upload');
      await page.waitForFunction(() => document.getElementById('progress').value === 100, null, { polling: 50 });
      assert.deepEqual(await gone.stop(), { code: 0, signal: null });
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('已暂停：'), null, {
        polling: 50,
      });
      assert.match(
        await page.evaluate(() => document.getElementById('status').textContent),
        pausedPattern('stopped.txt', '2 KB', 'unanswered'),
      );
      // The stop took what had arrived with it.
      assert.deepEqual(await fs.readdir(folder), []);
    } finally {
      await page.close();
      await relay.close();
    }
  });

  // The page has no limit of its own: a file of 1 TB is offered, and refused by the computer, which
  // holds at most 256 GB of unfinished uploads, in its own words.
  test('a file beyond what the computer takes is refused by the computer, not the page', async () => {
    const huge = path.join(scratch, 'huge.bin');
    await fs.writeFile(huge, '');
    await fs.truncate(huge, 1e12);
    const watched = await open();
    const { page, requests } = watched;

    await page.setInputFiles('#files', huge);
    assert.equal((await state(page)).status, '已选 1 项，点击开始上传\nhuge.bin');
    await page.click('#upload');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'));
    assert.deepEqual(await state(page), {
      status: '完成：0 个成功，1 个失败\n✕ huge.bin：未完成的上传合计不能超过 256 GB',
      upload: '再次上传所选文件',
      uploadDisabled: false,
      progress: 0,
    });
    for (const id of ['pickPhotos', 'pickFiles', 'photos', 'files'])
      assert.equal(await page.evaluate((id) => document.getElementById(id).disabled, id), false, id);
    await page.screenshot({ path: path.join(artifacts, 'refused.png') });
    const sent = uploads(requests);
    assert.equal(sent.length, 1);
    assert.match(sent[0], /^PUT http:\/\/127\.0\.0\.1:[0-9]+\/[^/]+\/uploads\/[0-9a-f]{32}\?name=huge\.bin&size=1000000000000&offset=0$/);
    // Refused for good: a later choice of the same file starts afresh.
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), []);
    assert.deepEqual(await fs.readdir(folder), []);
    await assertNoComplaints(watched, [/status of 413/]);
    await page.close();
  });
});
