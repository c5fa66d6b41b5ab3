// The program in the page's terminal, in headless Chromium (harness.js): each test types into the
// terminal as a student does and reads what the terminal shows, row by row, and where its cursor
// is.
//
//   node tests/web/page_test.js SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]
//
// (the arguments: harness.js). With --screenshot,
// no test runs: the page is shown during the key wait of the run of three grades (3, 5, 4 and 4),
// and saved as a PNG.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {
  screenshot, served, dialogue, kTitle, kColumns, promptFor, rows, expectShows, expectAsks,
  expectState, open, close, press, answer, expectKeyWait, expectEndsShowing,
} = require('./harness.js');

// A whole run in the terminal: each answer typed once its prompt is at the cursor, then the rows
// below the title during the key wait, the cursor right behind the mean, and the key that ends
// the run, after which the screen stays as it was.
const sessions = [
  {
    name: 'three grades',
    answers: [['3', 'Enter'], ['5', 'Enter'], ['4', 'Enter'], ['4', 'Enter']],
    shown: rows('{count}3', '{1}5', '{2}4', '{3}4', '{mean}4.333333'),
    key: ['k'],
  },
  {
    name: 'all the answers typed ahead on one line',
    answers: [['3 5 4 4', 'Enter']],
    shown: rows('{count}3 5 4 4', '{1}{2}{3}{mean}4.333333'),
    key: ['Space'],
  },
  {
    name: 'a negative count',
    answers: [['-2', 'Enter']],
    shown: rows('{count}-2', '{mean}0'),
    key: ['Enter'],
  },
  {
    name: 'a letter for a grade',
    answers: [['3', 'Enter'], ['5', 'Enter'], ['x', 'Enter']],
    shown: rows('{count}3', '{1}5', '{2}x', '{3}{mean}5'),
    key: ['k'],
  },
  {
    name: 'Ctrl+Z and Enter at a grade',
    answers: [['3', 'Enter'], ['5', 'Enter'], ['', 'Control+z', 'Enter']],
    shown: rows('{count}3', '{1}5', '{2}^Z', '{3}{mean}5'),
    key: ['k'],
  },
  {
    name: 'Ctrl+D at a grade',
    answers: [['3', 'Enter'], ['5', 'Enter'], ['', 'Control+d']],
    shown: rows('{count}3', '{1}5', '{2}{3}{mean}5'),
    key: ['k'],
  },
  {
    // Each answer shows as it was edited, not as it was typed; Up brings back the answer
    // before.
    name: 'the editing keys',
    answers: [
      ['2', 'Backspace', '3', 'Enter'],                        // 3
      ['4', 'Home', '5', 'Delete', 'Enter'],                   // 5
      ['99', 'Escape', {pause: 300}, {type: '44'}, 'ArrowLeft', 'ArrowLeft', 'ArrowRight',
       'Backspace', 'Enter'],                                  // 4
      ['', 'ArrowUp', 'End', 'Enter'],                         // 4 again
    ],
    shown: rows('{count}3', '{1}5', '{2}4', '{3}4', '{mean}4.333333'),
    key: ['Escape'],
  },
  {
    // The prompt and the blanks fill the row: the x begins the next, and Backspace goes back over
    // the row's end to the last blank, where the 2 fills the row again. The line's end is
    // where the row's is, and the next prompt begins the next row.
    name: 'an answer that fills its row',
    answers: [[' '.repeat(kColumns - promptFor(0).length) + 'x', 'Backspace', 'Backspace',
               {type: '2'}, 'Enter'],
              ['4', 'Enter'], ['5', 'Enter']],
    shown: rows('{count}' + ' '.repeat(kColumns - promptFor(0).length - 1) + '2', '{1}4', '{2}5',
                '{mean}4.5'),
    key: ['k'],
  },
  {
    // Ctrl+D on a line with text gives the text as it stands, and the typing goes on behind it.
    name: 'Ctrl+D in the middle of an answer',
    answers: [['3', 'Control+d', {type: ' 5'}, 'Enter'], ['4', 'Enter'], ['4', 'Enter']],
    prompts: [promptFor(0), promptFor(2), promptFor(3)],
    shown: rows('{count}3 5', '{1}{2}4', '{3}4', '{mean}4.333333'),
    key: ['k'],
  },
  {
    name: 'Ctrl+C at the key wait, a key like any other',
    answers: [['2', 'Enter'], ['4', 'Enter'], ['5', 'Enter']],
    shown: rows('{count}2', '{1}4', '{2}5', '{mean}4.5'),
    key: ['Control+c'],
  },
  {
    name: 'Up at the key wait',
    answers: [['1', 'Enter'], ['3', 'Enter']],
    shown: rows('{count}1', '{1}3', '{mean}3'),
    key: ['ArrowUp'],
  },
  {
    name: 'F1 at the key wait',
    answers: [['1', 'Enter'], ['3', 'Enter']],
    shown: rows('{count}1', '{1}3', '{mean}3'),
    key: ['F1'],
  },
  {
    name: 'F12 at the key wait',
    answers: [['1', 'Enter'], ['3', 'Enter']],
    shown: rows('{count}1', '{1}3', '{mean}3'),
    key: ['F12'],
  },
];

if (screenshot) {
  test('the screenshot of the key wait', async () => {
    const page = await open();
    await answer(page, sessions[0]);
    await expectKeyWait(page, kTitle.concat(sessions[0].shown));
    await page.evaluate(() => {
      window.srednia.terminal.options.cursorBlink = false;  // so that the cursor shows
    });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await page.screenshot({path: screenshot, fullPage: true});
    await close(page);
  });
} else {
  for (const session of sessions) {
    test(`a run in the terminal: ${session.name}`, async () => {
      const page = await open();
      await answer(page, session);
      const top = kTitle.concat(session.shown);
      await expectKeyWait(page, top);
      await press(page, session.key);
      await expectEndsShowing(page, top);
      await close(page);
    });
  }

  test('lines pasted ahead of their prompts are read one by one', async () => {
    const page = await open();
    await page.evaluate(() => window.srednia.terminal.paste('3\n5\n4\n4\n'));
    await expectKeyWait(page, kTitle.concat(sessions[0].shown));
    await press(page, ['k']);
    await expectEndsShowing(page, kTitle.concat(sessions[0].shown));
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
