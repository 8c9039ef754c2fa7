// Serves a built site as a plain web server would: the pre-compressed file.gz where the browser
// accepts gzip, with the types browsers need (application/wasm for the program's code), and
// validators (ETag, Last-Modified) with no-cache: the browser asks each time, and a file it has
// comes back as 304 Not Modified, without its bytes.
//
//     node tests/web/serve.mjs [SITE_DIR] [PORT]
import { createServer } from 'node:http';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Starts the server on `port` (0: any free one) of the loopback; resolves to it once listening.
// `headers` are sent with every answer (a content policy, say); a path that `missing` matches is
// not found, one that `cut` matches is sent only in part (its first half, as a copy still being
// written), and one that `slow` matches is answered `slowMs` late.
export function serveSite(siteDir, port = 0, log = null,
                          { headers: more = {}, missing = null, cut = null, slow = null,
                            slowMs = 0 } = {}) {
  const root = resolve(siteDir);
  const answer = (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile() ||
        (missing && missing.test(path))) {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
      ...more,
    };
    let body = file;
    if (cut && cut.test(path)) {
      const whole = readFileSync(file);
      const part = whole.subarray(0, whole.length >> 1);
      headers['Content-Length'] = part.length;
      if (log) log(path, part.length, 200);
      response.writeHead(200, headers).end(part);
      return;
    }
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '') && existsSync(file + '.gz')) {
      body = file + '.gz';
      headers['Content-Encoding'] = 'gzip';
    }
    const stat = statSync(body);
    headers.ETag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}` +
      `${headers['Content-Encoding'] ? '-gz' : ''}"`;
    headers['Last-Modified'] = stat.mtime.toUTCString();
    const known = request.headers['if-none-match'];
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    if (known ? known.split(/\s*,\s*/).includes(headers.ETag)
              : since >= Math.floor(stat.mtimeMs / 1000) * 1000) {
      if (log) log(path, 0, 304);
      response.writeHead(304, headers).end();
      return;
    }
    const data = readFileSync(body);
    headers['Content-Length'] = data.length;
    if (log) log(path, data.length, 200);
    response.writeHead(200, headers).end(data);
  };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (slow && slow.test(path)) setTimeout(() => answer(request, response), slowMs);
    else answer(request, response);
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const site = process.argv[2] ?? 'build-web/site';
  const server = await serveSite(site, Number(process.argv[3] ?? 8000));
  console.log(`The test is at http://localhost:${server.address().port}/ (Ctrl+C stops it)`);
}
