// The web servers the page's suites run against, each serving a folder on a free port of the
// loopback and logging every request it answers:
//
// - "node": tests/web/serve.mjs, the suite's own server;
// - "nginx": Debian's nginx as a private instance (its own prefix and configuration, no system
//   service), as docs/web.md tells a school to set it up: `gzip_static on`, its validators
//   (ETag, Last-Modified) and `Cache-Control: no-cache`;
// - "apache": Debian's Apache 2 the same way, compressing on the fly with mod_deflate
//   (`DeflateAlterETag NoChange`, so that a gzipped answer keeps the file's ETag and a
//   revalidation gets 304) and mod_headers for `Cache-Control: no-cache`.
//
// A server can be stopped and started again on the same port (the same origin): stopped, it is
// gone, and nothing the browser or its service worker sends reaches anything.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, Socket } from 'node:net';
import { networkInterfaces, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { serveSite } from './serve.mjs';

export const SERVER_KINDS = ['node', 'nginx', 'apache'];
const NGINX = process.env.NGINX ?? '/usr/sbin/nginx';
const APACHE = process.env.APACHE ?? '/usr/sbin/apache2';
const APACHE_MODULES = '/usr/lib/apache2/modules';
const asRoot = process.getuid && process.getuid() === 0;

export function freePort(host = '127.0.0.1') {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, host, () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

function answers(port, host = '127.0.0.1') {
  return new Promise((done) => {
    const socket = new Socket();
    socket.once('connect', () => { socket.destroy(); done(true); });
    socket.once('error', () => done(false));
    socket.connect(port, host);
  });
}

// The machine's own address on its network (not the loopback): a page served from it over
// plain http is not a secure context, as a school server's page is not.
export function ownAddress() {
  for (const list of Object.values(networkInterfaces())) {
    for (const address of list ?? []) {
      if (address.family === 'IPv4' && !address.internal) return address.address;
    }
  }
  throw new Error('this machine has no IPv4 address other than the loopback');
}

async function waitForPort(port, alive, what, ms = 15000, host = '127.0.0.1') {
  const until = Date.now() + ms;
  for (;;) {
    if (await answers(port, host)) return;
    const problem = alive();
    if (problem) throw new Error(`${what} did not start: ${problem}`);
    if (Date.now() > until) throw new Error(`${what} did not listen on port ${port} within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Everything the servers may read must be readable by the user they answer as (Apache's
// workers are www-data's where it starts as root): the folders the suites make under the
// temporary folder are opened to others; nothing outside it is touched.
function openUp(path) {
  const top = resolve(tmpdir());
  for (let p = resolve(path); p.startsWith(`${top}/`); p = dirname(p)) {
    const mode = statSync(p).mode & 0o777;
    if ((mode & 0o005) !== 0o005) chmodSync(p, mode | 0o005);
  }
}

// The request log of nginx and Apache, one "path status bytes" line a request (bytes: the
// body sent).
function readLog(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => {
    const [path, status, bytes] = line.split(' ');
    return { path: decodeURIComponent(path), status: Number(status),
             bytes: bytes === '-' ? 0 : Number(bytes) };
  });
}

class ProcessServer {
  constructor(kind, root, headers, host) {
    this.kind = kind;
    this.root = resolve(root);
    this.headers = headers;
    this.host = host;
    this.dir = mkdtempSync(join(tmpdir(), `ddt-${kind}-`));
    this.logFile = join(this.dir, 'requests.log');
    this.seen = 0;
    this.child = null;
  }

  async start() {
    if (this.port === undefined) {
      this.port = await freePort(this.host);
      openUp(this.root);
      openUp(this.dir);
      this.configure();
    }
    const child = spawn(this.command[0], this.command.slice(1), { stdio: ['ignore', 'ignore', 'pipe'] });
    this.child = child;
    let stderr = '';
    let ended = null;
    child.stderr.on('data', (d) => { stderr += d; });
    child.once('exit', (code, signal) => { ended = `exit ${code ?? signal}`; });
    await waitForPort(this.port, () => ended && `${ended}: ${stderr}${this.errors()}`, this.kind,
                      15000, this.host);
    this.origin = `http://${this.host}:${this.port}`;
    return this;
  }

  errors() {
    const file = join(this.dir, 'error.log');
    return existsSync(file) ? `\n${readFileSync(file, 'utf8').slice(-2000)}` : '';
  }

  // Ends the server and waits until its port refuses connections.
  async stop() {
    if (!this.child) return;
    const child = this.child;
    this.child = null;
    if (child.exitCode === null && child.signalCode === null) {
      const gone = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await gone;
      clearTimeout(timer);
    }
    // Apache's and nginx's workers may outlive their parent for a moment.
    const until = Date.now() + 10000;
    while (await answers(this.port, this.host)) {
      if (Date.now() > until) throw new Error(`${this.kind} still answers on ${this.port}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // The requests answered since the last call (or since the start).
  requests() {
    const all = readLog(this.logFile);
    const fresh = all.slice(this.seen);
    this.seen = all.length;
    return fresh;
  }

  async close() {
    await this.stop();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

class Nginx extends ProcessServer {
  configure() {
    const extra = Object.entries(this.headers)
      .map(([name, value]) => `        add_header ${name} "${value}" always;`).join('\n');
    writeFileSync(join(this.dir, 'nginx.conf'), `
${asRoot ? 'user root;' : ''}
worker_processes 1;
daemon off;
master_process on;
pid ${this.dir}/nginx.pid;
error_log ${this.dir}/error.log warn;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    types { application/json json; }
    charset utf-8;
    charset_types text/html text/css text/javascript application/javascript application/json image/svg+xml;
    client_body_temp_path ${this.dir}/body;
    proxy_temp_path ${this.dir}/proxy;
    fastcgi_temp_path ${this.dir}/fastcgi;
    uwsgi_temp_path ${this.dir}/uwsgi;
    scgi_temp_path ${this.dir}/scgi;
    log_format requests '$uri $status $body_bytes_sent';
    access_log ${this.logFile} requests;
    sendfile on;
    server {
        listen ${this.host}:${this.port};
        root ${this.root};
        index index.html;
        location / {
            gzip_static on;
            add_header Cache-Control "no-cache";
${extra}
        }
    }
}
`);
    this.command = [NGINX, '-p', this.dir, '-e', join(this.dir, 'error.log'),
                    '-c', join(this.dir, 'nginx.conf')];
  }
}

class Apache extends ProcessServer {
  configure() {
    const modules = ['mpm_event', 'authz_core', 'mime', 'dir', 'filter', 'deflate', 'headers'];
    const extra = Object.entries(this.headers)
      .map(([name, value]) => `    Header always set ${name} "${value}"`).join('\n');
    writeFileSync(join(this.dir, 'apache2.conf'), `
ServerRoot ${this.dir}
ServerName 127.0.0.1
${modules.map((m) => `LoadModule ${m}_module ${APACHE_MODULES}/mod_${m}.so`).join('\n')}
${asRoot ? 'User www-data\nGroup www-data' : ''}
Listen ${this.host}:${this.port}
PidFile ${this.dir}/apache2.pid
DefaultRuntimeDir ${this.dir}
Mutex file:${this.dir} default
ErrorLog ${this.dir}/error.log
LogLevel warn
LogFormat "%U %>s %B" requests
CustomLog ${this.logFile} requests
TypesConfig /etc/mime.types
AddType application/wasm .wasm
AddType text/javascript .js
AddType application/json .json
AddCharset utf-8 .html .js .json .svg
DocumentRoot ${this.root}
DeflateAlterETag NoChange
<Directory ${this.root}>
    Require all granted
    DirectoryIndex index.html
    # The site's pre-compressed copies are not used; mod_deflate compresses as it sends.
    AddOutputFilterByType DEFLATE text/html text/css text/javascript application/json application/wasm image/svg+xml
    Header set Cache-Control "no-cache"
${extra}
</Directory>
`);
    // Debian's apache2 reads its environment file for these only through apache2ctl.
    this.command = [APACHE, '-f', join(this.dir, 'apache2.conf'), '-DFOREGROUND'];
  }
}

class NodeServer {
  constructor(root, headers) {
    this.kind = 'node';
    this.root = resolve(root);
    this.headers = headers;
    this.log = [];
    this.seen = 0;
    this.server = null;
  }

  async start() {
    this.server = await serveSite(this.root, this.port ?? 0,
                                  (path, bytes, status) => this.log.push({ path, bytes, status }));
    // Headers of the suite's own (a content policy) go on every answer.
    this.server.prependListener('request', (request, response) => {
      for (const [name, value] of Object.entries(this.headers)) response.setHeader(name, value);
    });
    this.port = this.server.address().port;
    this.origin = `http://127.0.0.1:${this.port}`;
    return this;
  }

  async stop() {
    if (!this.server) return;
    const server = this.server;
    this.server = null;
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
  }

  requests() {
    const fresh = this.log.slice(this.seen);
    this.seen = this.log.length;
    return fresh;
  }

  async close() {
    await this.stop();
  }
}

// Serves `root` with a server of `kind`; `headers` are sent with every answer. nginx and Apache
// listen on `host` (the loopback unless told).
export async function startServer(kind, root, { headers = {}, host = '127.0.0.1' } = {}) {
  const server = kind === 'node' ? new NodeServer(root, headers)
    : kind === 'nginx' ? new Nginx(kind, root, headers, host)
      : kind === 'apache' ? new Apache(kind, root, headers, host)
        : null;
  if (!server) throw new Error(`unknown server "${kind}" (${SERVER_KINDS.join(', ')})`);
  return server.start();
}
