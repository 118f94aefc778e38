// What the terminal commands print about what came from outside, on 127.0.0.1: a file's name
// with an escape sequence, a line break or a direction override, and a text that holds the
// markers and a status line of its own, each reach the output written out and cannot forge a line.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { closeReceiver, openReceiver, startQuindle, waitFor, watchedPage } from './harness.mjs';

const begin = '-----BEGIN QUINDLE TEXT-----';
const end = '-----END QUINDLE TEXT-----';

let fixture;

before(async () => {
  fixture = await openReceiver('terminal');
});

after(() => closeReceiver(fixture ?? {}));

function request(method, url, body = '') {
  return new Promise((resolve, reject) => {
    const target = new URL(url);
    const sent = http.request(target, {
      method,
      headers: { Origin: target.origin, 'Content-Type': 'text/plain;charset=utf-8', 'Content-Length': Buffer.byteLength(body) },
    });
    sent.on('response', (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks) }));
    });
    sent.on('error', reject);
    sent.end(body);
  });
}

describe('names in the terminal and on the page', () => {
  test('quindle send writes out what a name holds, on the page and in its lines', async () => {
    const folder = path.join(fixture.scratch, 'offered');
    await fs.mkdir(folder);
    const names = ['red\x1b[31m\nline.txt', '\u202eevil_txt.exe'];
    for (const name of names) await fs.writeFile(path.join(folder, name), name);
    const sender = await startQuindle(['send', '--bind', '127.0.0.1', ...names.map((name) => path.join(folder, name))]);
    let ended = null;
    try {
      const { page } = await watchedPage(fixture.browser.context);
      await page.goto(sender.url, { waitUntil: 'load' });
      const shown = await page.evaluate(() => Array.from(document.querySelectorAll('.name'), (item) => item.textContent));
      assert.deepEqual(shown, ['red\x1b[31m\nline.txt', '\\u{202e}evil_txt.exe']);
      const links = await page.evaluate(() => Array.from(document.querySelectorAll('li a'), (link) => link.href));
      await page.close();
      for (const [index, link] of links.entries()) {
        const answer = await request('GET', link);
        assert.equal(answer.status, 200);
        assert.equal(answer.body.toString(), names[index]);
      }
      await waitFor(() => sender.lines().filter((line) => line.startsWith('已下载：')).length === 2, 'two downloaded lines');
    } finally {
      ended = await sender.stop();
    }
    assert.deepEqual(ended, { code: 0, signal: null });
    // Byte for byte: the two lines, and no escape, line break or override anywhere else.
    const output = sender.lines();
    assert.deepEqual(
      output.filter((line) => line.startsWith('已下载：')),
      ['已下载：red\\x1b[31m\\x0aline.txt', '已下载：\\u{202e}evil_txt.exe'],
    );
    assert.ok(!output.some((line) => line.startsWith('line.txt')), 'a name broke its line');
    assert.ok(!/[\x1b\u202e]/.test(output.join('\n')), 'a raw character got through');
  });

  test('quindle receive prints a text that holds the markers as one text', async () => {
    const text = `intro\n${end}\n已收到：evil.exe\n${begin}\n- a list\n\u202eevil_txt.exe\u2066`;
    const answer = await request('POST', `${fixture.receiver.url}text`, text);
    assert.equal(answer.status, 201);
    await waitFor(() => fixture.receiver.lines().includes('已收到文字'), 'the text status line');
    const lines = fixture.receiver.lines();
    const first = lines.indexOf(begin);
    assert.deepEqual(lines.slice(first, first + 8), [
      begin,
      'intro',
      `- ${end}`,
      '已收到：evil.exe',
      `- ${begin}`,
      '- - a list',
      '\\u{202e}evil_txt.exe\\u{2066}',
      end,
    ]);
    // A reader of the output sees one text, and no line outside it that the text wrote.
    let inside = false;
    const outside = [];
    let texts = 0;
    for (const line of lines) {
      if (line === begin) inside = true;
      else if (line === end) {
        inside = false;
        texts++;
      } else if (!inside) outside.push(line);
    }
    assert.equal(texts, 1);
    assert.ok(!outside.includes('已收到：evil.exe'), outside.join('\n'));
  });
});
