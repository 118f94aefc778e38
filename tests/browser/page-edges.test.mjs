// What the pages meet at their edges, against `quindle receive` and `quindle send` on 127.0.0.1
// behind a relay that sees every request: no page asks for an icon, and an upload whose every
// byte went out is never sent again from 0 when the answer to its end is lost or unexpected.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import {
  assertNoComplaints,
  closeReceiver,
  openReceiver,
  pageSettled,
  retargetedHead,
  startQuindle,
  watchedPage,
} from './harness.mjs';

let fixture;

before(async () => {
  fixture = await openReceiver('edges');
});

after(() => closeReceiver(fixture ?? {}));

// A relay on 127.0.0.1 in front of target that keeps each request line. The servers check Host
// and Origin against their own address, so each head is rewritten. Every connection carries one
// request; answer(line, count) may say what becomes of it (count: how often this line came):
// { own } is answered by the relay and never forwarded; { drop } is forwarded and the connection
// ends a few bytes into the answer; { replace } is forwarded and its answer replaced.
async function startRelay(target, answer = () => null) {
  const { host, port } = new URL(target);
  const relay = { heads: [], sockets: new Set() };
  const server = net.createServer((client) => {
    relay.sockets.add(client);
    let head = Buffer.alloc(0);
    let upstream = null;
    let action = null;
    client.on('close', () => {
      relay.sockets.delete(client);
      upstream?.destroy();
    });
    client.on('error', () => upstream?.destroy());
    client.on('data', (chunk) => {
      if (upstream) {
        upstream.write(chunk);
        return;
      }
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      const text = retargetedHead(head, end, host);
      const line = text.split('\r\n')[0];
      relay.heads.push(line);
      action = answer(line, relay.heads.filter((seen) => seen === line).length);
      if (action?.own) {
        client.end(action.own);
        return;
      }
      upstream = net.connect(Number(port), '127.0.0.1');
      upstream.on('error', () => client.destroy());
      upstream.on('data', (data) => {
        // Cut inside the answer's body: a connection closed before any answer would be sent again
        // by the browser itself.
        if (action?.drop) client.end('HTTP/1.1 201 Created\r\nContent-Length: 100\r\n\r\n{');
        else if (action?.replace) client.end(action.replace);
        else client.write(data);
      });
      upstream.on('end', () => client.end());
      upstream.write(Buffer.concat([Buffer.from(text, 'latin1'), head.subarray(end + 4)]));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  relay.url = target.replace(`//${host}/`, `//127.0.0.1:${server.address().port}/`);
  relay.close = () => {
    for (const socket of relay.sockets) socket.destroy();
    return new Promise((resolve) => server.close(resolve));
  };
  return relay;
}

function jsonAnswer(status, reason, message, headers = '') {
  const body = Buffer.from(JSON.stringify({ message }));
  return (
    `HTTP/1.1 ${status} ${reason}\r\nContent-Type: application/json; charset=utf-8\r\n` +
    `Content-Length: ${body.length}\r\n${headers}Connection: close\r\n\r\n${body}`
  );
}

describe('the page icon', () => {
  test('neither page asks the server for /favicon.ico', async () => {
    const scratch = path.join(fixture.scratch, 'offered.txt');
    await fs.writeFile(scratch, 'offered');
    const sender = await startQuindle(['send', '--bind', '127.0.0.1', scratch]);
    try {
      for (const target of [fixture.receiver.url, sender.url]) {
        const relay = await startRelay(target);
        const watched = await watchedPage(fixture.browser.context);
        try {
          await watched.page.goto(relay.url, { waitUntil: 'load' });
          await pageSettled(watched.page);
          // A browser asks for the icon after the load, on its own.
          await new Promise((resolve) => setTimeout(resolve, 1000));
          assert.deepEqual(relay.heads, [`GET ${new URL(relay.url).pathname} HTTP/1.1`]);
          // The icon is drawn from the page's own data: it has a size.
          const icon = await watched.page.evaluate(
            () =>
              new Promise((resolve) => {
                const image = new Image();
                image.onload = () => resolve(image.naturalWidth);
                image.onerror = () => resolve(0);
                image.src = document.querySelector('link[rel=icon]').href;
              }),
          );
          assert.ok(icon > 0, 'the icon does not load');
          await assertNoComplaints(watched);
        } finally {
          await watched.page.close();
          await relay.close();
        }
      }
    } finally {
      await sender.stop();
    }
  });
});

describe('an upload whose every byte went out', () => {
  const name = 'whole.bin';
  const size = 3 * 1024 * 1024 + 17;
  const unknown = jsonAnswer(404, 'Not Found', '电脑上没有这个上传，请从头上传');
  // How the relay meets the answer to the one PUT and the questions after it; the computer itself
  // stores the file from that PUT every time.
  const rows = [
    { label: 'the 201 is lost, and the computer answers as for a saved id', put: { drop: true }, gets: 0 },
    { label: 'the 201 is lost, and the id is unknown at first (being saved)', put: { drop: true }, gets: 2 },
    {
      label: 'the answer is a 409 for an unknown id with offset 0',
      put: { replace: jsonAnswer(409, 'Conflict', '电脑上没有这个上传，请从头上传', 'Upload-Offset: 0\r\n') },
      gets: 1,
    },
    { label: 'the answer is a 404', put: { replace: unknown }, gets: 0 },
  ];
  for (const row of rows) {
    test(row.label, async () => {
      const source = path.join(fixture.scratch, name);
      const content = randomBytes(size);
      await fs.writeFile(source, content);
      // The one PUT reaches the computer, which stores the file; only its answer is changed.
      const relay = await startRelay(fixture.receiver.url, (line, count) => {
        if (line.startsWith('PUT ')) return count === 1 ? row.put : null;
        if (line.startsWith('GET ') && line.includes('/uploads/') && count <= row.gets) return { own: unknown };
        return null;
      });
      const watched = await watchedPage(fixture.browser.context);
      const { page } = watched;
      try {
        await page.goto(relay.url, { waitUntil: 'load' });
        await page.setInputFiles('#files', source);
        await page.click('#upload');
        await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('完成：'), null, {
          polling: 100,
          timeout: 60000,
        });
        assert.equal(
          await page.evaluate(() => document.getElementById('status').textContent),
          `完成：1 个成功\n✓ 已保存：${name}`,
        );
        const puts = relay.heads.filter((line) => line.startsWith('PUT '));
        assert.equal(puts.length, 1, relay.heads.join(', '));
        assert.deepEqual(await fs.readdir(fixture.folder), [name], 'one copy');
        assert.ok((await fs.readFile(path.join(fixture.folder, name))).equals(content));
        await assertNoComplaints(watched, [/status of 40[49]|ERR_/]);
      } finally {
        await page.close();
        await relay.close();
        for (const entry of await fs.readdir(fixture.folder)) await fs.rm(path.join(fixture.folder, entry));
      }
    });
  }
});
