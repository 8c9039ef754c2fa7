// WebKitGTK, the engine closest to Safari that Debian has: its MiniBrowser driven through
// WebKitWebDriver (classic WebDriver over HTTP), on a private Xvfb display of its own, with the
// few calls of puppeteer's that the keyboard run makes: a page's goto and evaluate, its
// keyboard's press and type, the browser's version and close.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.MINIBROWSER ??
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// WebDriver's codes for the keys the runs press.
const KEYS = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', ArrowUp: '\uE013',
               ArrowDown: '\uE015', Backspace: '\uE003' };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A private X display: Xvfb on the first free display, which it names itself.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-nolisten', 'tcp',
                                 '-screen', '0', '1280x1024x24'],
                        { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let text = '', errors = '';
    child.stderr.on('data', (d) => { errors += d; });
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve({ child, display: `:${text.trim()}` });
    });
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it named its display: ${errors}`)));
    setTimeout(() => reject(new Error(`Xvfb named no display within 20 s: ${errors}`)), 20000);
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// One WebDriver command; fails with what it asked where the driver gives no answer in 60 s.
async function call(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method, headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(60000),
  }).catch((error) => {
    throw new Error(`WebKitWebDriver ${method} ${path}: no answer (${error.message})`);
  });
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) {
    throw new Error(`WebKitWebDriver ${method} ${path}: ${response.status} ` +
                    `${JSON.stringify(answer.value ?? answer)}`);
  }
  return answer.value;
}

// MiniBrowser in `language` (its web process takes the language from the environment).
export async function launchWebKit({ language = 'ru' } = {}) {
  const xvfb = await startXvfb();
  const port = await freePort();
  const env = { ...process.env, DISPLAY: xvfb.display, LANGUAGE: language, LANG: 'C.UTF-8',
                GDK_BACKEND: 'x11', WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  delete env.WAYLAND_DISPLAY;
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'],
                       { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverErrors = '';
  driver.stderr.on('data', (d) => { driverErrors += d; });
  const base = `http://127.0.0.1:${port}`;
  const stop = () => {
    for (const child of [driver, xvfb.child]) {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    }
  };
  let session;
  try {
    const end = Date.now() + 20000;
    for (;;) {
      try {
        const status = await call(base, 'GET', '/status');
        if (status?.ready !== false) break;
      } catch (error) {
        if (Date.now() > end) throw new Error(`WebKitWebDriver did not answer within 20 s: ${error.message}; ${driverErrors}`);
      }
      await sleep(100);
    }
    session = await call(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
        binary: MINIBROWSER, args: ['--automation'] } } },
    });
  } catch (error) {
    stop();
    throw error;
  }
  const at = `/session/${session.sessionId}`;
  const actions = (keys) => call(base, 'POST', `${at}/actions`, {
    actions: [{ type: 'key', id: 'keyboard', actions: keys.flatMap((value) => [
      { type: 'keyDown', value }, { type: 'keyUp', value }]) }],
  });
  const page = {
    goto: (url) => call(base, 'POST', `${at}/url`, { url }),
    evaluate: (fn, ...args) => call(base, 'POST', `${at}/execute/sync`, {
      script: `return (${fn}).apply(null, arguments);`, args,
    }),
    keyboard: {
      press: (key) => actions([KEYS[key] ?? key]),
      type: (text) => actions([...text]),
    },
  };
  return {
    newPage: async () => page,
    version: async () => `WebKitGTK MiniBrowser ${session.capabilities.browserVersion}`,
    process: () => null,
    close: async () => {
      await call(base, 'DELETE', at).catch(() => {});
      stop();
    },
  };
}
