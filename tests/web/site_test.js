// The page around the program: opened as a file, while the program loads, before its terminal
// has loaded, clicked anywhere on the terminal's frame, typed into after the run, printed, read
// with JavaScript off; every address the site names answered; and the note for someone new to the
// exercise, whose example the program bears out.
//
//   node tests/web/site_test.js SITE NODE_MODULES DIALOGUE_TEXT     (harness.js)
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {test} = require('node:test');
const {
  site, served, dialogue, kTitle, promptFor, rows, pause, expectShows, expectAsks,
  expectKeyWait, expectState, expectNoFindings, open, close, press, answer,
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

// A new page whose requests for the files that `held` matches wait until release() is called.
async function holdingBack(held) {
  const page = await served.chromium.browser.newPage();
  await page.setRequestInterception(true);
  let release = null;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  page.on('request', (request) => {
    if (held.test(request.url())) {
      released.then(() => request.continue());
    } else {
      request.continue();
    }
  });
  return {page, release};
}

test('while the program loads, the page says so, and the program runs once it is loaded',
     async () => {
  const {page, release} = await holdingBack(/\/srednia\.wasm$/);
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

// The terminal's own code (xterm.js) is the largest file of the page, and comes after the
// program: the program's first screen, its count prompt at the cursor, is shown before it, and
// what is typed meanwhile reaches the program once the terminal has come. Held back here by the
// test.
test('the count prompt is shown at the cursor before the terminal has loaded', async () => {
  const {page, release} = await holdingBack(/\/xterm\.(js|css)$/);
  await page.goto(served.server.url, {waitUntil: 'domcontentloaded'});
  // What the page shows in the terminal's frame: its text, row by row, and where the cursor is.
  const shown = () => page.evaluate(() => {
    const frame = document.getElementById('terminal');
    const rows = [...frame.querySelectorAll('.first-screen-row')].map((row) =>
      row.textContent.replace(/\s+$/, ''));
    const cursor = frame.querySelector('.first-screen-cursor');
    const box = cursor && cursor.getBoundingClientRect();
    const start = cursor && cursor.parentElement.getBoundingClientRect();
    return {rows, cursor: cursor && {row: rows.indexOf(cursor.parentElement.textContent
                                                          .replace(/\s+$/, '')),
                                     column: Math.round((box.left - start.left) / box.width),
                                     seen: cursor.checkVisibility()},
            font: parseFloat(getComputedStyle(frame.querySelector('.first-screen') ||
                                              frame).fontSize)};
  });
  try {
    await page.waitForFunction((prompt) => {
      const rows = [...document.querySelectorAll('#terminal .first-screen-row')];
      return rows.length > 2 && rows[2].textContent.startsWith(prompt);
    }, {timeout: 5000, polling: 20}, promptFor(0));
  } catch (e) {
    assert.fail(`no count prompt before the terminal has loaded: ${JSON.stringify(await shown())}`);
  }
  const first = await shown();
  assert.deepEqual(first.rows.slice(0, 3), kTitle.concat([promptFor(0)]));
  assert.deepEqual(first.rows.slice(3).filter((row) => row !== ''), []);
  assert.deepEqual(first.cursor, {row: 2, column: promptFor(0).length, seen: true});
  assert.ok(first.font >= 12, `the first screen is drawn at ${first.font} pixels`);
  assert.equal(await page.evaluate(() => window.srednia.terminal), null);
  await expectNoFindings(page, 'on the first screen');
  // Typed now: taken once the terminal is there. F6 moves on from the first screen, as from the
  // terminal, and Shift+Tab comes back.
  await page.click('#terminal');
  const focus = () => page.evaluate(() => document.getElementById('terminal')
                                             .contains(document.activeElement));
  await press(page, ['F6']);
  assert.equal(await focus(), false, 'F6 did not move on from the first screen');
  await press(page, ['Shift+Tab']);
  assert.equal(await focus(), true);
  await page.keyboard.type('2');
  await press(page, ['Enter']);
  await pause(300);
  release();
  await expectAsks(page, promptFor(1));
  await expectShows(page, kTitle.concat(rows('{count}2', '{1}')), promptFor(1).length, 3);
  assert.equal(await page.evaluate(() => document.activeElement ===
                                         window.srednia.terminal.textarea), true,
               'the terminal does not have the keyboard');
  await page.keyboard.type('4');
  await press(page, ['Enter']);
  await expectAsks(page, promptFor(2));
  await page.close();
});

// Printed, from a window of any width, the dialogue comes out whole, black on white, with every
// line of a long output: the text of the printed pages (pdftotext, with each word's place) holds
// each row of the dialogue and the output, and no word lies outside the paper.
function printedWords(pdf) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srednia-print-'));
  try {
    fs.writeFileSync(path.join(dir, 'page.pdf'), pdf);
    const html = execFileSync('pdftotext', ['-bbox', path.join(dir, 'page.pdf'), '-'],
                              {encoding: 'utf8'});
    const pages = html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g);
    const words = [];
    for (const [, width, height, body] of pages) {
      for (const [, xMin, yMin, xMax, yMax, word] of body.matchAll(
          /<word xMin="([^"]+)" yMin="([^"]+)" xMax="([^"]+)" yMax="([^"]+)">([^<]*)</g)) {
        words.push({word: word.replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
                      .replace(/&quot;/g, '"').replace(/&#39;/g, "'"),
                    inside: Number(xMin) >= 0 && Number(xMax) <= Number(width) &&
                            Number(yMin) >= 0 && Number(yMax) <= Number(height)});
      }
    }
    return words;
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

for (const viewport of [{width: 2560, height: 1440}, {width: 1280, height: 800},
                        {width: 390, height: 844, isMobile: true, hasTouch: true}]) {
  test(`printed from a window ${viewport.width} pixels wide: the dialogue whole, black on ` +
       'white, and a long output whole', async () => {
    const page = await open({viewport, columns: viewport.width < 600 ? 40 : 80});
    await answer(page, {answers: [['3', 'Enter'], ['5', 'Enter'], ['4', 'Enter'], ['4', 'Enter']]});
    const dialogueRows = kTitle.concat(rows('{count}3', '{1}5', '{2}4', '{3}4', '{mean}4.333333'));
    await expectKeyWait(page, dialogueRows);
    // A long output, of 300 grades.
    await page.$eval('#input', (box) => {
      box.value = '300' + ' 5'.repeat(300);
    });
    await page.click('#redirect');
    await page.waitForFunction(() => document.getElementById('output').textContent
                                        .endsWith('ocenka:5'), {timeout: 5000});
    const words = printedWords(await page.pdf({format: 'A4'}));
    const outside = words.filter((word) => !word.inside).map((word) => word.word);
    assert.deepEqual(outside.slice(0, 10), [], 'words printed outside the paper');
    // The dialogue's rows, each in the words printed, in order.
    const text = words.map((word) => word.word).join(' ');
    let from = 0;
    for (const row of dialogueRows) {
      const at = text.indexOf(row.split(' ').join(' '), from);
      assert.ok(at >= 0, `the printed page lacks the row ${row} after: ` +
                         text.slice(from, from + 80));
      from = at + row.length;
    }
    // The output, every byte of it but its blanks and line ends, which the printed page has as
    // the space between words.
    const joined = words.map((word) => word.word).join('');
    let output = `${kTitle[0]}\n${kTitle[1]}\n${dialogue.countPrompt}`;
    for (let i = 1; i <= 300; ++i) output += dialogue.gradePrompt(i);
    output += dialogue.meanLabel + '5';
    assert.ok(joined.includes(output.replace(/\s/g, '')), 'the long output is not printed whole');
    // Black on white: every text of the page as it is printed.
    await page.emulateMediaType('print');
    const colours = await page.evaluate(() => {
      const found = new Set();
      for (const element of document.querySelectorAll('body, body *')) {
        if (!element.checkVisibility() || ![...element.childNodes].some(
            (node) => node.nodeType === Node.TEXT_NODE && node.data.trim() !== '')) continue;
        const style = getComputedStyle(element);
        let background = 'rgba(0, 0, 0, 0)';
        for (let at = element; at && background === 'rgba(0, 0, 0, 0)'; at = at.parentElement) {
          background = getComputedStyle(at).backgroundColor;
        }
        found.add(`${style.color} on ${background}`);
      }
      return [...found];
    });
    const blackOnWhite = /^rgb\(0, 0, 0\) on (rgb\(255, 255, 255\)|rgba\(0, 0, 0, 0\))$/;
    assert.deepEqual(colours.filter((colour) => !blackOnWhite.test(colour)), [],
                     'text printed in other colours than black on white');
    await close(page);
  });
}

// With JavaScript off nothing loads: the page says that the program needs it and how to run it
// otherwise, and shows nothing that only the script makes work.
test('with JavaScript off, the page says only what is true', async () => {
  const page = await served.chromium.browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(served.server.url, {waitUntil: 'load'});
  const said = await page.evaluate(() => ({
    text: document.body.innerText,
    shown: ['#terminal', '#status', '#redirect', '#check', '#input-file', '#check-file', '#again',
            '#terminal-help']
      .filter((selector) => document.querySelector(selector)?.checkVisibility()),
  }));
  assert.doesNotMatch(said.text, /Loading/, 'the page says it is loading');
  assert.match(said.text, /needs JavaScript/);
  assert.match(said.text, /download/i, 'no word of the downloads');
  assert.match(said.text, /srednia-node\.js/, 'no word of the node filter');
  assert.deepEqual(said.shown, [], 'what does nothing without JavaScript');
  await page.close();
});
