// A static server for the site, on 127.0.0.1 alone: each file with its type, gzipped when the
// browser takes gzip, as a web server set up for a site serves it; anything not in the site is a
// 404. The page's tests and the page's benchmark run it; nothing else of the network is used.
//
//   node tests/web/serve.js SITE [PORT]     serves SITE until it is ended, and says its address
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.map': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves `directory`; gives {url, server, requests}, where requests lists each path asked for,
// and the status it got.
function serve(directory, port = 0) {
  const root = path.resolve(directory);
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname) === '/' ? '/index.html'
                                                          : decodeURIComponent(url.pathname);
    const file = path.join(root, name);
    let body = null;
    if (file.startsWith(root + path.sep) && kTypes[path.extname(file)]) {
      try {
        body = fs.readFileSync(file);
      } catch (error) {
        body = null;
      }
    }
    requests.push({path: url.pathname, status: body ? 200 : 404});
    if (!body) {
      response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': kTypes[path.extname(file)],
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body, {level: 9});
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({server, requests, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

module.exports = {serve};

if (require.main === module) {
  const [site, port] = process.argv.slice(2);
  if (!site) {
    console.error('usage: serve.js SITE [PORT]');
    process.exit(2);
  }
  serve(site, Number(port || 0)).then(({url}) => console.log(`serving ${site} at ${url}`));
}
