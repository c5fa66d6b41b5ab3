// The page in headless Chromium, served from 127.0.0.1 by a plain static server: each test types
// into the terminal as a student does and reads what the terminal shows, row by row, and where
// its cursor is.
//
//   node tests/web/page_test.js SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]
//
// SITE is the built site (build-web/site), NODE_MODULES the directory where npm installed
// puppeteer-core, DIALOGUE_TEXT the dialogue's text as the build writes it from
// tests/support/dialogue_text.h (dialogue_text.js, in the build of tests/web); beside it, that
// build writes the table of terminal scenarios every terminal runs (terminal_scenarios.js, from
// tests/support/terminal_scenarios.h). With --screenshot, no test runs: the page is shown during
// the key wait of the run of three grades (3, 5, 4 and 4), and saved as a PNG.
'use strict';

const assert = require('node:assert/strict');
const {spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [site, nodeModules, dialogueText] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!site || !nodeModules || !dialogueText || screenshotAt === 2 || screenshotAt === 3 ||
    (screenshotAt > 0 && !screenshot)) {
  console.error('usage: page_test.js SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]');
  process.exit(2);
}
const puppeteer = require(path.join(path.resolve(nodeModules), 'puppeteer-core'));
const {test, before, after} = require('node:test');
const dialogue = require(path.resolve(dialogueText));
const scenarios = require(path.join(path.dirname(path.resolve(dialogueText)),
                                    'terminal_scenarios.js'));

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

// The static server: Python's, bound to the loopback address alone, on a port the system picks.
function serve(directory) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', directory],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({server, url: `http://127.0.0.1:${port[1]}/`});
    });
    server.stderr.resume();
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${said}`)));
  });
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

let server = null;
let chromium = null;

before(async () => {
  server = await serve(site);
  chromium = await launch();
});

after(async () => {
  if (chromium) {
    await chromium.browser.close();
    fs.rmSync(chromium.profile, {recursive: true, force: true});
  }
  if (server) server.server.kill();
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

// A fresh page, its program asking for the number of exams.
async function open() {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('requestfailed', (request) => problems.push(`${request.url()} failed`));
  page.on('request', (request) => {
    if (!request.url().startsWith(server.url)) problems.push(`${request.url()} asked for`);
  });
  await page.goto(server.url, {waitUntil: 'load'});
  page.problems = problems;
  assert.deepEqual(await page.evaluate(() => [window.srednia.terminal.cols,
                                              window.srednia.terminal.rows]),
                   [kColumns, kRows], 'the terminal is not 80 by 25');
  await expectAsks(page, promptFor(0));
  await page.click('#terminal');
  return page;
}

async function close(page) {
  assert.deepEqual(page.problems, [], 'the page had errors, or asked for something elsewhere');
  await page.close();
}

// Presses keys named as puppeteer names them; "Control+z" holds Control, {type: text} types the
// text.
async function press(page, keys) {
  for (const key of keys) {
    if (key.type !== undefined) {
      await page.keyboard.type(key.type);
      continue;
    }
    const [held, name] = key.includes('+') ? key.split('+') : [null, key];
    if (held) await page.keyboard.down(held);
    await page.keyboard.press(name);
    if (held) await page.keyboard.up(held);
  }
}

// A key named as the table of scenarios names it, as puppeteer names it.
function puppeteerKey(name) {
  const names = {Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown'};
  return names[name] || name.replace(/^Ctrl\+/, 'Control+');
}

// A step of a scenario's typing: {text} or {key}.
async function take(page, step) {
  if (step.text !== undefined) {
    await page.keyboard.type(step.text);
  } else {
    await press(page, [puppeteerKey(step.key)]);
  }
}

// Types the answers of `scenario`, each once its prompt is at the cursor.
async function answer(page, scenario) {
  for (const {prompt, typing} of scenario.answers) {
    await expectAsks(page, prompt);
    for (const step of typing) await take(page, step);
  }
}

// A run of answers each typed and ended with Enter, as the table of scenarios has them.
function answered(...texts) {
  return {answers: texts.map((text, i) => ({prompt: promptFor(i),
                                           typing: [{text}, {key: 'Enter'}]}))};
}

// The key wait: the screen as it should be, the program still running a while later, waiting.
async function expectKeyWait(page, top) {
  const x = top[top.length - 1].length;
  const y = top.length - 1;
  await expectShows(page, top, x, y);
  await new Promise((resolve) => setTimeout(resolve, 300));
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

const threeGrades = scenarios.find((scenario) => scenario.name === 'ThreeGrades');

if (screenshot) {
  test('the screenshot of the key wait', async () => {
    const page = await open();
    await answer(page, threeGrades);
    await expectKeyWait(page, kTitle.concat(threeGrades.shown));
    await page.evaluate(() => {
      window.srednia.terminal.options.cursorBlink = false;  // so that the cursor shows
    });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.screenshot({path: screenshot, fullPage: true});
    await close(page);
  });
} else {
  // The table every terminal runs (tests/support/terminal_scenarios.h): each answer typed once
  // its prompt is at the cursor, the screen at the key wait, then the key that ends the run,
  // after which the screen stays as it was.
  for (const scenario of scenarios) {
    test(`a run in the terminal: ${scenario.name}`, async () => {
      const page = await open();
      await answer(page, scenario);
      const top = kTitle.concat(scenario.shown);
      await expectKeyWait(page, top);
      await take(page, scenario.ending);
      await expectEndsShowing(page, top);
      await close(page);
    });
  }

  // Keys that come at once: lines pasted ahead of their prompts, and keys that one data event of
  // the terminal holds (typed faster than the program reads them, or a burst the terminal
  // sends). Each key is taken in turn, the byte that ended a sequence begins the next key, and
  // the keys past a line's end are the next lines'.
  const atOnce = [
    {name: 'lines pasted ahead of their prompts are read one by one', how: 'paste',
     data: '3\n5\n4\n4\n'},
    {name: 'the keys one data event holds are each taken in turn', how: 'input',
     data: '3\x1b[1\r5\r4\r4\r'},
  ];
  for (const keys of atOnce) {
    test(keys.name, async () => {
      const page = await open();
      await page.evaluate(({how, data}) => window.srednia.terminal[how](data), keys);
      await expectKeyWait(page, kTitle.concat(threeGrades.shown));
      await press(page, ['k']);
      await expectEndsShowing(page, kTitle.concat(threeGrades.shown));
      await close(page);
    });
  }

  // The terminal sends each key in a data event of its own: a lone Escape is told from the start
  // of a sequence, and from a key held with Alt, without waiting for more. A key typed right
  // after Escape is a key of its own, and Escape, [ and D typed as three keys are three keys,
  // not the cursor key Left.
  test('Escape and the keys typed right after it are each a key of its own', async () => {
    const page = await open();
    await page.keyboard.type('2');
    await press(page, ['Enter']);
    await expectAsks(page, promptFor(1));
    await page.keyboard.type('12');
    await press(page, ['Escape', {type: '5'}, 'Enter']);
    await expectAsks(page, promptFor(2));
    await page.keyboard.type('12');
    await press(page, ['Escape', {type: '[D'}, 'Enter']);
    const top = kTitle.concat(rows('{count}2', '{1}5', '{2}[D', '{mean}5'));
    await expectKeyWait(page, top);
    await press(page, ['k']);
    await expectEndsShowing(page, top);
    await close(page);
  });

  // As at a POSIX terminal: the driver echoes the signal key at the end of the line, and the
  // program ends there by its signal; the cursor is on the next row, where the shell would go
  // on.
  const signalKeys = [
    {name: 'Ctrl+C', key: 'Control+c', echo: '^C', signalNumber: 2,
     said: /interrupted by Ctrl\+C/},
    {name: 'Ctrl+\\', key: 'Control+\\', echo: '^\\', signalNumber: 3,
     said: /Ctrl\+\\ \(quit\)/},
  ];
  for (const signal of signalKeys) {
    test(`${signal.name} while an answer is typed ends the run by its signal`, async () => {
      const page = await open();
      await page.keyboard.type('3');
      await press(page, ['Enter']);
      await expectAsks(page, promptFor(1));
      await page.keyboard.type('54');
      await press(page, ['ArrowLeft', signal.key]);
      await expectState(page, 'ended');
      const top = kTitle.concat(rows('{count}3', `{1}54${signal.echo}`));
      await expectShows(page, top.concat(['']), 0, top.length);
      assert.deepEqual(await page.evaluate(() => window.srednia.ending),
                       {signalNumber: signal.signalNumber});
      assert.match(await page.$eval('#status', (s) => s.textContent), signal.said);
      // Nothing runs any more: keys typed now go nowhere.
      await page.keyboard.type('4');
      await press(page, ['Enter']);
      await new Promise((resolve) => setTimeout(resolve, 200));
      await expectShows(page, top.concat(['']), 0, top.length);
      await close(page);
    });
  }

  // Ctrl+C with text selected copies the text, and the program sees no key.
  test('Ctrl+C with text selected copies it', async () => {
    const page = await open();
    await page.keyboard.type('3');
    await page.evaluate(() => window.srednia.terminal.select(0, 0, 20));
    await press(page, ['Control+c']);
    await chromium.browser.defaultBrowserContext().overridePermissions(
        server.url, ['clipboard-read', 'clipboard-write']);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 kTitle[0]);
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(await page.evaluate(() => window.srednia.state), 'running');
    await page.evaluate(() => window.srednia.terminal.clearSelection());
    await press(page, ['Enter']);
    await expectAsks(page, promptFor(1));
    await expectShows(page, kTitle.concat(rows('{count}3', '{1}')), promptFor(1).length, 3);
    await close(page);
  });

  // The second run clears what the first left, in the colours in force then (here a blue
  // background that something before it set), and runs as the first did.
  test('the program runs again without a reload', async () => {
    const page = await open();
    await answer(page, answered('1', '3'));
    const first = kTitle.concat(rows('{count}1', '{1}3', '{mean}3'));
    await expectKeyWait(page, first);
    await press(page, ['q']);
    await expectEndsShowing(page, first);
    await page.evaluate(() => new Promise((resolve) => {
      window.srednia.terminal.write('\x1b[44m', resolve);
    }));
    await page.click('#again');
    await expectAsks(page, promptFor(0));
    await expectShows(page, kTitle.concat([promptFor(0)]), promptFor(0).length, 2);
    const background = await page.evaluate(() => {
      const buffer = window.srednia.terminal.buffer.active;
      const cell = buffer.getLine(buffer.viewportY + 20).getCell(40);
      return {palette: cell.isBgPalette(), colour: cell.getBgColor()};
    });
    assert.deepEqual(background, {palette: true, colour: 4}, 'the clear was not in blue');
    // The terminal has the keyboard again: the student types on at once.
    await answer(page, answered('2', '100', '99'));
    const second = kTitle.concat(rows('{count}2', '{1}100', '{2}99', '{mean}99.5'));
    await expectKeyWait(page, second);
    await press(page, ['k']);
    await expectEndsShowing(page, second);
    assert.equal(await page.evaluate(() => window.srednia.runs), 2);
    await close(page);
  });

  // What a redirected run writes, byte for byte: no clear, the prompts one after the other, the
  // mean at the end with no line end; the key read finds the end of the input.
  test('the text box runs the program as if its input were redirected', async () => {
    const page = await open();
    const cases = [
      ['3\n5\n4\n4\n', 3, '4.333333'],
      ['2 010 0x0A', 2, '9'],
      ['3 5 x 4', 3, '5'],
      ['', 0, 'nan'],
    ];
    for (const [input, prompts, mean] of cases) {
      let expected = `${kTitle[0]}\n${kTitle[1]}\n${dialogue.countPrompt}`;
      for (let i = 1; i <= prompts; ++i) expected += dialogue.gradePrompt(i);
      expected += dialogue.meanLabel + mean;
      await page.$eval('#input', (box, input) => {
        box.value = input;
      }, input);
      await page.$eval('#output', (box) => {
        box.textContent = '';
      });
      await page.click('#redirect');
      await page.waitForFunction(() => document.getElementById('output').textContent !== '',
                                 {timeout: 5000});
      assert.equal(await page.$eval('#output', (box) => box.textContent), expected,
                   `for the input ${JSON.stringify(input)}`);
      assert.equal(await page.$eval('#redirect-status', (s) => s.textContent), 'exit status 0');
    }
    // The terminal's run is not touched by it.
    await expectShows(page, kTitle.concat([promptFor(0)]), promptFor(0).length, 2);
    await close(page);
  });
}
