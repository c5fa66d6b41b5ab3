// A paste far longer than a line at a prompt of the page's terminal, in headless Chromium
// (harness.js): the page goes on answering meanwhile, the terminal gets the echo in a few writes,
// and the line holds what the program's line limit keeps.
//
//   node tests/web/paste_test.js SITE NODE_MODULES DIALOGUE_TEXT
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {promptFor, rows, expectAsks, expectState, open, close, press} = require('./harness.js');

const kPasted = 100000;
const kLongestLine = 4095;

// The grade a line of `digits` decimal digits reads as: gathered modulo 2^32, its low 16 bits.
function gradeOf(digits) {
  const low = Number(BigInt(digits) % (1n << 32n)) & 0xffff;
  return low >= 0x8000 ? low - 0x10000 : low;
}

test('100 KB pasted at a prompt: the page answers, the echo comes in few writes', async () => {
  const page = await open();
  await page.keyboard.type('1');
  await press(page, ['Enter']);
  await expectAsks(page, promptFor(1));
  // The longest wait between two callbacks of a timer that asks every 10 ms, and the writes to
  // the terminal, from the paste on.
  await page.evaluate(() => {
    const terminal = window.srednia.terminal;
    const watch = {writes: 0, longest: 0, last: performance.now()};
    window.pasteWatch = watch;
    const write = terminal.write.bind(terminal);
    terminal.write = (data, done) => {
      watch.writes += 1;
      return write(data, done);
    };
    watch.timer = setInterval(() => {
      const now = performance.now();
      watch.longest = Math.max(watch.longest, now - watch.last);
      watch.last = now;
    }, 10);
  });
  await page.evaluate((size) => window.srednia.terminal.paste('7'.repeat(size)), kPasted);
  // The whole line shown, its last row below the prompt's: the paste has been taken.
  const columns = await page.evaluate(() => window.srednia.terminal.cols);
  const lastRow = '7'.repeat((promptFor(1).length + kLongestLine) % columns);
  await page.waitForFunction((lastRow) => {
    const buffer = window.srednia.terminal.buffer.active;
    return buffer.getLine(buffer.viewportY + buffer.cursorY).translateToString(true) === lastRow;
  }, {timeout: 10000, polling: 50}, lastRow);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const watched = await page.evaluate(() => {
    clearInterval(window.pasteWatch.timer);
    return {writes: window.pasteWatch.writes, longest: window.pasteWatch.longest};
  });
  assert.ok(watched.longest < 1000, `the page did not answer for ${watched.longest} ms`);
  assert.ok(watched.writes <= 16, `the echo came in ${watched.writes} writes`);
  // The grade read is the one the line's 4095 digits make.
  await press(page, ['Enter']);
  const meanRow = rows(`{mean}${gradeOf('7'.repeat(kLongestLine))}`)[0];
  await page.waitForFunction((meanRow) => {
    const buffer = window.srednia.terminal.buffer.active;
    return buffer.getLine(buffer.viewportY + buffer.cursorY).translateToString(true) === meanRow &&
           buffer.cursorX === meanRow.length;
  }, {timeout: 5000, polling: 50}, meanRow).catch(() => assert.fail(`no ${meanRow} shown`));
  await press(page, ['k']);
  await expectState(page, 'ended');
  await close(page);
});
