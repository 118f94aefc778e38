// Shared pieces of the browser tests: the system chromium in a fresh profile,
// and the address of an upload page to open.
//
// By default the page is served by a small loopback server that answers with
// exactly the bytes the product's page dump prints (QUINDLE_DUMP_PAGE) and the
// product's response head. Setting QUINDLE_UPLOAD_URL points the same tests at
// a running receiver instead.

import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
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

export const contentSecurityPolicy =
  "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; " +
  "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

const reasons = { 200: 'OK', 403: 'Forbidden', 404: 'Not Found' };

function answer(status, body, mediaType) {
  const head =
    `HTTP/1.1 ${status} ${reasons[status] ?? 'Error'}\r\n` +
    `Content-Type: ${mediaType}; charset=utf-8\r\n` +
    `Content-Length: ${body.length}\r\n` +
    'Connection: close\r\n' +
    'Cache-Control: no-store\r\n' +
    'X-Content-Type-Options: nosniff\r\n' +
    'Referrer-Policy: no-referrer\r\n' +
    `Content-Security-Policy: ${contentSecurityPolicy}\r\n\r\n`;
  return Buffer.concat([Buffer.from(head, 'utf8'), body]);
}

function message(status, text) {
  return answer(status, Buffer.from(JSON.stringify({ message: text }), 'utf8'), 'application/json');
}

// Serves the dumped page at a tokened address, one request per connection,
// and records every request line it reads. It never accepts an upload: any
// request other than the page is refused the way the receiver refuses it.
export async function serveDumpedPage(dumpTool = process.env.QUINDLE_DUMP_PAGE) {
  if (!dumpTool) throw new Error('QUINDLE_DUMP_PAGE must name the quindle_dump_page executable');
  const page = execFileSync(dumpTool, { maxBuffer: 1 << 20 });
  const prefix = '/0123456789abcdef0123456789abcdef/';
  const requests = [];
  const server = net.createServer((socket) => {
    let head = Buffer.alloc(0);
    socket.on('error', () => socket.destroy());
    socket.on('data', (chunk) => {
      if (head === null) return;
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0 && head.length < 16384) return;
      const [method, target] = head.subarray(0, Math.max(end, 0)).toString('latin1').split(' ');
      head = null;
      requests.push(`${method} ${target}`);
      let response;
      if (!target?.startsWith(prefix)) response = message(403, '接收链接无效或已失效');
      else if (method === 'GET' && target === prefix) response = answer(200, page, 'text/html');
      else response = message(404, '没有此接口');
      socket.end(response);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}${prefix}`,
    page,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// The page under test: a running receiver when QUINDLE_UPLOAD_URL names one,
// else the dumped page. `requests` is null when the server is not ours to watch.
export async function openTarget() {
  const url = process.env.QUINDLE_UPLOAD_URL;
  if (url) return { url, page: null, requests: null, close: async () => {} };
  return serveDumpedPage();
}

export async function launchBrowser() {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QUINDLE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
    ],
    viewport: { width: 390, height: 844 },
    timeout: 60000,
  });
  // Registered before any page script runs, so violations during load count too.
  await context.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) =>
      window.__violations.push(`${event.effectiveDirective} ${event.blockedURI}`),
    );
  });
  return {
    context,
    async close() {
      await context.close();
      await fs.rm(profile, { recursive: true, force: true });
    },
  };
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
