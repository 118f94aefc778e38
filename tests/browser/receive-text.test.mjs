// Texts typed on the upload page, sent to `quindle receive` on 127.0.0.1: each is printed whole
// between its markers with control characters written out, and the page answers with a result
// line, never running or rendering what was sent.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { assertNoComplaints, closeReceiver, openReceiver, waitFor, watchedPage } from './harness.mjs';

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts');
const begin = '-----BEGIN QUINDLE TEXT-----';
const end = '-----END QUINDLE TEXT-----';

let browser;
let receiver;
let scratch;
let folder;

before(async () => {
  ({ scratch, folder, receiver, browser } = await openReceiver('text'));
  await fs.mkdir(artifacts, { recursive: true });
});

after(() => closeReceiver({ scratch, receiver, browser }));

// What the receiver printed between each pair of markers.
function printedTexts() {
  const texts = [];
  let current = null;
  for (const line of receiver.lines()) {
    if (line === begin) current = [];
    else if (line === end) {
      texts.push(current.join('\n'));
      current = null;
    } else if (current) current.push(line);
  }
  return texts;
}

const textStatus = (page) => page.evaluate(() => document.getElementById('textStatus').textContent);

describe('sending text', () => {
  test('texts reach the terminal whole and escaped, and the page reports each', async () => {
    const watched = await watchedPage(browser.context);
    const { page, requests } = watched;
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
    await page.goto(receiver.url, { waitUntil: 'load' });
    assert.equal(await page.locator('#sendText').innerText(), '发送文字');
    assert.equal(await page.locator('#sendText').isDisabled(), true, 'nothing to send yet');

    // [typed, printed]
    const rows = [
      ['会议改到明天上午十点。\n地点：三楼会议室', '会议改到明天上午十点。\n地点：三楼会议室'],
      ['👋🏽 👨‍👩‍👧 emoji', '👋🏽 👨‍👩‍👧 emoji'],
      ['https://example.com/路径?q=1', 'https://example.com/路径?q=1'],
      ['<script>alert(1)</script><img src=x onerror=alert(2)>', '<script>alert(1)</script><img src=x onerror=alert(2)>'],
      [
        '\x1b[2J\x1b]0;pwned\x07red\x1b[31m\tback\bdel\x7f\u009b1m',
        '\\x1b[2J\\x1b]0;pwned\\x07red\\x1b[31m\tback\\x08del\\x7f\\x9b1m',
      ],
    ];
    for (const [index, [typed, shown]] of rows.entries()) {
      await page.fill('#text', typed);
      await page.click('#sendText');
      await page.waitForFunction(() => /^[✓✕]/.test(document.getElementById('textStatus').textContent));
      assert.equal(await textStatus(page), '✓ 电脑已收到文字', typed);
      assert.equal(await page.inputValue('#text'), '', 'a sent text is cleared');
      await waitFor(() => printedTexts().length === index + 1, `the text ${index + 1} in the terminal`);
      assert.equal(printedTexts()[index], shown);
    }
    await page.fill('#text', '下一段文字');
    await page.screenshot({ path: path.join(artifacts, 'text-sent.png'), fullPage: true });
    assert.ok(receiver.lines().includes('已收到文字'));
    assert.ok(!receiver.lines().join('\n').includes('\x1b'), 'an escape reached the terminal');
    assert.deepEqual(dialogs, [], 'a sent script ran');
    // The page's own two: its values and its script.
    assert.equal(await page.evaluate(() => document.querySelectorAll('script, img').length), 2);
    const posts = requests.filter((line) => line.startsWith('POST '));
    assert.deepEqual(posts, rows.map(() => `POST ${receiver.url}text`));
    assert.deepEqual(await fs.readdir(folder), [], 'a text was stored as a file');
    await assertNoComplaints(watched);
    await page.close();
  });

  test('a text over 64 KB is refused on the page without a request', async () => {
    const { page, requests } = await watchedPage(browser.context);
    await page.goto(receiver.url, { waitUntil: 'load' });
    // 21846 characters of three bytes each: 65538 bytes.
    await page.fill('#text', '字'.repeat(21846));
    await page.click('#sendText');
    assert.equal(await textStatus(page), '✕ 文字不能超过 64 KB');
    assert.equal(await page.locator('#sendText').isDisabled(), false, 'the text can be shortened and sent');
    assert.deepEqual(requests.filter((line) => line.startsWith('POST ')), []);
    await page.close();
  });
});
