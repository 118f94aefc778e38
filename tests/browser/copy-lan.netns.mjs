// The download page's copy button on a LAN address, where the browser withholds the asynchronous
// clipboard. Run by copy-lan.sh inside a network namespace of its own: `quindle send --text` on
// that namespace's LAN address, and a page on 127.0.0.1 of the test's own that reads the
// browser's clipboard, as only a secure page may.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { assertNoComplaints, launchBrowser, pageSettled, startQuindle, waitFor, watchedPage } from './harness.mjs';

const address = process.env.QUINDLE_LAN_ADDRESS;
if (!address) throw new Error('QUINDLE_LAN_ADDRESS must be set; run this through copy-lan.sh');

const link = 'https://example.com/a?b=1&c=2';
const text = `第一行 😀 <script>alert(1)</script> <b>不是粗体</b>\n看 ${link}。\n末行`;

let browser;
let share;
let readerServer;
let reader;

before(async () => {
  share = await startQuindle(['send', '--bind', address, '--text', text]);
  readerServer = http.createServer((request, response) => response.end('<!doctype html><title>reader</title>'));
  await new Promise((resolve) => readerServer.listen(0, '127.0.0.1', resolve));
  const readerUrl = `http://127.0.0.1:${readerServer.address().port}/`;
  browser = await launchBrowser();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(readerUrl).origin });
  reader = await browser.context.newPage();
  await reader.goto(readerUrl);
});

after(async () => {
  await browser?.close();
  readerServer?.close();
  if (share) assert.deepEqual(await share.stop(), { code: 0, signal: null });
});

// What the browser's clipboard holds, read from the page that may.
async function clipboard() {
  await reader.bringToFront();
  return reader.evaluate(() => navigator.clipboard.readText());
}

// The share's page, with something else on the clipboard. Playwright's own calls into a page
// count as the person's gestures, so a page that must have none is left unsettled.
async function openShare({ settle }) {
  await reader.bringToFront();
  await reader.evaluate(() => navigator.clipboard.writeText('something else'));
  const watched = await watchedPage(browser.context);
  await watched.page.goto(share.url, { waitUntil: 'load' });
  if (settle) await pageSettled(watched.page);
  return watched;
}

const answerOf = async (page) => {
  await waitFor(async () => (await page.locator('.said').textContent()) !== '', 'an answer');
  return page.locator('.said').textContent();
};

test('on a LAN address the page has no asynchronous clipboard, and copies the exact text by the selection', async () => {
  assert.match(share.url, new RegExp(`^http://${address.replaceAll('.', '\\.')}:[0-9]+/`));
  const watched = await openShare({ settle: true });
  const { page } = watched;
  assert.deepEqual(await page.evaluate(() => ({ secure: window.isSecureContext, clipboard: typeof navigator.clipboard })), {
    secure: false,
    clipboard: 'undefined',
  });
  await page.locator('button.copy').click();
  assert.equal(await answerOf(page), '已复制');
  assert.equal(await clipboard(), text);
  await assertNoComplaints(watched);
  await page.close();
});

// A press the browser does not count as the person's: it refuses the copy command itself.
test('where the browser refuses to copy, the page says how to copy by hand and never that it copied', async () => {
  const watched = await openShare({ settle: false });
  const { page } = watched;
  const devtools = await browser.context.newCDPSession(page);
  await devtools.send('Runtime.evaluate', {
    expression: "document.querySelector('button.copy').click()",
    userGesture: false,
  });
  assert.equal(await answerOf(page), '无法自动复制：请长按上面的文字，全选后拷贝');
  // The text stays selected for the hand, and the clipboard holds what it held.
  assert.equal(await page.evaluate(() => window.getSelection().toString().length > 0), true);
  assert.equal(await clipboard(), 'something else');
  await assertNoComplaints(watched);
  await page.close();
});
