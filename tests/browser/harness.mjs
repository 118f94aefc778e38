// Shared pieces of the browser tests: the system chromium in a fresh profile, the
// quindle executable of this build on 127.0.0.1, a page that records what
// it complains about, and a relay that can cut the line between them.

import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import fs from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

// The texts that say where files go, shared with the C++ tests, and the names of
// another platform that no page may show.
export const platform = JSON.parse(
  readFileSync(new URL('../support/platform-texts.json', import.meta.url), 'utf8'),
);

// A page's script as served, each module it imports in place of its import line, and the policy
// that lets the pages run only those scripts, by hashes worked out here from their files.
export function servedScript(file) {
  const folder = new URL('.', file);
  return readFileSync(file, 'utf8').replace(/import {[^}]*} from "\.\/([^"]+)";\n/g, (line, module) =>
    readFileSync(new URL(module, folder), 'utf8'),
  );
}
const scriptSources = ['upload/page/upload.js', 'share/page/download.js']
  .map((file) => servedScript(new URL(`../../${file}`, import.meta.url)))
  .map((script) => `'sha256-${createHash('sha256').update(script).digest('base64')}'`);
export const contentSecurityPolicy =
  `default-src 'none'; style-src 'unsafe-inline'; script-src ${scriptSources.join(' ')}; img-src data:; ` +
  "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// The page's two-line status of a paused file: its name, some bytes held of total, and why it
// waits: 'hidden' (the page was away or offline), 'unanswered' (the computer did not answer),
// or 'either' where the browser may take a lost link for either.
export function pausedPattern(name, total, why) {
  const reasons = {
    hidden: '已暂停，回到此页后自动继续',
    unanswered: '电脑没有响应，恢复后自动继续',
  };
  const reason = why === 'either' ? `(?:${reasons.hidden}|${reasons.unanswered})` : reasons[why];
  const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`^已暂停：${escaped(name)}（[0-9.]+ (?:B|KB|MB) / ${escaped(total)}）\n${reason}$`);
}

// Polls probe every 50 ms until it returns something truthy.
export async function waitFor(probe, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The quindle executable of this build run with args (`receive …` or `send …`), its
// terminal output kept line by line, resolved once it has printed its address.
export async function startQuindle(args) {
  const quindle = process.env.QUINDLE_BINARY;
  if (!quindle) throw new Error('QUINDLE_BINARY must name the quindle executable');
  const child = spawn(quindle, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => (output += text));
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => (errors += text));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const lines = () => output.split('\n');
  const url = await waitFor(() => lines().find((line) => line.startsWith('http://')), 'the address').catch(
    (error) => {
      child.kill('SIGKILL');
      throw new Error(`${error.message}; stderr: ${errors}`);
    },
  );
  return {
    url,
    lines,
    async stop() {
      child.kill('SIGINT');
      const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
      const end = await exited;
      clearTimeout(timer);
      return end;
    },
  };
}

// `quindle receive` on 127.0.0.1 into an empty folder of a scratch folder, and a browser.
export async function openReceiver(name) {
  const scratch = await fs.mkdtemp(path.join(os.tmpdir(), `quindle-${name}-`));
  const folder = path.join(scratch, 'received');
  await fs.mkdir(folder);
  const receiver = await startQuindle(['receive', '--bind', '127.0.0.1', '--dir', folder]);
  return { scratch, folder, receiver, browser: await launchBrowser() };
}

// Ends what openReceiver started; the receiver must exit 0 on SIGINT.
export async function closeReceiver({ scratch, receiver, browser }) {
  await browser?.close();
  if (receiver) assert.deepEqual(await receiver.stop(), { code: 0, signal: null });
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
}

// Headless, quiet, with nothing of its own on the network.
export const chromiumArguments = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
  // What the browser asks for on its own (its update service) goes to a proxy that refuses, so it
  // never looks a name up; the pages' own addresses, loopback and the test's LAN, go direct.
  '--proxy-server=127.0.0.1:9',
  '--proxy-bypass-list=127.0.0.0/8;10.0.0.0/8;172.16.0.0/12;192.168.0.0/16',
];

// A headless browser asks for en-US of its own; locale is what the pages are asked for instead.
export async function launchBrowser({ locale = 'zh-CN' } = {}) {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QUINDLE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumArguments,
    viewport: { width: 390, height: 844 },
    locale,
    timeout: 60000,
  });
  await watchViolations(context);
  return {
    context,
    async close() {
      await context.close();
      await fs.rm(profile, { recursive: true, force: true });
    },
  };
}

// Registered before any page script runs, so violations during load count too.
export async function watchViolations(context) {
  await context.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) =>
      window.__violations.push(`${event.effectiveDirective} ${event.blockedURI}`),
    );
  });
}

// Opens a page and keeps every console error, uncaught exception and request.
export async function watchedPage(context) {
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on('console', (entry) => {
    if (entry.type() === 'error' || entry.type() === 'warning') problems.push(`console ${entry.type()}: ${entry.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => requests.push(`${request.method()} ${request.url()}`));
  return { page, problems, requests };
}

// Lets the page's event loop go round after its load: every task the load queued (a deferred
// script, a policy violation's event, a frame) has run, and whatever it said reached us before
// this answer does, since the browser reports in order. The pages set no timers of their own.
export async function pageSettled(page) {
  await page.evaluate(
    () => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => setTimeout(resolve, 0)), 0)),
  );
}

// The console problems and policy violations of a watched page, less the failed loads
// the test caused on purpose (each a pattern that must show up).
export async function assertNoComplaints({ page, problems }, expectedFailures = []) {
  const violations = await page.evaluate(() => window.__violations);
  assert.deepEqual(violations, [], 'content security policy violations');
  const unexpected = problems.filter((line) => !expectedFailures.some((pattern) => pattern.test(line)));
  assert.deepEqual(unexpected, [], 'console problems');
  for (const pattern of expectedFailures)
    assert.ok(problems.some((line) => pattern.test(line)), `no console line matches ${pattern}: ${problems}`);
}

// A relay on 127.0.0.1 between the browser and the receiver. The receiver checks Host and Origin
// against its own address, so each request head is rewritten; bodies are counted as they are
// forwarded, which is what the receiver reads, up to bodyLimit in all; the rest never goes on. While
// stalled it stops reading from the browser, as a network that goes quiet without closing would.
// A request head that came to a relay, as the computer at host must see it: the browser named the
// relay in Host and Origin. end is where the head's blank line starts.
export function retargetedHead(bytes, end, host) {
  return bytes
    .subarray(0, end + 4)
    .toString('latin1')
    .replace(/^Host: .*$/im, `Host: ${host}`)
    .replace(/^Origin: .*$/im, `Origin: http://${host}`);
}

export async function startRelay(target) {
  const { host, port } = new URL(target);
  const relay = { bodyBytes: 0, bodyLimit: Infinity, heads: [], stalled: false, sockets: new Set() };
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(port), '127.0.0.1');
    relay.sockets.add(client);
    client.on('close', () => {
      relay.sockets.delete(client);
      upstream.destroy();
    });
    let head = Buffer.alloc(0);
    let body = 0;
    const forward = (chunk) => {
      while (chunk.length > 0) {
        if (body > 0) {
          const part = chunk.subarray(0, Math.min(body, relay.bodyLimit - relay.bodyBytes));
          if (part.length === 0) return;
          body -= part.length;
          relay.bodyBytes += part.length;
          upstream.write(part);
          chunk = chunk.subarray(part.length);
          continue;
        }
        head = Buffer.concat([head, chunk]);
        const end = head.indexOf('\r\n\r\n');
        if (end < 0) return;
        const text = retargetedHead(head, end, host);
        relay.heads.push(text.split('\r\n')[0]);
        upstream.write(Buffer.from(text, 'latin1'));
        body = Number(/^Content-Length: *([0-9]+)/im.exec(text)?.[1] ?? 0);
        chunk = head.subarray(end + 4);
        head = Buffer.alloc(0);
      }
    };
    client.on('data', forward);
    if (relay.stalled) client.pause();
    upstream.pipe(client);
    client.on('end', () => upstream.end());
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  relay.url = target.replace(`//${host}/`, `//127.0.0.1:${address.port}/`);
  // The connections held up are dropped when the network comes back: the page gave up on them.
  relay.stall = (on) => {
    relay.stalled = on;
    for (const socket of relay.sockets) on ? socket.pause() : socket.destroy();
  };
  // Cuts every connection as a failing network does, the browser's with a reset and with it the
  // receiver's, and refuses new ones until mended.
  relay.cut = () => {
    server.close();
    for (const socket of relay.sockets) socket.resetAndDestroy();
  };
  relay.mend = () => new Promise((resolve) => server.listen(address.port, '127.0.0.1', resolve));
  relay.close = () => {
    for (const socket of relay.sockets) socket.destroy();
    return new Promise((resolve) => (server.listening ? server.close(resolve) : resolve()));
  };
  return relay;
}

// Every entry under root by relative path: 'dir', 'link -> target' or the file's bytes as hex.
export async function describeTree(root) {
  const tree = {};
  async function walk(folder) {
    for (const entry of await fs.readdir(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      const relative = path.relative(root, full);
      if (entry.isSymbolicLink()) tree[relative] = `link -> ${await fs.readlink(full)}`;
      else if (entry.isDirectory()) {
        tree[relative] = 'dir';
        await walk(full);
      } else tree[relative] = (await fs.readFile(full)).toString('hex');
    }
  }
  await walk(root);
  return tree;
}
