// What the page's tests share: the site served from 127.0.0.1 by serve.js, headless Chromium
// driven through puppeteer-core, and the ways a test opens the page, types as a student does and
// reads what the terminal shows, row by row, and where its cursor is. Each test file runs as
//
//   node tests/web/FILE SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]
//
// SITE is the built site (build-web/site), NODE_MODULES the directory where npm installed
// puppeteer-core and axe-core, DIALOGUE_TEXT the dialogue's text as the build writes it from
// tests/support/dialogue_text.h (dialogue_text.js, in the build of tests/web). The server and the
// browser are started before a file's first test and ended after its last.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {before, after} = require('node:test');
const {serve} = require('./serve.js');

const [site, nodeModules, dialogueText] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!site || !nodeModules || !dialogueText || screenshotAt === 2 || screenshotAt === 3 ||
    (screenshotAt > 0 && !screenshot)) {
  console.error(`usage: ${path.basename(process.argv[1])} SITE NODE_MODULES DIALOGUE_TEXT ` +
                '[--screenshot FILE]');
  process.exit(2);
}
const modules = path.resolve(nodeModules);
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const dialogue = require(path.resolve(dialogueText));

const kTitle = dialogue.title;
const kRows = 25;
const kColumns = 80;

// The prompt before answer `i`: the count first (0), then the grades.
function promptFor(i) {
  return i === 0 ? dialogue.countPrompt : dialogue.gradePrompt(i);
}

// A row of the screen, written with {count} for the count prompt, {N} for the prompt of grade N
// and {mean} for the mean's label.
function row(written) {
  return written.replace(/\{(count|mean|\d+)\}/g, (_, name) => {
    if (name === 'count') return dialogue.countPrompt;
    return name === 'mean' ? dialogue.meanLabel : dialogue.gradePrompt(Number(name));
  });
}
function rows(...written) {
  return written.map(row);
}

function pause(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Chromium with nothing of its own on the network, a profile of its own, and its sandbox unless
// it runs as root, where it has none.
function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'srednia-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    args,
    defaultViewport: {width: 860, height: 640},
  }).then((browser) => ({browser, profile}));
}

const served = {server: null, chromium: null};

before(async () => {
  served.server = await serve(site);
  served.chromium = await launch();
});

after(async () => {
  if (served.chromium) {
    await served.chromium.browser.close();
    fs.rmSync(served.chromium.profile, {recursive: true, force: true});
  }
  if (served.server) await new Promise((resolve) => served.server.server.close(resolve));
});

// What the terminal shows: its rows, blanks at their ends dropped, and its cursor.
function screenOf(page) {
  return page.evaluate(() => {
    const buffer = window.srednia.terminal.buffer.active;
    const rows = [];
    for (let i = 0; i < window.srednia.terminal.rows; ++i) {
      rows.push(buffer.getLine(buffer.viewportY + i).translateToString(true));
    }
    return {rows, x: buffer.cursorX, y: buffer.cursorY};
  });
}

function format(screen) {
  return screen.rows.map((row, i) => `${String(i).padStart(2)}|${row}`).join('\n') +
         `\ncursor at column ${screen.x}, row ${screen.y}`;
}

// Waits until the terminal shows `top` from its first row, every row below it empty, and the
// cursor at (x, y); fails with what it shows then.
async function expectShows(page, top, x, y) {
  try {
    await page.waitForFunction((top, x, y) => {
      const terminal = window.srednia.terminal;
      if (!terminal) return false;
      const buffer = terminal.buffer.active;
      for (let i = 0; i < terminal.rows; ++i) {
        const row = buffer.getLine(buffer.viewportY + i).translateToString(true);
        if (row !== (i < top.length ? top[i] : '')) return false;
      }
      return buffer.cursorX === x && buffer.cursorY === y;
    }, {timeout: 5000, polling: 20}, top, x, y);
  } catch (e) {
    assert.fail(`the terminal does not show, with the cursor at (${x}, ${y}):\n` +
                `${top.join('\n')}\nbut:\n${format(await screenOf(page))}`);
  }
}

// Waits until the cursor is right behind `prompt`, at the end of the last row written.
async function expectAsks(page, prompt) {
  try {
    await page.waitForFunction((prompt) => {
      if (!window.srednia.terminal) return false;
      const buffer = window.srednia.terminal.buffer.active;
      const row = buffer.getLine(buffer.viewportY + buffer.cursorY).translateToString(true);
      return row.endsWith(prompt) && buffer.cursorX === row.length &&
             window.srednia.state === 'running';
    }, {timeout: 5000, polling: 20}, prompt);
  } catch (e) {
    assert.fail(`no prompt ${prompt} at the cursor:\n${format(await screenOf(page))}`);
  }
}

async function expectState(page, state) {
  await page.waitForFunction((state) => window.srednia.state === state, {timeout: 5000}, state)
      .catch(async () => assert.fail(`the page is not ${state} but ` +
                                     await page.evaluate(() => window.srednia.state)));
}

// A fresh page, its program asking for the number of exams in a terminal of `columns` by 25, the
// terminal clicked. With `viewport`, the page is opened in it (a phone's: {width, height,
// isMobile, hasTouch}); with `asking: false` it is not waited for nor clicked, with `click: false`
// not clicked; `url` is another address than the site's.
// Any error on the page, a request for anything elsewhere, or one the site cannot answer is
// kept in page.problems, which close() finds empty.
async function open({viewport = null, asking = true, click = true, url = served.server.url,
                     columns = kColumns} = {}) {
  const page = await served.chromium.browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('requestfailed', (request) => problems.push(`${request.url()} failed`));
  page.on('request', (request) => {
    if (!request.url().startsWith(served.server.url) && !request.url().startsWith('file:') &&
        !request.url().startsWith('blob:') && !request.url().startsWith('data:')) {
      problems.push(`${request.url()} asked for`);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.url()}: ${response.status()}`);
  });
  await page.goto(url, {waitUntil: 'load'});
  page.problems = problems;
  if (!asking) return page;
  await expectAsks(page, promptFor(0));
  assert.deepEqual(await page.evaluate(() => [window.srednia.terminal.cols,
                                              window.srednia.terminal.rows]),
                   [columns, kRows], `the terminal is not ${columns} by ${kRows}`);
  if (click) await page.click('#terminal');
  return page;
}

async function close(page) {
  assert.deepEqual(page.problems, [], 'the page had errors, or asked for something elsewhere');
  await page.close();
}

// Presses keys named as puppeteer names them; "Control+z" holds Control, {type: text} types the
// text, {pause: ms} waits as a person does between keys (after Escape, so that the next key is
// not taken as one held with Alt).
async function press(page, keys) {
  for (const key of keys) {
    if (key.type !== undefined) {
      await page.keyboard.type(key.type);
      continue;
    }
    if (key.pause !== undefined) {
      await pause(key.pause);
      continue;
    }
    const [held, name] = key.includes('+') ? key.split('+') : [null, key];
    if (held) await page.keyboard.down(held);
    await page.keyboard.press(name);
    if (held) await page.keyboard.up(held);
  }
}

// Types the answers of `session` ({answers: [[text, ...keys], ...], prompts}), each once its
// prompt is at the cursor.
async function answer(page, session) {
  for (let i = 0; i < session.answers.length; ++i) {
    await expectAsks(page, session.prompts ? session.prompts[i] : promptFor(i));
    const [text, ...keys] = session.answers[i];
    if (text) await page.keyboard.type(text);
    await press(page, keys);
  }
}

// The key wait: the screen as it should be, the program still running a while later, waiting.
async function expectKeyWait(page, top) {
  const x = top[top.length - 1].length;
  const y = top.length - 1;
  await expectShows(page, top, x, y);
  await pause(300);
  assert.equal(await page.evaluate(() => window.srednia.state), 'running', 'no key wait');
  await expectShows(page, top, x, y);
}

async function expectEndsShowing(page, top) {
  await expectState(page, 'ended');
  await expectShows(page, top, top[top.length - 1].length, top.length - 1);
  assert.deepEqual(await page.evaluate(() => window.srednia.ending), {status: 0});
  assert.equal(await page.$eval('#again', (button) => button.hidden), false,
               'no button to run the program again');
}

// axe-core's rules, all of them (WCAG 2.2 A and AA, and its best practices), on the page as it
// is at each step.
const axeSource = fs.readFileSync(path.join(modules, 'axe-core', 'axe.min.js'), 'utf8');

async function expectNoFindings(page, when) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) {
    await page.evaluate(axeSource);
  }
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa',
                                      'best-practice']},
      resultTypes: ['violations'],
    });
    return result.violations.map((violation) => `${violation.id}: ${violation.help} (` +
        violation.nodes.map((node) => node.target.join(' ')).join(', ') + ')');
  });
  assert.deepEqual(violations, [], `axe-core's findings ${when}`);
}

module.exports = {
  site, modules, screenshot, served, dialogue, kTitle, kRows, kColumns, promptFor, row, rows,
  pause, screenOf, format, expectShows, expectAsks, expectState, open, close, press, answer,
  expectKeyWait, expectEndsShowing, expectNoFindings,
};
