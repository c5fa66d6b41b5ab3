// The redirected runs as a user makes them: the input from a file chosen or dropped, or typed;
// the output shown whole, wrapped, its end in view, its size said, its control bytes shown on
// request, saved as out.txt byte for byte or copied; and the checker of another program's output.
//
//   node tests/web/redirect_test.js SITE NODE_MODULES DIALOGUE_TEXT     (harness.js)
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, after} = require('node:test');
const {served, kTitle, dialogue, pause, open, close} = require('./harness.js');

const files = fs.mkdtempSync(path.join(os.tmpdir(), 'srednia-files-'));
after(() => fs.rmSync(files, {recursive: true, force: true}));

function file(name, bytes) {
  const at = path.join(files, name);
  fs.writeFileSync(at, bytes);
  return at;
}

// What the program writes for `prompts` grade prompts and the mean `mean`.
function outputOf(prompts, mean) {
  let text = `${kTitle[0]}\n${kTitle[1]}\n${dialogue.countPrompt}`;
  for (let i = 1; i <= prompts; ++i) text += dialogue.gradePrompt(i);
  return text + dialogue.meanLabel + mean;
}

async function runRedirected(page) {
  await page.$eval('#output', (box) => box.replaceChildren());
  await page.click('#redirect');
  await page.waitForFunction(() => document.getElementById('output').textContent !== '',
                             {timeout: 20000});
}

async function outputShown(page) {
  return page.evaluate(() => ({
    text: document.getElementById('output').textContent,
    status: document.getElementById('redirect-status').textContent,
    size: document.getElementById('output-size').textContent,
  }));
}

// Whether the output's last character is in view: inside its box as scrolled, and in the window.
function endInView(page) {
  return page.evaluate(() => {
    const output = document.getElementById('output');
    const text = output.lastChild;
    const range = document.createRange();
    range.setStart(text, text.length - 1);
    range.setEnd(text, text.length);
    const end = range.getBoundingClientRect();
    const box = document.getElementById('output-box').getBoundingClientRect();
    return end.top >= box.top && end.bottom <= box.bottom && end.left >= box.left &&
           end.right <= box.right && end.bottom <= innerHeight && end.top >= 0;
  });
}

// Drops a file of `bytes` on the box `selector`, as a file dragged from the desktop is.
async function drop(page, selector, name, bytes) {
  await page.$eval(selector, (box, name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      box.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true,
                                             dataTransfer: transfer}));
    }
  }, name, [...bytes]);
}

// The input's three ways in, each with the input as a user's file would have it.
const inputs = [
  {name: 'a file chosen, with CR LF line ends', bytes: Buffer.from('3\r\n5\r\n4\r\n4\r\n'),
   give: async (page, bytes) => {
     const [picker] = await page.$$('#input-file');
     await picker.uploadFile(file('grades.txt', bytes));
   },
   output: outputOf(3, '4.333333'), chosen: 'The file grades.txt, 12 bytes.'},
  {name: 'a file dropped', bytes: Buffer.from('2 010 0x0A'),
   give: (page, bytes) => drop(page, '#input-source', 'octal.txt', bytes),
   output: outputOf(2, '9'), chosen: 'The file octal.txt, 10 bytes.'},
  {name: 'typed', bytes: Buffer.from('3 5 x 4'),
   give: (page, bytes) => page.$eval('#input', (box, text) => {
     box.value = text;
   }, bytes.toString()),
   output: outputOf(3, '5'), chosen: ''},
];

for (const input of inputs) {
  test(`the input ${input.name}: the output whole, its size said`, async () => {
    const page = await open();
    await input.give(page, input.bytes);
    await runRedirected(page);
    const shown = await outputShown(page);
    assert.equal(shown.text, input.output);
    assert.equal(shown.status, 'exit status 0');
    assert.equal(shown.size, `(${input.output.length} bytes, 2 line ends)`);
    assert.equal(await page.$eval('#input-source .file-chosen', (p) => p.textContent),
                 input.chosen);
    if (input.chosen) {
      // A file stays out of the text box, and the box comes back on request, with its text.
      assert.equal(await page.$eval('#input', (box) => box.hidden), true);
      await page.click('#input-source .type-instead');
      assert.equal(await page.$eval('#input', (box) => !box.hidden && box.value), '3\n5\n4\n4\n');
      await runRedirected(page);
      assert.equal((await outputShown(page)).text, outputOf(3, '4.333333'));
    }
    await close(page);
  });
}

// A long run: every line of the output wrapped in its box, the mean at its end in view, on a
// laptop and on a phone.
for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844, isMobile: true,
                                                     hasTouch: true}]) {
  test(`the output wraps in its box and its end is in view, ${viewport.width} pixels wide`,
       async () => {
    const page = await open({viewport, columns: viewport.width < 600 ? 40 : 80});
    await page.$eval('#input', (box) => {
      box.value = '40' + ' 5'.repeat(40);
    });
    await runRedirected(page);
    assert.equal((await outputShown(page)).text, outputOf(40, '5'));
    const box = await page.$eval('#output-box', (box) => ({
      scrolled: box.scrollWidth > box.clientWidth,
      wider: box.getBoundingClientRect().right > document.documentElement.clientWidth,
    }));
    assert.deepEqual(box, {scrolled: false, wider: false}, 'the output does not wrap');
    assert.equal(await endInView(page), true, 'the mean is not in view');
    await close(page);
  });
}

test('the line ends and other control bytes are shown on request', async () => {
  const page = await open();
  await runRedirected(page);
  const plain = outputOf(3, '4.333333');
  await page.click('#show-controls');
  const marked = await page.$eval('#output', (box) => ({
    text: box.textContent,
    marks: [...box.querySelectorAll('.control')].map((mark) => mark.textContent),
  }));
  assert.deepEqual(marked, {text: plain.replaceAll('\n', '\\n\n'), marks: ['\\n', '\\n']});
  await page.click('#show-controls');
  assert.equal((await outputShown(page)).text, plain);
  await close(page);
});

test('the output is saved as out.txt byte for byte, and copied', async () => {
  const page = await open();
  const downloads = fs.mkdtempSync(path.join(files, 'downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.$eval('#input', (box) => {
    box.value = '2\n100\n99\n';
  });
  await served.chromium.browser.defaultBrowserContext().overridePermissions(
      served.server.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await runRedirected(page);
  await page.click('#save');
  const saved = path.join(downloads, 'out.txt');
  for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await pause(50);
  assert.deepEqual(fs.readFileSync(saved), Buffer.from(outputOf(2, '99.5')));
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  assert.equal(await page.$eval('#copy-status', (s) => s.textContent), 'Copied.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), outputOf(2, '99.5'));
  await session.detach();
  await close(page);
});

// A megabyte of input, as a file: it never goes into the text box, and the output of its 32767
// grades is shown whole, with the mean at its end in view.
test('a file of a megabyte is run whole and its output shown, the text box untouched',
     async () => {
  const page = await open();
  const grades = '32767\n' + '5\n'.repeat(524285);
  assert.equal(grades.length, 1 << 20);
  const [picker] = await page.$$('#input-file');
  await picker.uploadFile(file('many.txt', grades));
  await page.waitForFunction(() => document.querySelector('#input-source .file-chosen')
                                       .textContent.includes('1,048,576 bytes'));
  await runRedirected(page);
  const shown = await outputShown(page);
  const expected = outputOf(32767, '5');
  assert.equal(shown.text.length, expected.length);
  assert.ok(shown.text === expected, 'the output differs');
  assert.equal(shown.size, `(${expected.length.toLocaleString('en')} bytes, 2 line ends)`);
  assert.equal(await endInView(page), true, 'the mean is not in view');
  assert.equal(await page.$eval('#input', (box) => box.value), '3\n5\n4\n4\n');
  await close(page);
});

// The checker: the input above, another program's output, and what the page says of it: that it
// matches, or where it first differs, the bytes there and around it.
const checks = [
  {name: 'the same bytes, typed', typed: outputOf(3, '4.333333'),
   verdict: 'It matches: the 152 bytes are those this program writes for this input.'},
  {name: 'CR LF line ends, a file chosen', chosen: outputOf(3, '4.333333').replaceAll('\n', '\r\n'),
   verdict: 'It does not match. The first difference is at byte offset 20, line 1, column 21: ' +
            'expected \\n (0x0a), found \\r (0x0d).',
   expected: 'Vasha perv programma[\\n\n]visiliaet srednuu ocenku\\n\nVvedite…',
   found: 'Vasha perv programma[\\r]\\n\nvisiliaet srednuu ocenku\\r\\n\nVvedi…'},
  {name: 'six significant digits, typed', typed: outputOf(3, '4.33333'),
   verdict: 'It does not match. The first difference is at byte offset 151, line 3, column ' +
            '106: expected "3" (0x33), found the end of the output.',
   expected: '…na3:Vasha srednia ocenka:4.33333[3]',
   found: '…na3:Vasha srednia ocenka:4.33333[(the end)]'},
  {name: 'a line end after the mean, typed', typed: outputOf(3, '4.333333') + '\n',
   verdict: 'It does not match. The first difference is at byte offset 152, line 3, column ' +
            '107: expected the end of the output, found \\n (0x0a).'},
  {name: 'a blank in a prompt, typed',
   typed: outputOf(3, '4.333333').replace('examena1', 'examena 1'),
   verdict: 'It does not match. The first difference is at byte offset 89, line 3, column 44: ' +
            'expected "1" (0x31), found " " (0x20).'},
  {name: 'a NUL byte, a file dropped',
   dropped: Buffer.concat([Buffer.from(outputOf(3, '4.333333').slice(0, 50)), Buffer.from([0])]),
   verdict: 'It does not match. The first difference is at byte offset 50, line 3, column 5: ' +
            'expected "i" (0x69), found \\x00 (0x00).',
   expected: '…ma\\n\nvisiliaet srednuu ocenku\\n\nVved[i]te kolichestvo examenov:Ocenka e…',
   found: '…ma\\n\nvisiliaet srednuu ocenku\\n\nVved[\\x00]'},
];

test('the checker says whether another output matches, and where it first differs', async () => {
  const page = await open();
  for (const check of checks) {
    if (check.chosen) {
      const [picker] = await page.$$('#check-file');
      await picker.uploadFile(file('student.txt', check.chosen));
    } else if (check.dropped) {
      await drop(page, '#check-source', 'student.txt', check.dropped);
    } else {
      await page.$eval('#check-text', (box, text) => {
        box.value = text;
      }, check.typed);
    }
    await page.$eval('#check-result', (result) => result.replaceChildren());
    await page.click('#check');
    await page.waitForFunction(() => document.getElementById('check-result').textContent !== '',
                               {timeout: 5000});
    const result = await page.$eval('#check-result', (result) => ({
      verdict: result.querySelector('.verdict').textContent,
      // The context, the difference in brackets.
      shown: [...result.querySelectorAll('pre')].map((pre) => [...pre.childNodes]
        .map((node) => (node.nodeName === 'MARK' ? `[${node.textContent}]` : node.textContent))
        .join('')),
    }));
    assert.equal(result.verdict, check.verdict, check.name);
    if (check.expected) {
      assert.deepEqual(result.shown, [check.expected, check.found], check.name);
    }
    if (!check.typed) await page.click('#check-source .type-instead');
  }
  await close(page);
});

// A file is read each time it is chosen, as a user chooses it (the picker's dialog, here answered
// by the test): the same file chosen again after it changed gives its new bytes, for the input
// and for the output checked alike. A file that changed and was not chosen again is not taken
// for what it was: the page asks for it to be chosen again.
async function choose(page, selector, at) {
  const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}),
                                       page.click(selector)]);
  await chooser.accept([at]);
}

async function checkVerdict(page) {
  await page.$eval('#check-result', (result) => result.replaceChildren());
  await page.click('#check');
  await page.waitForFunction(() => document.getElementById('check-result').textContent !== '',
                             {timeout: 5000});
  return page.$eval('#check-result', (result) => result.textContent);
}

test('a file is read each time it is chosen, the same file again too', async () => {
  const page = await open();
  const grades = file('grades.txt', '2\n4\n5\n');
  await choose(page, '#input-file', grades);
  await runRedirected(page);
  assert.equal((await outputShown(page)).text, outputOf(2, '4.5'));
  fs.writeFileSync(grades, '2\n5\n5\n');
  await choose(page, '#input-file', grades);
  await page.waitForFunction(() => /, 6 bytes/.test(
      document.querySelector('#input-source .file-chosen').textContent), {timeout: 5000})
      .catch(() => {});
  await runRedirected(page);
  assert.equal((await outputShown(page)).text, outputOf(2, '5'), 'the input chosen again');
  // The output of another program, wrong, then put right and chosen again.
  const student = file('out.txt', outputOf(2, '5').replace('ocenka:', 'ocenka: '));
  await choose(page, '#check-file', student);
  assert.match(await checkVerdict(page), /^It does not match/);
  fs.writeFileSync(student, outputOf(2, '5'));
  await choose(page, '#check-file', student);
  assert.match(await checkVerdict(page), /^It matches/, 'the output chosen again');
  // The same file, unchanged, chosen once more.
  await choose(page, '#check-file', student);
  assert.match(await checkVerdict(page), /^It matches/, 'the same file chosen once more');
  // Changed, and not chosen again.
  fs.writeFileSync(student, outputOf(2, '4'));
  assert.match(await checkVerdict(page), /out\.txt.*chang.*choose it again/,
               'a file that changed since it was chosen');
  fs.writeFileSync(grades, '1\n3\n');
  await page.$eval('#output', (box) => box.replaceChildren());
  await page.click('#redirect');
  await page.waitForFunction(() => /choose it again/.test(
      document.getElementById('redirect-status').textContent), {timeout: 5000})
      .catch(() => {});
  assert.deepEqual(await page.evaluate(() => [document.getElementById('output').textContent,
                                               document.getElementById('redirect-status')
                                                 .textContent]),
                   ['', 'The file grades.txt changed since it was chosen, or can no longer be ' +
                        'read: choose it again.']);
  await close(page);
});

// The verdict is brought into view once it is given, wherever the button was (at the window's
// foot here, where a user scrolls it to), and said in a live region, each time the check is made.
for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844, isMobile: true,
                                                     hasTouch: true}]) {
  test(`the checker's verdict is in view and announced, ${viewport.width} pixels wide`,
       async () => {
    const page = await open({viewport, columns: viewport.width < 600 ? 40 : 80});
    await page.$eval('#check-text', (box, text) => {
      box.value = text;
    }, outputOf(3, '4.33333'));
    await page.evaluate(() => {
      window.announced = [];
      const live = document.getElementById('check-result').closest('[role=status]') ||
                   document.querySelector('#check-result [role=status]');
      new MutationObserver(() => window.announced.push(live.textContent))
        .observe(live, {childList: true, subtree: true, characterData: true});
    });
    for (let i = 1; i <= 2; ++i) {
      await page.$eval('#check', (button) => button.scrollIntoView({block: 'end'}));
      await page.$eval('#check-result', (result) => result.replaceChildren());
      await page.click('#check');
      await page.waitForFunction(() => document.querySelector('#check-result .verdict'),
                                 {timeout: 5000});
      await pause(300);  // the scroll, if smooth
      const verdict = await page.$eval('#check-result .verdict', (verdict) => {
        const box = verdict.getBoundingClientRect();
        return {text: verdict.textContent, top: box.top, bottom: box.bottom, height: innerHeight};
      });
      assert.match(verdict.text, /^It does not match/);
      assert.ok(verdict.top >= 0 && verdict.bottom <= verdict.height,
                `the verdict is at ${verdict.top}-${verdict.bottom} in a window ` +
                `${verdict.height} pixels high`);
      const said = await page.evaluate(() => window.announced.splice(0));
      assert.ok(said.some((text) => text.includes(verdict.text)),
                `the verdict was not announced (check ${i}): ${JSON.stringify(said)}`);
    }
    await close(page);
  });
}
