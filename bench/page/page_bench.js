// The page measured, on the site served gzipped from 127.0.0.1 by the page tests' own server
// (tests/web/serve.js), in Debian's chromium; not a test:
//   1. Lighthouse on its mobile preset (a phone's screen, a 1.6 Mbit/s link with 150 ms round
//      trips and a CPU four times slower, all simulated): the scores of performance,
//      accessibility and best practices, each the median of ROUNDS runs, with the metrics of
//      performance and every audit that did not pass;
//   2. the time from opening the page to the count prompt at the cursor, on a link throttled by
//      the browser to 1.6 Mbit/s down, 750 kbit/s up and 150 ms round trips, and its CPU four
//      times slower, with nothing in the browser's cache: the median, the fastest and the slowest
//      of ROUNDS runs, the bytes received before the prompt, and when the terminal itself (which
//      comes after the program's first screen) was ready;
//   3. a redirected run of a 1 MiB file (a count of 32767 and its grades): the time from the
//      click to the output shown, and the longest task the page ran meanwhile, during which it
//      took no input.
//
//   node bench/page/page_bench.js SITE NODE_MODULES [ROUNDS]
//
// NODE_MODULES is where npm installed bench/page/package-lock.json (lighthouse, and the
// puppeteer-core it brings).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {serve} = require('../../tests/web/serve.js');

const [site, nodeModules, roundsGiven] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: page_bench.js SITE NODE_MODULES [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsGiven || 5);
const modules = path.resolve(nodeModules);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const asRoot = process.getuid && process.getuid() === 0;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function lighthouseScores(url) {
  const {default: lighthouse} = await import(path.join(modules, 'lighthouse', 'core', 'index.js'));
  const chromeLauncher = await import(path.join(modules, 'chrome-launcher', 'dist', 'index.js'));
  const categories = ['performance', 'accessibility', 'best-practices'];
  const runs = [];
  for (let i = 0; i < rounds; ++i) {
    const chrome = await chromeLauncher.launch({
      chromePath: chromium,
      chromeFlags: ['--headless=new', '--disable-gpu', ...(asRoot ? ['--no-sandbox'] : [])],
    });
    try {
      const result = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error',
                                            onlyCategories: categories});
      runs.push(result.lhr);
    } finally {
      await chrome.kill();
    }
  }
  const last = runs[runs.length - 1];
  console.log(`Lighthouse ${last.lighthouseVersion}, ${last.configSettings.formFactor} preset, ` +
              `throttling ${last.configSettings.throttlingMethod} ` +
              `(${last.configSettings.throttling.throughputKbps} kbit/s, ` +
              `${last.configSettings.throttling.rttMs} ms round trip, CPU ` +
              `${last.configSettings.throttling.cpuSlowdownMultiplier}x slower), ${runs.length} ` +
              `runs, on ${last.environment.hostUserAgent.replace(/.*(Chrome\/\S+).*/, '$1')}:`);
  for (const category of categories) {
    const scores = runs.map((lhr) => Math.round(lhr.categories[category].score * 100));
    console.log(`  ${last.categories[category].title.padEnd(15)} ${median(scores)}` +
                `   (each run: ${scores.join(' ')})`);
  }
  for (const metric of ['first-contentful-paint', 'largest-contentful-paint', 'speed-index',
                        'total-blocking-time', 'cumulative-layout-shift']) {
    const values = runs.map((lhr) => lhr.audits[metric].numericValue);
    const unit = metric === 'cumulative-layout-shift' ? '' : ' ms';
    console.log(`  ${last.audits[metric].title.padEnd(26)} ${median(values).toFixed(unit ? 0 : 3)}` +
                unit);
  }
  // Each scored audit that fell short in some run, with what it measured in each of those.
  const short = new Map();
  for (const lhr of runs) {
    for (const category of categories) {
      for (const ref of lhr.categories[category].auditRefs) {
        const audit = lhr.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
          const name = `${category}: ${ref.id}`;
          short.set(name, (short.get(name) || []).concat([audit.displayValue || audit.score]));
        }
      }
    }
  }
  console.log(short.size === 0 ? '  every scored audit passed' : '  audits short of full marks ' +
              'in some runs: ' + [...short].map(([name, values]) => `${name} (${values.join(', ')})`)
                .join('; '));
}

async function launchBrowser() {
  const puppeteer = require(path.join(modules, 'puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'srednia-bench-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, pipe: true,
    args: ['--disable-gpu', '--disable-background-networking', '--no-first-run',
           `--user-data-dir=${profile}`, ...(asRoot ? ['--no-sandbox'] : [])],
  });
  return {browser, done: async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }};
}

// The count prompt at the cursor, as a student sees it: the time from the page being asked for to
// the first frame that shows the prompt with the cursor right behind it, on the program's first
// screen or in the terminal; the bytes received until then (the bodies, gzipped as served); and
// the time the terminal itself had come, which takes the keys.
async function timeToPrompt(url) {
  const {browser, done} = await launchBrowser();
  const times = [];
  const received = [];
  const terminals = [];
  let total = 0;
  try {
    for (let i = 0; i < rounds; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.setCacheDisabled', {cacheDisabled: true});
      await session.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
        uploadThroughput: 750e3 / 8,
      });
      await session.send('Emulation.setCPUThrottlingRate', {rate: 4});
      // Each piece of a response as it came: its time (the browser's clock, in seconds) and size.
      const pieces = [];
      let asked = null;  // the page's request: when, on the browser's clock and on the wall's
      session.on('Network.requestWillBeSent', (event) => {
        if (!asked && event.type === 'Document') asked = event;
      });
      session.on('Network.dataReceived', (event) => {
        pieces.push({at: event.timestamp, bytes: event.encodedDataLength});
      });
      await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 60000});
      const at = await page.waitForFunction(() => {
        const srednia = window.srednia;
        if (!srednia || srednia.state !== 'running') return false;
        let before = null;
        if (srednia.terminal) {
          const buffer = srednia.terminal.buffer.active;
          const row = buffer.getLine(buffer.viewportY + buffer.cursorY).translateToString(true);
          if (buffer.cursorX === row.length) before = row;
        } else {
          const cursor = document.querySelector('#terminal .first-screen-cursor');
          if (cursor) before = cursor.previousSibling ? cursor.previousSibling.data : '';
        }
        return before !== null && before.endsWith('examenov:') &&
               {now: performance.now(), wall: performance.timeOrigin + performance.now()};
      }, {polling: 'raf', timeout: 60000});
      const prompt = await at.jsonValue();
      times.push(prompt.now);
      const promptAt = asked.timestamp + (prompt.wall / 1000 - asked.wallTime);
      received.push(pieces.filter((piece) => piece.at <= promptAt)
                      .reduce((sum, piece) => sum + piece.bytes, 0));
      const ready = await page.waitForFunction(() => window.srednia.terminal && performance.now(),
                                               {polling: 'raf', timeout: 60000});
      terminals.push(await ready.jsonValue());
      await page.waitForNetworkIdle({idleTime: 200, timeout: 60000});
      total = pieces.reduce((sum, piece) => sum + piece.bytes, 0);
      await context.close();
    }
  } finally {
    await done();
  }
  console.log(`From opening the page to the count prompt at the cursor, at 1.6 Mbit/s down, ` +
              `750 kbit/s up, 150 ms round trips and a CPU 4 times slower, nothing cached ` +
              `(${rounds} runs): median ${median(times).toFixed(0)} ms, fastest ` +
              `${Math.min(...times).toFixed(0)} ms, slowest ${Math.max(...times).toFixed(0)} ms; ` +
              `received before it, median ${median(received).toLocaleString('en')} bytes ` +
              `(of ${total.toLocaleString('en')} for the whole page); the terminal ready to take ` +
              `keys, median ${median(terminals).toFixed(0)} ms`);
}

// A redirected run of a file of 1 MiB, chosen with the file picker.
async function largeInput(url) {
  const {browser, done} = await launchBrowser();
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'srednia-bench-')), 'large.txt');
  fs.writeFileSync(file, '32767\n' + '5\n'.repeat(524285));
  const taken = [];
  const longest = [];
  let written = 0;
  try {
    for (let i = 0; i < rounds; ++i) {
      const page = await browser.newPage();
      await page.goto(url, {waitUntil: 'load'});
      const [picker] = await page.$$('#input-file');
      await picker.uploadFile(file);
      await page.waitForFunction(() => document.querySelector('#input-source .file-chosen')
                                           .textContent.includes('bytes'));
      await page.evaluate(() => {
        window.longest = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            window.longest = Math.max(window.longest, entry.duration);
          }
        }).observe({type: 'longtask'});
        document.getElementById('output').replaceChildren();
        window.clicked = performance.now();
      });
      await page.click('#redirect');
      await page.waitForFunction(() => document.getElementById('output').textContent
                                           .endsWith('ocenka:5'), {polling: 'raf', timeout: 60000});
      written = await page.$eval('#output', (output) => output.textContent.length);
      // The frame after the output came is the one that shows it.
      taken.push(await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
          () => resolve(performance.now() - window.clicked)))));
      await new Promise((resolve) => setTimeout(resolve, 200));
      longest.push(await page.evaluate(() => window.longest));
      await page.close();
    }
  } finally {
    await done();
    fs.rmSync(path.dirname(file), {recursive: true, force: true});
  }
  console.log(`A redirected run of a 1 MiB file (32767 grades; ` +
              `${written.toLocaleString('en')} bytes out), ${rounds} ` +
              `runs: from the click to the output shown, median ${median(taken).toFixed(0)} ms; ` +
              `the longest task meanwhile, median ${median(longest).toFixed(0)} ms`);
}

(async () => {
  const served = await serve(site);
  try {
    await lighthouseScores(served.url);
    await timeToPrompt(served.url);
    await largeInput(served.url);
  } finally {
    served.server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
