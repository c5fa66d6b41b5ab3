// The page for a keyboard without a mouse and for a screen reader: no keyboard trap, the
// dialogue read out, a name for every control, every status announced, the focus always seen,
// and axe-core finding nothing on the page as it loads, during a run, after it and with the
// results of the boxes below shown.
//
//   node tests/web/access_test.js SITE NODE_MODULES DIALOGUE_TEXT     (harness.js)
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {
  kTitle, promptFor, rows, dialogue, pause, screenOf, expectAsks, expectKeyWait, expectState,
  expectNoFindings, open, close, press, answer,
} = require('./harness.js');

// Where the focus is: the element's id, or what it is inside the terminal.
function focusOf(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (document.getElementById('terminal').contains(focused)) return 'the terminal';
    return focused === document.body ? 'nothing' : '#' + focused.id;
  });
}

// Types an answer and Enter, and waits for `next`, the prompt that follows, if given.
async function typeAnswer(page, text, next) {
  await page.keyboard.type(text);
  await press(page, ['Enter']);
  if (next) await expectAsks(page, next);
}

test('keyboard only: F6 leaves the running terminal, Tab leaves it once the program has ended',
     async () => {
  const page = await open({click: false});
  assert.equal(await focusOf(page), 'the terminal', 'the terminal does not have the keyboard');
  // While the program runs, Tab is a key it reads: the focus stays.
  await press(page, ['Tab']);
  await pause(100);
  assert.equal(await focusOf(page), 'the terminal', 'Tab took the focus from the running program');
  await typeAnswer(page, '2', promptFor(1));
  // F6 moves on to the first control after the terminal, Shift+Tab comes back to it.
  await press(page, ['F6']);
  assert.equal(await focusOf(page), '#input-file', 'F6 did not move on from the terminal');
  await press(page, ['Shift+Tab']);
  assert.equal(await focusOf(page), 'the terminal');
  await typeAnswer(page, '4', promptFor(2));
  // Shift+F6 moves back, to the heading above the terminal, where Tab comes back to it.
  await press(page, ['Shift+F6']);
  assert.equal(await focusOf(page), '#terminal-heading', 'Shift+F6 did not move back');
  await press(page, ['Tab']);
  assert.equal(await focusOf(page), 'the terminal');
  await typeAnswer(page, '5', null);
  // The Tab was the program's: it is in the count's line, where it is read as a blank.
  const counted = (await screenOf(page)).rows[2];
  assert.match(counted, new RegExp(`^${promptFor(0)} +2$`), 'no Tab in the answer');
  const top = kTitle.concat([counted], rows('{1}4', '{2}5', '{mean}4.5'));
  await expectKeyWait(page, top);
  await press(page, ['Enter']);
  await expectState(page, 'ended');
  // The program has ended: Tab goes on to Run again, and Enter there runs it anew, with the
  // keyboard in the terminal again.
  await press(page, ['Tab']);
  assert.equal(await focusOf(page), '#again', 'Tab did not leave the terminal after the run');
  await press(page, ['Enter']);
  await expectAsks(page, promptFor(0));
  assert.equal(await focusOf(page), 'the terminal');
  await typeAnswer(page, '1', promptFor(1));
  await close(page);
});

// F6 and Shift+F6 move the focus and are no key of the program's, at a prompt and at the key wait,
// held down until the key repeats, or with Control or Alt held: the program reads no byte of them,
// the answer typed around them is whole, and the key wait goes on until a key of the program's.
test('F6 and Shift+F6 are the page\'s keys: the program never gets them, and the run goes on',
     async () => {
  const page = await open({click: false});
  await page.evaluate(() => {
    window.sent = [];
    window.srednia.terminal.onData((data) => window.sent.push(data));
  });
  const leaveAndComeBack = async () => {
    for (const [keys, back] of [[['F6'], 'Shift+Tab'], [['Shift+F6'], 'Tab'],
                                [['Control+F6'], 'Shift+Tab'], [['Alt+F6'], 'Shift+Tab']]) {
      await press(page, keys);
      assert.notEqual(await focusOf(page), 'the terminal', `${keys} left the focus where it was`);
      await press(page, [back]);
      assert.equal(await focusOf(page), 'the terminal');
    }
    // Held until it repeats: the repeats go where the focus went.
    await page.keyboard.down('F6');
    await page.keyboard.down('F6');
    await page.keyboard.up('F6');
    await press(page, ['Shift+Tab']);
    assert.equal(await focusOf(page), 'the terminal');
  };
  await page.keyboard.type('2');
  await leaveAndComeBack();
  await typeAnswer(page, '', promptFor(1));
  await typeAnswer(page, '4', promptFor(2));
  await typeAnswer(page, '5', null);
  const top = kTitle.concat(rows('{count}2', '{1}4', '{2}5', '{mean}4.5'));
  await expectKeyWait(page, top);
  await leaveAndComeBack();
  await pause(300);
  await expectKeyWait(page, top);
  assert.deepEqual(await page.evaluate(() => window.sent), ['2', '\r', '4', '\r', '5', '\r'],
                   'what the terminal gave the program');
  await press(page, ['k']);
  await expectState(page, 'ended');
  await close(page);
});

// At the key wait the mean is on the screen and nothing says that a key is awaited: the status
// does, and the program's own output, the log, holds the dialogue alone.
test('at the key wait, the status says that any key ends the run', async () => {
  const page = await open();
  await answer(page, {answers: [['1', 'Enter'], ['3', 'Enter']]});
  const top = kTitle.concat(rows('{count}1', '{1}3', '{mean}3'));
  await expectKeyWait(page, top);
  await page.waitForFunction(() => /any key/i.test(document.getElementById('status').textContent),
                             {timeout: 5000})
      .catch(() => {});
  const said = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    live: document.getElementById('status').closest('[role=status]') !== null,
    log: [...document.querySelector('[role=log]').children].map((line) => line.textContent),
  }));
  assert.match(said.status, /any key ends/i, 'the status at the key wait');
  assert.equal(said.live, true);
  assert.deepEqual(said.log, top, 'the log holds the program\'s output alone');
  await press(page, ['k']);
  await expectState(page, 'ended');
  assert.match(await page.$eval('#status', (s) => s.textContent), /has ended/);
  await close(page);
});

// What a screen reader is given: the log's lines as the accessibility tree has them, and the
// lines added to it one by one, which it reads out as they come.
async function logOf(page) {
  const [log] = await page.$$('[role=log]');
  assert.ok(log, 'no log of the dialogue');
  const tree = await page.accessibility.snapshot({root: log, interestingOnly: false});
  const lines = [];
  const walk = (node) => {
    if (node.role === 'StaticText' || node.role === 'text') lines.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return {name: tree.name, lines, added: await page.evaluate(() => window.added.splice(0))};
}

async function expectLog(page, lines, added) {
  try {
    await page.waitForFunction((lines, added) => {
      const shown = [...document.querySelector('[role=log]').children].map((line) => line.textContent);
      return JSON.stringify(shown) === JSON.stringify(lines) && window.added.length >= added.length;
    }, {timeout: 5000, polling: 20}, lines, added);
  } catch (e) {
    // and the assertions below say how it differs
  }
  await pause(100);
  const log = await logOf(page);
  assert.equal(log.name, 'What the program has written');
  assert.deepEqual(log.lines, lines, 'the log, as a screen reader has it');
  assert.deepEqual(log.added, added, 'the lines read out as they came');
}

test('a screen reader is given the dialogue: each prompt as it asks, the answers, the mean',
     async () => {
  const page = await open({asking: false});
  await expectAsks(page, promptFor(0));
  // The lines added from here on, as a live region announces them.
  await page.evaluate(() => {
    window.added = [...document.querySelector('[role=log]').children].map((line) => line.textContent);
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) window.added.push(node.textContent);
      }
    }).observe(document.querySelector('[role=log]'), {childList: true});
  });
  await expectLog(page, kTitle.concat([promptFor(0)]), kTitle.concat([promptFor(0)]));
  const answers = ['3', '5', '4', '4'];
  const said = [];
  for (let i = 0; i < answers.length; ++i) {
    await page.keyboard.type(answers[i]);
    await press(page, ['Enter']);
    said.push(promptFor(i) + answers[i]);
    const next = i + 1 < answers.length ? promptFor(i + 1) : dialogue.meanLabel + '4.333333';
    await expectLog(page, kTitle.concat(said, [next]), [next]);
  }
  await press(page, ['k']);
  await expectState(page, 'ended');
  assert.match(await page.$eval('#status', (s) => s.textContent), /has ended/);
  // Running again starts the log anew, as the screen is cleared.
  await page.click('#again');
  await expectAsks(page, promptFor(0));
  await expectLog(page, kTitle.concat([promptFor(0)]), kTitle.concat([promptFor(0)]));
  await close(page);
});

// A line that the screen wraps over two rows is one line of the log, and a line stays in the log
// once the screen has scrolled it away: a dialogue longer than the screen is read out to its end.
test('the log has each line whole, wrapped at 40 columns, and the lines scrolled off the screen',
     async () => {
  const page = await open({viewport: {width: 390, height: 844, isMobile: true, hasTouch: true},
                           columns: 40, asking: false});
  const logEnds = (line) => page.waitForFunction((line) => {
    const last = document.querySelector('[role=log]').lastElementChild;
    return last !== null && last.textContent === line;
  }, {timeout: 5000}, line);
  await expectAsks(page, promptFor(0));
  await logEnds(promptFor(0));
  await page.evaluate(() => {
    window.added = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) window.added.push(node.textContent);
      }
    }).observe(document.querySelector('[role=log]'), {childList: true});
  });
  await page.click('#terminal');
  await page.keyboard.type('3 5 4 4');
  await press(page, ['Enter']);
  const mean = rows('{1}{2}{3}{mean}4.333333');
  await expectLog(page, kTitle.concat(rows('{count}3 5 4 4'), mean), mean);
  await press(page, ['k']);
  await expectState(page, 'ended');
  // 30 grades: the title, the count, 30 grades and the mean are 34 rows, on a screen of 25. Each
  // answer is typed once the log has its prompt.
  await page.evaluate(() => window.added.splice(0));
  await page.click('#again');
  const grades = Array.from({length: 30}, (_, i) => String(i % 5 + 1));
  const answers = ['30'].concat(grades);
  for (let i = 0; i < answers.length; ++i) {
    await expectAsks(page, promptFor(i));
    await logEnds(promptFor(i));
    await typeAnswer(page, answers[i], null);
  }
  const end = dialogue.meanLabel + '3';
  await expectLog(page, kTitle.concat(answers.map((answer, i) => promptFor(i) + answer), [end]),
                  kTitle.concat(answers.map((answer, i) => promptFor(i)), [end]));
  await press(page, ['k']);
  await expectState(page, 'ended');
  await close(page);
});

test('every control has a name, and every status the page changes is announced', async () => {
  const page = await open();
  await page.click('#redirect');
  await page.waitForFunction(() => document.getElementById('output').textContent !== '');
  await page.click('#check');
  await page.waitForFunction(() => document.getElementById('check-result').textContent !== '');
  const tree = await page.accessibility.snapshot({interestingOnly: false});
  const unnamed = [];
  const controls = [];
  // Each name as a screen reader says it, without the blanks at its ends: Chromium 150 keeps the
  // blank between a checkbox and its label's text in the name, later ones drop it.
  const walk = (node) => {
    if (['button', 'textbox', 'checkbox', 'combobox', 'link', 'region', 'log'].includes(node.role)) {
      const name = (node.name || '').trim();
      controls.push(`${node.role} ${name}`);
      if (!name) unnamed.push(node.role);
    }
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  assert.deepEqual(unnamed, [], `controls without a name among ${controls.join('; ')}`);
  for (const wanted of ['textbox The program\'s terminal', 'button Run with this input',
                        'checkbox Show line ends and other control bytes',
                        'button Save as out.txt', 'button Copy', 'button Check the output',
                        'textbox Or type or paste the input', 'textbox Or paste the output',
                        'region The output', 'log What the program has written']) {
    assert.ok(controls.includes(wanted), `no ${wanted} among ${controls.join('; ')}`);
  }
  // Each text the page changes to say what happened is inside a live region.
  const silent = await page.evaluate(() =>
    ['#status', '#redirect-status', '#output-size', '#copy-status', '#check-result',
     '#input-source .file-chosen', '#check-source .file-chosen']
      .filter((selector) => !document.querySelector(selector)
                                 .closest('[role=status], [role=alert], [role=log], [aria-live]')));
  assert.deepEqual(silent, [], 'statuses that no screen reader is told of');
  await close(page);
});

// Every element the keyboard reaches, one Tab after another from the top, shows where the focus
// is: an outline of at least 2 pixels, of a colour at least 3 times as light or dark as the page
// behind it. For the terminal it is its frame that shows it.
test('the focus is seen on every control, the terminal too', async () => {
  const page = await open();
  await typeAnswer(page, '1', promptFor(1));
  await typeAnswer(page, '3', null);
  await press(page, ['k']);
  await expectState(page, 'ended');
  await page.click('#redirect');
  await page.waitForFunction(() => !document.getElementById('save').disabled);
  await page.click('h1');  // the keyboard goes on from the top
  const seen = [];
  for (let i = 0; i < 30; ++i) {
    await press(page, ['Tab']);
    const focus = await page.evaluate(() => {
      const focused = document.activeElement;
      if (focused === document.body) return null;
      const frame = document.getElementById('terminal');
      const shown = frame.contains(focused) ? frame : focused;
      const style = getComputedStyle(shown);
      const luminance = (colour) => {
        const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const [a, b] = [luminance(style.outlineColor),
                      luminance(getComputedStyle(document.body).backgroundColor)];
      return {
        name: frame.contains(focused) ? 'the terminal' : '#' + (focused.id || focused.tagName),
        style: style.outlineStyle,
        width: parseFloat(style.outlineWidth),
        contrast: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05),
      };
    });
    if (!focus || (seen.length > 0 && focus.name === seen[0].name)) break;
    seen.push(focus);
  }
  const names = seen.map((focus) => focus.name);
  for (const wanted of ['the terminal', '#again', '#input-file', '#input', '#redirect',
                        '#show-controls', '#save', '#copy', '#output-box', '#check-file',
                        '#check-text', '#check']) {
    assert.ok(names.includes(wanted), `Tab never reaches ${wanted}: ${names.join(', ')}`);
  }
  const unseen = seen.filter((focus) => focus.style === 'none' || focus.width < 2 ||
                                        focus.contrast < 3);
  assert.deepEqual(unseen, [], 'focus that is not seen');
  await close(page);
});

// axe-core's rules on the page as it is at each step (harness.js).
for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844, isMobile: true,
                                                     hasTouch: true}]) {
  test(`axe-core finds nothing, ${viewport.width} pixels wide: loaded, during a run, after it`,
       async () => {
    const page = await open({viewport, columns: viewport.width < 600 ? 40 : 80});
    await expectNoFindings(page, 'once the page has loaded');
    await answer(page, {answers: [['2', 'Enter'], ['4', 'Enter'], ['5', 'Enter']]});
    await expectKeyWait(page, kTitle.concat(rows('{count}2', '{1}4', '{2}5', '{mean}4.5')));
    await expectNoFindings(page, 'during the key wait');
    await press(page, ['k']);
    await expectState(page, 'ended');
    await page.keyboard.type('x');
    await expectNoFindings(page, 'after the run');
    await page.click('#redirect');
    await page.waitForFunction(() => document.getElementById('output').textContent !== '');
    await page.click('#show-controls');
    await page.type('#check-text', 'Vasha perv programma\r\n');
    await page.click('#check');
    await page.waitForFunction(() => document.getElementById('check-result').textContent !== '');
    await expectNoFindings(page, 'with the output and a check shown');
    await close(page);
  });
}
