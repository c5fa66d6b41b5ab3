// The program in the page's terminal, in headless Chromium (harness.js): each test types into the
// terminal as a student does and reads what the terminal shows, row by row, and where its cursor
// is.
//
//   node tests/web/page_test.js SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]
//
// (the arguments: harness.js). Beside DIALOGUE_TEXT, the build of tests/web writes the table of
// runs at a terminal that the tmux screen tests run too (terminal_scenarios.js, from
// tests/support/terminal_scenarios.h). With --screenshot, no test runs: the page is shown during
// the key wait of the run of three grades (3, 5, 4 and 4), and saved as a PNG.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const {
  screenshot, served, dialogue, kTitle, promptFor, rows, expectShows, expectAsks, expectState,
  open, close, press, answer, expectKeyWait, expectEndsShowing,
} = require('./harness.js');

const scenarios = require(path.join(path.dirname(path.resolve(process.argv[4])),
                                    'terminal_scenarios.js'));
const threeGrades = scenarios.find((scenario) => scenario.name === 'ThreeGrades');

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
async function answerScenario(page, scenario) {
  for (const {prompt, typing} of scenario.answers) {
    await expectAsks(page, prompt);
    for (const step of typing) await take(page, step);
  }
}

if (screenshot) {
  test('the screenshot of the key wait', async () => {
    const page = await open();
    await answerScenario(page, threeGrades);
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
      await answerScenario(page, scenario);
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
    await served.chromium.browser.defaultBrowserContext().overridePermissions(
        served.server.url, ['clipboard-read', 'clipboard-write']);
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
    await answer(page, {answers: [['1', 'Enter'], ['3', 'Enter']]});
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
    await answer(page, {answers: [['2', 'Enter'], ['100', 'Enter'], ['99', 'Enter']]});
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
