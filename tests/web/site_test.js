// The page around the program: opened as a file, while the program loads, clicked anywhere on
// the terminal's frame, typed into after the run; every address the site names answered; and
// the note for someone new to the exercise, whose example the program bears out.
//
//   node tests/web/site_test.js SITE NODE_MODULES DIALOGUE_TEXT     (harness.js)
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {test} = require('node:test');
const {
  site, served, dialogue, kTitle, promptFor, rows, pause, expectShows, expectAsks,
  expectKeyWait, expectState, open, close, press, answer,
} = require('./harness.js');

const kServe = 'python3 -m http.server --bind 127.0.0.1 8000';

test('opened as a file, the page says in words how to serve it', async () => {
  const page = await open({url: pathToFileURL(path.resolve(site, 'index.html')).href,
                           asking: false});
  await pause(500);
  const said = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    message: document.getElementById('terminal-message').innerText,
    messageShown: document.getElementById('terminal-message').checkVisibility(),
    buttons: ['#redirect', '#check'].map((id) => document.querySelector(id).disabled),
    page: document.body.innerText,
  }));
  assert.match(said.status, /opened as a file/);
  assert.ok(said.status.includes(kServe), said.status);
  assert.ok(said.message.includes(kServe) && said.messageShown,
            `the terminal's place does not say how to serve the page: ${said.message}`);
  assert.deepEqual(said.buttons, [true, true], 'buttons that cannot work');
  assert.doesNotMatch(said.page, /Failed to fetch|TypeError/);
  await close(page);
});

test('while the program loads, the page says so, and the program runs once it is loaded',
     async () => {
  const page = await served.chromium.browser.newPage();
  await page.setRequestInterception(true);
  let release = null;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  page.on('request', (request) => {
    if (request.url().endsWith('/srednia.wasm')) {
      held.then(() => request.continue());
    } else {
      request.continue();
    }
  });
  await page.goto(served.server.url, {waitUntil: 'load'});
  await pause(300);
  const loading = () => page.evaluate(() => ({
    state: window.srednia.state,
    status: document.getElementById('status').textContent,
    shown: document.getElementById('terminal-message').checkVisibility() &&
           document.getElementById('terminal-message').textContent,
    busy: document.getElementById('terminal').getAttribute('aria-busy'),
  }));
  assert.deepEqual(await loading(), {state: 'loading', status: 'Loading the program…',
                                     shown: 'Loading the program…', busy: 'true'});
  // A key typed now is answered with a word, and goes nowhere.
  await page.keyboard.type('7');
  assert.match((await loading()).status, /^Loading the program… Type once it asks/);
  release();
  await expectAsks(page, promptFor(0));
  assert.deepEqual(await loading(), {
    state: 'running', status: 'The program is running: type into the terminal.', shown: false,
    busy: 'false',
  });
  await page.keyboard.type('1');
  await press(page, ['Enter']);
  await expectAsks(page, promptFor(1));
  await page.close();
});

// Its corners, which are the frame's border, and its middle, from the focus elsewhere.
test('a click anywhere on the terminal gives it the keyboard', async () => {
  const page = await open({click: false});
  const places = [(width, height) => [3, 3], (width, height) => [width - 3, height - 3],
                  (width, height) => [width / 2, height / 2]];
  for (const [i, place] of places.entries()) {
    await page.focus('#input');
    await page.$eval('#terminal', (frame) => frame.scrollIntoView());
    const frame = await (await page.$('#terminal')).boundingBox();
    const [x, y] = place(frame.width, frame.height);
    await page.mouse.click(frame.x + x, frame.y + y);
    await page.keyboard.type(String(i + 3));
    await press(page, ['Enter']);
    await expectAsks(page, promptFor(i + 1));
  }
  await close(page);
});

test('a key typed after the run is answered with a word', async () => {
  const page = await open();
  await answer(page, {answers: [['1', 'Enter'], ['3', 'Enter']]});
  const top = kTitle.concat(rows('{count}1', '{1}3', '{mean}3'));
  await expectKeyWait(page, top);
  await press(page, ['k']);
  await expectState(page, 'ended');
  await press(page, ['Enter']);
  await page.waitForFunction(() => /takes no more keys/.test(
      document.getElementById('status').textContent), {timeout: 5000})
      .catch(() => assert.fail('no word on the page for a key typed after the end'));
  assert.equal(await page.$eval('#status', (s) => s.textContent),
               'The program has ended (exit status 0). It takes no more keys: press Run ' +
               'again to start it anew.');
  await expectShows(page, top, top[top.length - 1].length, top.length - 1);  // as it was
  await close(page);
});

// Each file the page loads, and each one a file names for the browser's tools (a source map),
// is on the server.
test('every address the site names is answered', async () => {
  const page = await open();
  const named = await page.evaluate(async () => {
    const files = [...document.querySelectorAll('script[src], link[href]')]
      .map((element) => element.src || element.href).filter((url) => url.startsWith('http'));
    const maps = [];
    for (const file of files) {
      const text = await (await fetch(file)).text();
      for (const match of text.matchAll(/[#@] sourceMappingURL=(\S+)/g)) {
        maps.push(new URL(match[1], file).href);
      }
    }
    const all = files.concat(maps);
    return Promise.all(all.map(async (url) => `${url} ${(await fetch(url)).status}`));
  });
  const unanswered = named.filter((said) => !said.endsWith(' 200'));
  assert.deepEqual(unanswered, [], 'addresses the site does not answer');
  assert.ok(named.some((said) => said.includes('xterm.js.map')), named.join(', '));
  const missing = served.server.requests.filter((request) => request.status !== 200);
  assert.deepEqual(missing, [], 'requests the server could not answer');
  await close(page);
});

// The note says what the prompts mean, and what a grade of 4.5 does; the program does what it
// says.
test('the note for someone new says what the prompts mean and what a typed 4.5 does',
     async () => {
  const page = await open();
  const note = await page.$eval('#about-heading', (heading) => heading.parentElement.innerText);
  for (const [original, meaning] of [[kTitle[0], 'Your first program'],
                                     [dialogue.countPrompt, 'Enter the number of exams:'],
                                     [dialogue.gradePrompt(1), 'Grade of exam 1:'],
                                     [dialogue.meanLabel, 'Your average grade:']]) {
    assert.ok(note.includes(original) && note.includes(meaning), `${original} is not explained`);
  }
  assert.match(note, /whole numbers/);
  assert.match(note, /With 2 exams and 4\.5 typed for the first, the mean is 4\./);
  await answer(page, {answers: [['2', 'Enter'], ['4.5', 'Enter']]});
  await expectKeyWait(page, kTitle.concat(rows('{count}2', '{1}4.5', '{2}{mean}4')));
  await close(page);
});
