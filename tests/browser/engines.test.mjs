// Both pages in the engine QUINDLE_ENGINE names (chromium, firefox or webkit), at a phone's width,
// against `quindle receive` and `quindle send` on 127.0.0.1: an upload under a Chinese name, an
// upload that continues after its line was cut, a text sent, every item of a share downloaded
// whole, a shared text shown and copied, and the language switch kept by the engine. No engine may
// complain on the console.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchEngine, phone } from './engines.mjs';
import { describeTree, startQuindle, startRelay, waitFor } from './harness.mjs';

const engineName = process.env.QUINDLE_ENGINE ?? 'chromium';
const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts', engineName);

let engine;
let scratch;

before(async () => {
  scratch = await fs.mkdtemp(path.join(os.tmpdir(), `quindle-${engineName}-`));
  await fs.mkdir(artifacts, { recursive: true });
  engine = await launchEngine(engineName);
  console.log(`engine: ${engine.name} ${engine.version}`);
});

after(async () => {
  await engine?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

// Every complaint of the page, less those matching one of the failures the test caused on purpose.
async function assertQuiet(page, caused = []) {
  const complaints = await page.complaints();
  assert.deepEqual(
    complaints.filter((line) => !caused.some((pattern) => pattern.test(line))),
    [],
    `${engineName} complained`,
  );
}

const textOf = (page, id) => page.evaluate((id) => document.getElementById(id).textContent, id);

async function until(page, probe, what, ...args) {
  return waitFor(() => page.evaluate(probe, ...args), what, 60000);
}

const finished = (page) =>
  until(page, () => document.getElementById('status').textContent.startsWith('完成：'), 'the end');

// The window is as wide as a phone and nothing is wider than what it shows (less a scroll bar where
// the engine draws one beside the page rather than over it).
async function assertFits(page) {
  const widths = await page.evaluate(() => ({
    window: window.innerWidth,
    page: document.documentElement.scrollWidth,
    shown: document.documentElement.clientWidth,
  }));
  assert.equal(widths.window, phone.width);
  assert.equal(widths.page, widths.shown, 'wider than the phone');
}

describe(`the upload page in ${engineName}`, () => {
  let receiver;
  let folder;

  before(async () => {
    folder = path.join(scratch, 'received');
    await fs.mkdir(folder);
    receiver = await startQuindle(['receive', '--bind', '127.0.0.1', '--dir', folder]);
  });
  after(async () => {
    if (receiver) assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
  });

  test('loads quietly at a phone width, and the watch hears a refusal, a console error and an uncaught one', async () => {
    const page = await engine.newPage();
    await page.goto(receiver.url);
    assert.equal(await textOf(page, 'upload'), '开始上传');
    await assertFits(page);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    await assertQuiet(page);
    await page.screenshot(path.join(artifacts, 'upload-page.png'));
    // Images come only from data: (the page's icon); the watch must see this one refused.
    await page.evaluate(() => {
      const probe = document.createElement('img');
      probe.src = '/probe.gif';
      document.body.append(probe);
    });
    await waitFor(async () => (await page.complaints()).some((line) => /probe\.gif/.test(line)), 'the refused image');
    await page.evaluate(() => {
      console.error('a probe of the watch');
      setTimeout(() => {
        throw new Error('an uncaught probe');
      });
    });
    for (const probe of [/a probe of the watch/, /an uncaught probe/])
      await waitFor(async () => (await page.complaints()).some((line) => probe.test(line)), `${probe}`);
    await page.close();
  });

  test('a file with a Chinese name is stored byte for byte', async () => {
    const sources = path.join(scratch, 'sources');
    await fs.mkdir(sources);
    const chosen = [path.join(sources, '照片 夏天.jpg'), path.join(sources, '会议 记录.txt')];
    await fs.writeFile(chosen[0], randomBytes(300000));
    await fs.writeFile(chosen[1], '第一项：上传\n');
    const page = await engine.newPage();
    await page.goto(receiver.url);
    await page.setFiles('#files', chosen);
    assert.equal(await textOf(page, 'status'), '已选 2 项，点击开始上传\n照片 夏天.jpg\n会议 记录.txt');
    await page.click('#upload');
    await finished(page);
    assert.equal(await textOf(page, 'status'), '完成：2 个成功\n✓ 已保存：照片 夏天.jpg\n✓ 已保存：会议 记录.txt');
    assert.deepEqual((await fs.readdir(folder)).sort(), ['会议 记录.txt', '照片 夏天.jpg']);
    for (const file of chosen) {
      const name = path.basename(file);
      assert.ok((await fs.readFile(path.join(folder, name))).equals(await fs.readFile(file)), name);
      await fs.rm(path.join(folder, name));
    }
    await waitFor(() => receiver.lines().includes('已收到：会议 记录.txt'), 'the saved line');
    assert.ok(receiver.lines().includes('已收到：照片 夏天.jpg'));
    await assertQuiet(page);
    await page.close();
  });

  test('a cut line pauses the file, which continues from what the computer holds', async () => {
    // The browser sends the whole body, of which the first half reaches the computer.
    const relay = await startRelay(receiver.url);
    relay.bodyLimit = 1000;
    const source = path.join(scratch, 'broken.txt');
    const content = randomBytes(2000);
    await fs.writeFile(source, content);
    const page = await engine.newPage();
    try {
      await page.goto(relay.url);
      await page.setFiles('#files', [source]);
      await page.click('#upload');
      await waitFor(() => relay.bodyBytes === 1000, 'half the body at the computer');
      await until(page, () => document.getElementById('progress').value === 100, 'the body sent');
      relay.cut();
      await until(page, () => document.getElementById('status').textContent.startsWith('已暂停：'), 'the pause');
      assert.equal(await textOf(page, 'status'), '已暂停：broken.txt（2 KB / 2 KB）\n电脑没有响应，恢复后自动继续');
      relay.bodyLimit = Infinity;
      await relay.mend();
      await finished(page);
      assert.equal(await textOf(page, 'status'), '完成：1 个成功\n✓ 已保存：broken.txt');
      // Asked what the computer held, and sent on from there.
      const sent = relay.heads
        .filter((line) => line.includes('/uploads/'))
        .map((line) => (line.startsWith('PUT ') ? `PUT ${/[?&]offset=([0-9]+)/.exec(line)[1]}` : line.split(' ')[0]));
      assert.deepEqual(sent, ['PUT 0', 'GET', 'PUT 1000']);
      assert.ok((await fs.readFile(path.join(folder, 'broken.txt'))).equals(content));
      await fs.rm(path.join(folder, 'broken.txt'));
      // The request the cut line refused: chromium says so on the console, the others do not.
      await assertQuiet(page, [/^console error: Failed to load resource: net::ERR_CONNECTION_REFUSED$/]);
    } finally {
      await page.close();
      await relay.close();
    }
  });

  test('a text reaches the terminal and the page says so', async () => {
    const page = await engine.newPage();
    await page.goto(receiver.url);
    const text = '会议改到明天上午十点。<b>不是粗体</b> 👋🏽';
    await page.fill('#text', text);
    await page.click('#sendText');
    await until(page, () => /^[✓✕]/.test(document.getElementById('textStatus').textContent), 'the answer');
    assert.equal(await textOf(page, 'textStatus'), '✓ 电脑已收到文字');
    assert.equal(await page.evaluate(() => document.getElementById('text').value), '');
    const printed = () => {
      const lines = receiver.lines();
      const begin = lines.lastIndexOf('-----BEGIN QUINDLE TEXT-----');
      return begin >= 0 && lines[begin + 2] === '-----END QUINDLE TEXT-----' && lines[begin + 1];
    };
    assert.equal(await waitFor(printed, 'the text in the terminal'), text);
    assert.deepEqual(await fs.readdir(folder), []);
    await assertQuiet(page);
    await page.close();
  });
  test('the switch picks English, which the engine keeps for a fresh load, and back', async () => {
    const page = await engine.newPage();
    const shown = (lang) =>
      waitFor(() => page.evaluate((lang) => document.documentElement.lang === lang, lang).catch(() => false), lang, 60000);
    await page.goto(receiver.url);
    assert.equal(await textOf(page, 'upload'), '开始上传');
    await page.click('nav.languages a', 2);
    await shown('en');
    assert.equal(await textOf(page, 'upload'), 'Upload');
    await page.goto(receiver.url);
    assert.equal(await textOf(page, 'upload'), 'Upload');
    await page.click('nav.languages a', 0);
    await shown('zh-CN');
    await page.goto(receiver.url);
    assert.equal(await textOf(page, 'upload'), '开始上传');
    await assertQuiet(page);
    await page.close();
  });
});

describe(`the download page in ${engineName}`, () => {
  test('lists a file, a Chinese name and a folder, and each link downloads its item whole', async () => {
    const source = path.join(scratch, 'offered');
    const album = path.join(source, '旅行 照片');
    await fs.mkdir(path.join(album, '第一天'), { recursive: true });
    await fs.writeFile(path.join(source, 'report.pdf'), randomBytes(1500000));
    await fs.writeFile(path.join(source, '会议 记录.txt'), '第一项：下载\n');
    await fs.writeFile(path.join(album, 'cover.jpg'), randomBytes(200000));
    await fs.writeFile(path.join(album, '第一天', '海边.jpg'), randomBytes(90000));
    await fs.writeFile(path.join(album, '空.txt'), '');
    await fs.symlink('cover.jpg', path.join(album, '封面'));
    const offered = ['report.pdf', '会议 记录.txt', '旅行 照片'].map((name) => path.join(source, name));
    const share = await startQuindle(['send', '--bind', '127.0.0.1', ...offered]);
    const page = await engine.newPage();
    try {
      await page.goto(share.url);
      const listed = await page.evaluate(() =>
        [...document.querySelectorAll('.name')].map((name, index) => [
          name.textContent,
          document.querySelectorAll('.size')[index].textContent,
        ]),
      );
      assert.deepEqual(listed, [
        ['report.pdf', '1.5 MB'],
        ['会议 记录.txt', '19 字节'],
        ['旅行 照片.zip', '290 KB'],
      ]);
      await assertFits(page);
      await page.screenshot(path.join(artifacts, 'download-page.png'));

      const saved = path.join(scratch, 'saved');
      await fs.mkdir(saved);
      for (const [index, name] of ['report.pdf', '会议 记录.txt', '旅行 照片.zip'].entries())
        await page.download('li a', index, name, saved);
      for (const name of ['report.pdf', '会议 记录.txt'])
        assert.ok((await fs.readFile(path.join(saved, name))).equals(await fs.readFile(path.join(source, name))), name);
      const unpacked = path.join(scratch, 'unpacked');
      await fs.mkdir(unpacked);
      execFileSync('unzip', ['-qq', path.join(saved, '旅行 照片.zip'), '-d', unpacked]);
      assert.deepEqual(await describeTree(unpacked), await describeTree(album));

      const counted = () => share.lines().filter((line) => line.startsWith('已下载：'));
      await waitFor(() => counted().length === 3, 'three download lines');
      assert.deepEqual(counted().sort(), ['已下载：report.pdf', '已下载：会议 记录.txt', '已下载：旅行 照片.zip'].sort());
      await assertQuiet(page);
    } finally {
      await page.close();
      assert.deepEqual(await share.stop(), { code: 0, signal: null });
    }
  });

  test('a shared text is shown literally, its address a link, and copied exactly', async () => {
    const address = 'https://example.com/a?b=1&c=2';
    const text = `第一行 😀 <script>alert(1)</script> <b>不是粗体</b>\n看 ${address}。\n末行`;
    const share = await startQuindle(['send', '--bind', '127.0.0.1', '--text', text]);
    const page = await engine.newPage();
    try {
      await page.allowClipboard(new URL(share.url).origin);
      await page.goto(share.url);
      const shown = await page.evaluate(() => {
        const box = document.querySelector('pre.words');
        const link = box.querySelector('a');
        return {
          text: box.textContent,
          elements: [...box.querySelectorAll('*')].map((child) => child.tagName),
          href: link.getAttribute('href'),
        };
      });
      assert.deepEqual(shown, { text, elements: ['A'], href: address });
      await assertFits(page);
      await page.screenshot(path.join(artifacts, 'download-text.png'));
      await page.click('button.copy');
      await until(page, () => document.querySelector('.said').textContent !== '', 'the answer');
      assert.equal(await page.evaluate(() => document.querySelector('.said').textContent), '已复制');
      assert.equal(await page.readClipboard(), text);
      await assertQuiet(page);
    } finally {
      await page.close();
      assert.deepEqual(await share.stop(), { code: 0, signal: null });
    }
  });
});
