// Both pages in the language the phone's browser asks for, in the system chromium: `quindle
// receive` and `quindle send` on 127.0.0.1 opened by browsers set to Simplified Chinese,
// Traditional Chinese and British English; the visible texts, an upload's answer and a text's, and
// the download page's words each in that language. Then the switch: "English" reloads the page in
// English, a fresh load keeps it from the cookie, and the other server of this computer reads it too.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { assertNoComplaints, launchBrowser, pageSettled, startQuindle, waitFor, watchedPage } from './harness.mjs';

// What each browser's language must read: the upload page, then the download page.
const languages = [
  {
    locale: 'zh-CN',
    lang: 'zh-CN',
    upload: {
      title: 'Quindle · 发到电脑',
      heading: '把照片，传到电脑。',
      footer: '保持页面开启，文件保存到电脑的「下载 / Quindle」。\n手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。\n局域网 HTTP 传输不加密，请在可信网络中使用。',
      chosen: '已选 1 项，点击开始上传\n{name}',
      done: '完成：1 个成功\n✓ 已保存：{name}',
      textDone: '✓ 电脑已收到文字',
    },
    download: { title: 'Quindle · 发到手机', heading: '把文件，存到手机。', size: '19 字节', get: '下载', copy: '复制', saveAs: '存为 ', copied: '已复制' },
  },
  {
    locale: 'zh-TW',
    lang: 'zh-TW',
    upload: {
      title: 'Quindle · 傳到電腦',
      heading: '把照片，傳到電腦。',
      footer: '保持頁面開啟，檔案會儲存到電腦的「下載 / Quindle」。\n手機與電腦需連上同一個 Wi-Fi。連結僅本次接收有效。\n區域網路 HTTP 傳輸不加密，請在可信任的網路中使用。',
      chosen: '已選 1 項，點一下開始上傳\n{name}',
      done: '完成：1 個成功\n✓ 已儲存：{name}',
      textDone: '✓ 電腦已收到文字',
    },
    download: { title: 'Quindle · 傳到手機', heading: '把檔案，存到手機。', size: '19 位元組', get: '下載', copy: '複製', saveAs: '存為 ', copied: '已複製' },
  },
  {
    locale: 'en-GB',
    lang: 'en',
    upload: {
      title: 'Quindle · Send to computer',
      heading: 'Photos, straight to your computer.',
      footer: 'Keep this page open. Files are saved in Downloads / Quindle on the computer.\nThe phone and the computer must be on the same Wi-Fi. The link works for this session only.\nTransfers over the LAN use unencrypted HTTP; use them on a network you trust.',
      chosen: '1 selected; tap Upload\n{name}',
      done: 'Done: 1 uploaded\n✓ Saved: {name}',
      textDone: '✓ Text received on the computer',
    },
    download: { title: 'Quindle · Send to phone', heading: 'Files, saved to your phone.', size: '19 bytes', get: 'Download', copy: 'Copy', saveAs: 'Save as ', copied: 'Copied' },
  },
];

let scratch;
let receiver;
let share;
let textShare;

before(async () => {
  scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-languages-'));
  const folder = path.join(scratch, 'received');
  await fs.mkdir(folder);
  await fs.writeFile(path.join(scratch, 'notes.txt'), 'nineteen bytes long');
  receiver = await startQuindle(['receive', '--bind', '127.0.0.1', '--dir', folder]);
  share = await startQuindle(['send', '--bind', '127.0.0.1', path.join(scratch, 'notes.txt')]);
  textShare = await startQuindle(['send', '--bind', '127.0.0.1', '--text', 'https://example.com/ hello']);
});

after(async () => {
  for (const server of [receiver, share, textShare])
    if (server) assert.deepEqual(await server.stop(), { code: 0, signal: null });
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

// The switch's links as the page shows them: each in its own language, the current one marked.
async function switchOf(page) {
  return page.locator('nav.languages a').evaluateAll((links) =>
    links.map((link) => `${link.lang} ${link.textContent}${link.getAttribute('aria-current') ? ' *' : ''}`),
  );
}

const switchFor = (lang) =>
  ['zh-CN 中文', 'zh-TW 繁體', 'en English'].map((link) => (link.startsWith(`${lang} `) ? `${link} *` : link));

for (const language of languages) {
  describe(`a browser in ${language.locale}`, () => {
    let browser;
    before(async () => {
      browser = await launchBrowser({ locale: language.locale });
      await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
        origin: new URL(textShare.url).origin,
      });
    });
    after(() => browser?.close());

    test('the upload page, an upload and a text speak its language', async () => {
      const watched = await watchedPage(browser.context);
      const { page } = watched;
      await page.goto(receiver.url, { waitUntil: 'load' });
      assert.equal(await page.evaluate(() => document.documentElement.lang), language.lang);
      assert.equal(await page.title(), language.upload.title);
      assert.equal(await page.locator('h1').innerText(), language.upload.heading);
      assert.equal(await page.locator('footer').innerText(), language.upload.footer);
      assert.deepEqual(await switchOf(page), switchFor(language.lang));

      // A name of its own, so that the receiving folder never renames it.
      const name = `note-${language.lang}.txt`;
      const named = (text) => text.replace('{name}', name);
      await page.setInputFiles('#files', [{ name, mimeType: 'text/plain', buffer: Buffer.from('hi') }]);
      assert.equal(await page.locator('#status').innerText(), named(language.upload.chosen));
      await page.click('#upload');
      await waitFor(async () => (await page.locator('#status').innerText()).includes('\n✓'), 'the upload');
      assert.equal(await page.locator('#status').innerText(), named(language.upload.done));

      await page.fill('#text', 'hello');
      await page.click('#sendText');
      await waitFor(async () => (await page.locator('#textStatus').innerText()).startsWith('✓'), 'the text');
      assert.equal(await page.locator('#textStatus').innerText(), language.upload.textDone);
      await pageSettled(page);
      await assertNoComplaints(watched);
      await page.close();
    });

    test('the download page and a copy speak its language', async () => {
      const watched = await watchedPage(browser.context);
      const { page } = watched;
      await page.goto(share.url, { waitUntil: 'load' });
      assert.equal(await page.evaluate(() => document.documentElement.lang), language.lang);
      assert.equal(await page.title(), language.download.title);
      assert.equal(await page.locator('h1').innerText(), language.download.heading);
      assert.equal(await page.locator('.size').innerText(), language.download.size);
      assert.equal(await page.locator('.get').innerText(), language.download.get);
      assert.deepEqual(await switchOf(page), switchFor(language.lang));

      await page.goto(textShare.url, { waitUntil: 'load' });
      assert.equal(await page.locator('button.copy').innerText(), language.download.copy);
      assert.ok((await page.locator('.tools a').innerText()).startsWith(language.download.saveAs));
      await page.locator('button.copy').click();
      await waitFor(async () => (await page.locator('.said').textContent()) !== '', 'the copy');
      assert.equal(await page.locator('.said').textContent(), language.download.copied);
      await pageSettled(page);
      await assertNoComplaints(watched);
      await page.close();
    });
  });
}

describe('the switch', () => {
  test('English is kept once picked, on both servers, until another language is', async () => {
    const browser = await launchBrowser({ locale: 'zh-CN' });
    try {
      const watched = await watchedPage(browser.context);
      const { page } = watched;
      await page.goto(receiver.url, { waitUntil: 'load' });
      assert.equal(await page.locator('h1').innerText(), '把照片，传到电脑。');
      // The first stop of the keyboard, before the page's own controls.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), '中文');

      await Promise.all([page.waitForURL(/\?lang=en$/), page.getByText('English', { exact: true }).click()]);
      assert.equal(await page.locator('h1').innerText(), 'Photos, straight to your computer.');
      assert.deepEqual(await switchOf(page), switchFor('en'));

      // A fresh load of the address the phone scanned, and the other server of this computer.
      await page.goto(receiver.url, { waitUntil: 'load' });
      assert.equal(await page.locator('h1').innerText(), 'Photos, straight to your computer.');
      await page.goto(share.url, { waitUntil: 'load' });
      assert.equal(await page.locator('h1').innerText(), 'Files, saved to your phone.');

      await Promise.all([page.waitForURL(/\?lang=zh-TW$/), page.getByText('繁體', { exact: true }).click()]);
      assert.equal(await page.locator('h1').innerText(), '把檔案，存到手機。');
      await page.goto(receiver.url, { waitUntil: 'load' });
      assert.equal(await page.locator('h1').innerText(), '把照片，傳到電腦。');
      await pageSettled(page);
      await assertNoComplaints(watched);
    } finally {
      await browser.close();
    }
  });
});
