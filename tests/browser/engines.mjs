// The three engines a phone's browser is built on, each at a phone's width and behind one small
// page interface, so the same case runs in all of them: the system chromium through playwright,
// firefox-esr over WebDriver BiDi through puppeteer, and WebKitGTK in a window of our own
// (webkit-window.py) through WebKitWebDriver on an X screen of the test's own. Each page keeps the
// console errors and warnings, uncaught errors and policy violations the engine lets us see.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { launchBrowser, waitFor, watchedPage } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const phone = { width: 390, height: 844 };

// A probe and its arguments as one expression, so the same probe runs in every engine: it returns
// a value, or a promise of one, that survives JSON.
const expression = (probe, args) => `(${probe}).apply(null, ${JSON.stringify(args)})`;

// Registered before any page script runs, where the engine lets us, so violations during load count.
function recordViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.__violations.push(`${event.effectiveDirective} ${event.blockedURI}`),
  );
}

async function chromiumEngine() {
  const browser = await launchBrowser();
  return {
    name: 'chromium',
    version: execFileSync(process.env.QUINDLE_CHROMIUM ?? '/usr/bin/chromium', ['--version'], { encoding: 'utf8' }).trim(),
    async newPage() {
      const { page, problems } = await watchedPage(browser.context);
      return {
        complaints: async () => [...problems, ...(await page.evaluate(() => window.__violations ?? []))],
        goto: (url) => page.goto(url, { waitUntil: 'load' }),
        evaluate: (probe, ...args) => page.evaluate(expression(probe, args)),
        click: (selector, index = 0) => page.locator(selector).nth(index).click(),
        fill: (selector, text) => page.fill(selector, text),
        setFiles: (selector, files) => page.setInputFiles(selector, files),
        async download(selector, index, name, folder) {
          const [download] = await Promise.all([page.waitForEvent('download'), page.locator(selector).nth(index).click()]);
          if ((await download.failure()) !== null) throw new Error(`${name}: ${await download.failure()}`);
          if (download.suggestedFilename() !== name) throw new Error(`saved as ${download.suggestedFilename()}`);
          await download.saveAs(path.join(folder, name));
          return path.join(folder, name);
        },
        allowClipboard: (origin) => browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin }),
        readClipboard: () => page.evaluate(() => navigator.clipboard.readText()),
        screenshot: (file) => page.screenshot({ path: file, fullPage: true }),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function firefoxEngine() {
  const downloads = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-firefox-downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.QUINDLE_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    defaultViewport: phone,
    protocolTimeout: 60000,
    extraPrefsFirefox: {
      // Whatever the browser would fetch of its own goes to a port on this machine that answers
      // nothing, and every name it would look up is taken for this machine without asking a
      // server; the pages under test are on 127.0.0.1, which is never sent through a proxy.
      'network.dns.forceResolve': '127.0.0.1',
      'services.settings.server': 'http://127.0.0.1:9/v1',
      'network.proxy.type': 1,
      'network.proxy.http': '127.0.0.1',
      'network.proxy.http_port': 9,
      'network.proxy.ssl': '127.0.0.1',
      'network.proxy.ssl_port': 9,
      'network.proxy.socks': '127.0.0.1',
      'network.proxy.socks_port': 9,
      'network.proxy.no_proxies_on': '',
      'network.trr.mode': 5,
      'network.connectivity-service.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.dns.disablePrefetch': true,
      'network.prefetch-next': false,
      'network.predictor.enabled': false,
      'network.http.speculative-parallel-limit': 0,
      // The pages speak what the browser asks for: the Simplified texts these tests read.
      'intl.accept_languages': 'zh-CN',
      // Downloads straight into our folder, without asking.
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'browser.download.alwaysOpenPanel': false,
      // The asynchronous clipboard may be read back without the paste prompt a person would see.
      'dom.events.testing.asyncClipboard': true,
    },
  });
  return {
    name: 'firefox',
    version: await browser.version(),
    async newPage() {
      const page = await browser.newPage();
      const problems = [];
      page.on('console', (entry) => {
        if (entry.type() === 'error' || entry.type() === 'warn') problems.push(`console ${entry.type()}: ${entry.text()}`);
      });
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      await page.evaluateOnNewDocument(recordViolations);
      return {
        complaints: async () => [...problems, ...(await page.evaluate(() => window.__violations ?? []))],
        goto: (url) => page.goto(url, { waitUntil: 'load' }),
        evaluate: (probe, ...args) => page.evaluate(expression(probe, args)),
        click: (selector, index = 0) => page.$$(selector).then((found) => found[index].click()),
        fill: (selector, text) => page.locator(selector).fill(text),
        setFiles: async (selector, files) => (await page.$(selector)).uploadFile(...files),
        async download(selector, index, name, folder) {
          const before = new Set(await fs.readdir(downloads));
          await this.click(selector, index);
          const whole = async () => {
            const now = await fs.readdir(downloads);
            return now.includes(name) && !before.has(name) && !now.some((entry) => entry.endsWith('.part'));
          };
          await waitFor(whole, `the download of ${name}`, 60000);
          await fs.rename(path.join(downloads, name), path.join(folder, name));
          return path.join(folder, name);
        },
        allowClipboard: async () => {},
        readClipboard: () => page.evaluate(() => navigator.clipboard.readText()),
        screenshot: (file) => page.screenshot({ path: file, fullPage: true }),
        close: () => page.close(),
      };
    },
    async close() {
      await browser.close();
      await fs.rm(downloads, { recursive: true, force: true });
    },
  };
}

// A port free on 127.0.0.1 for the driver, which takes no port 0.
async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function webkitEngine() {
  const scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'quindle-webkit-'));
  const downloads = path.join(scratch, 'downloads');
  const home = path.join(scratch, 'home');
  const runtime = path.join(scratch, 'run');
  for (const folder of [downloads, home, runtime]) await fs.mkdir(folder, { mode: 0o700 });
  // The X server picks a free display and tells it on fd 3, as the other X tests take theirs.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1024x900x24'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    xvfb.stdio[3].once('data', (data) => resolve(`:${String(data).trim()}`));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/quindle-test-bus',
    QUINDLE_DOWNLOADS: downloads,
    GDK_BACKEND: 'x11',
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
  };
  const port = await freePort();
  const driver = spawn(process.env.QUINDLE_WEBKIT_DRIVER ?? 'WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  // The browser writes every console message to the output it shares with the driver.
  let output = '';
  for (const stream of [driver.stdout, driver.stderr]) {
    stream.setEncoding('utf8');
    stream.on('data', (text) => (output += text));
  }
  const base = `http://127.0.0.1:${port}`;
  async function command(method, route, body) {
    const response = await fetch(`${base}${route}`, {
      method,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${value.error}: ${value.message}`);
    return value;
  }
  const ended = async () => {
    driver.kill('SIGTERM');
    xvfb.kill('SIGTERM');
    await fs.rm(scratch, { recursive: true, force: true });
  };
  let sessionId;
  let capabilities;
  try {
    await waitFor(() => command('GET', '/status').then(() => true, () => false), 'WebKitWebDriver', 30000);
    ({ sessionId, capabilities } = await command('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': {
            binary: '/usr/bin/python3',
            args: [path.join(here, 'webkit-window.py'), '--automation'],
          },
        },
      },
    }));
  } catch (error) {
    await ended();
    throw new Error(`${error.message}; the driver said: ${output}`);
  }
  const session = (method, route, body) => command(method, `/session/${sessionId}${route}`, body);
  const element = async (selector, index = 0) => {
    const found = await session('POST', '/elements', { using: 'css selector', value: selector });
    if (!found[index]) throw new Error(`no ${selector} [${index}]`);
    return Object.values(found[index])[0];
  };
  const consoleLines = () => output.split('\n').filter((line) => /\bCONSOLE (?:[A-Z]+ )*(?:ERROR|WARNING|WARN) /.test(line));
  const downloaded = () => output.split('\n').filter((line) => line.startsWith('QUINDLE DOWNLOAD'));
  return {
    name: 'webkit',
    version: `WebKitGTK ${capabilities.browserVersion}`,
    async newPage() {
      // Policy violations are console errors here too.
      const seen = consoleLines().length;
      return {
        complaints: async () => consoleLines().slice(seen),
        goto: (url) => session('POST', '/url', { url }),
        async evaluate(probe, ...args) {
          const script = `const done = arguments[arguments.length - 1];
            Promise.resolve().then(() => ${expression(probe, args)})
              .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
          const answer = await session('POST', '/execute/async', { script, args: [] });
          if ('error' in answer) throw new Error(answer.error);
          return answer.value;
        },
        click: async (selector, index = 0) => session('POST', `/element/${await element(selector, index)}/click`, {}),
        // The driver drops characters beyond the first 65536 from typed keys, so those are put in
        // where the caret is, as an input method would; the rest is typed.
        async fill(selector, text) {
          const id = await element(selector);
          await session('POST', `/element/${id}/clear`, {});
          for (const run of text.match(/[\u{10000}-\u{10FFFF}]+|[^\u{10000}-\u{10FFFF}]+/gu) ?? []) {
            if (run.codePointAt(0) < 0x10000) await session('POST', `/element/${id}/value`, { text: run });
            else await this.evaluate((run) => document.execCommand('insertText', false, run), run);
          }
        },
        setFiles: async (selector, files) =>
          session('POST', `/element/${await element(selector)}/value`, { text: files.join('\n') }),
        async download(selector, index, name, folder) {
          const before = downloaded().length;
          await this.click(selector, index);
          await waitFor(() => downloaded().length > before, `the download of ${name}`, 60000);
          const line = downloaded().at(-1);
          const prefix = 'QUINDLE DOWNLOADED ';
          if (!line.startsWith(prefix) || fileURLToPath(line.slice(prefix.length)) !== path.join(downloads, name))
            throw new Error(`${name}: ${line}`);
          await fs.rename(path.join(downloads, name), path.join(folder, name));
          return path.join(folder, name);
        },
        allowClipboard: async () => {},
        readClipboard: () =>
          new Promise((resolve, reject) => {
            const reader = spawn('/usr/bin/python3', [path.join(here, 'webkit-window.py'), '--clipboard'], {
              env,
              stdio: ['ignore', 'pipe', 'inherit'],
            });
            let text = '';
            reader.stdout.setEncoding('utf8');
            reader.stdout.on('data', (part) => (text += part));
            reader.on('exit', (code) =>
              code === 0 ? resolve(text) : reject(new Error(`clipboard reader ended with ${code}`)),
            );
          }),
        async screenshot(file) {
          await fs.writeFile(file, Buffer.from(await session('GET', '/screenshot'), 'base64'));
        },
        close: () => session('POST', '/url', { url: 'about:blank' }),
      };
    },
    async close() {
      await session('DELETE', '').catch(() => {});
      await ended();
    },
  };
}

export const engineNames = ['chromium', 'firefox', 'webkit'];

export function launchEngine(name) {
  const launch = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine }[name];
  if (!launch) throw new Error(`no engine ${name}; one of ${engineNames.join(', ')}`);
  return launch();
}
