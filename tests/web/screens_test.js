// The page on every screen, from a phone 320 pixels wide to a large monitor: the terminal's 25
// rows and its 80 columns, or 40 where 80 would be drawn smaller than 12 pixels, whole in its
// frame, in view when the page opens, no taller than the window, its font scaled to fit and never
// below 12 pixels, nothing scrolled sideways; and typed into on a touch screen, as its on-screen
// keyboard types, the whole dialogue.
//
//   node tests/web/screens_test.js SITE NODE_MODULES DIALOGUE_TEXT [--screenshot FILE]
//
// (harness.js) With --screenshot, no test runs: the page is shown at a phone's width, 390 by 844,
// during the key wait of the run of three grades (3, 5, 4 and 4), and saved as a PNG.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {
  screenshot, kTitle, promptFor, rows, pause, expectAsks, expectKeyWait, expectState, open,
  close, press, answer,
} = require('./harness.js');

const phone = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2};

// Where the terminal's grid is, and what of the page is wider than the window.
function layoutOf(page) {
  return page.evaluate(() => {
    const frame = document.getElementById('terminal');
    const style = getComputedStyle(frame);
    const grid = frame.querySelector('.xterm-screen').getBoundingClientRect();
    const box = frame.getBoundingClientRect();
    return {
      window: document.documentElement.clientWidth,
      page: document.documentElement.scrollWidth,
      wider: [...document.querySelectorAll('body *')]
        .filter((element) => element.getBoundingClientRect().right >
                             document.documentElement.clientWidth + 0.5)
        .map((element) => element.id || element.className || element.tagName).slice(0, 5),
      grid: {left: grid.left, right: grid.right, top: grid.top, bottom: grid.bottom},
      inside: {left: box.left + parseFloat(style.paddingLeft),
               right: box.right - parseFloat(style.paddingRight),
               top: box.top + parseFloat(style.paddingTop),
               bottom: box.bottom - parseFloat(style.paddingBottom)},
      font: window.srednia.terminal.options.fontSize,
      // The size the terminal's rows are drawn at, as the page has them.
      drawn: parseFloat(getComputedStyle(frame.querySelector('.xterm-rows')).fontSize),
      // The frame whole in the window, as the page opened.
      inView: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 &&
              box.right <= document.documentElement.clientWidth,
      frame: {top: box.top, bottom: box.bottom},
      // The width the terminal's frame has to fill: its column's, less the column's padding;
      // and whether the page keeps the frame narrower (no wider than 60rem, nor too tall for
      // the window).
      column: frame.parentElement.clientWidth -
              parseFloat(getComputedStyle(frame.parentElement).paddingLeft) -
              parseFloat(getComputedStyle(frame.parentElement).paddingRight),
      frameLimited: style.maxWidth !== 'none' &&
                    Math.abs(box.width - parseFloat(style.maxWidth)) < 1,
    };
  });
}

// The smallest size the dialogue is drawn at.
const kLegible = 12;

const smallPhone = {width: 320, height: 568, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const largePhone = {width: 412, height: 915, isMobile: true, hasTouch: true,
                    deviceScaleFactor: 2.6};
const onItsSide = {width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const screens = [
  {name: 'a small phone', viewport: smallPhone, columns: 40},
  {name: 'a phone', viewport: phone, columns: 40},
  {name: 'a large phone', viewport: largePhone, columns: 40},
  {name: 'a phone on its side', viewport: onItsSide, columns: 80},
  {name: 'a small window', viewport: {width: 800, height: 600}, columns: 80},
  {name: 'a laptop', viewport: {width: 1280, height: 800}, columns: 80},
  {name: 'a large monitor', viewport: {width: 2560, height: 1440}, columns: 80},
];

if (screenshot) {
  test('the screenshot of the key wait at a phone\'s width', async () => {
    const page = await open({viewport: phone, columns: 40});
    await answer(page, {answers: [['3', 'Enter'], ['5', 'Enter'], ['4', 'Enter'], ['4', 'Enter']]});
    await expectKeyWait(page, kTitle.concat(rows('{count}3', '{1}5', '{2}4', '{3}4',
                                                 '{mean}4.333333')));
    await page.evaluate(() => {
      window.srednia.terminal.options.cursorBlink = false;  // so that the cursor shows
    });
    await pause(200);
    await page.screenshot({path: screenshot});
    await close(page);
  });
} else {
  for (const screen of screens) {
    test(`on ${screen.name}, ${screen.viewport.width} by ${screen.viewport.height}: the whole ` +
         `grid of ${screen.columns} columns in its frame and in view, its font fitted and ` +
         `${kLegible} pixels or more, nothing wider than the window`, async () => {
      const page = await open({viewport: screen.viewport, columns: screen.columns, click: false});
      const layout = await layoutOf(page);
      assert.ok(layout.inView, `the terminal, at ${JSON.stringify(layout.frame)}, is not in the ` +
                               `window ${screen.viewport.height} pixels high as the page opens`);
      assert.ok(layout.font >= kLegible && layout.drawn >= kLegible,
                `the dialogue is drawn at ${layout.drawn} pixels (a font of ${layout.font})`);
      await page.click('#terminal');
      assert.deepEqual(layout.wider, [], 'what is wider than the window');
      assert.ok(layout.page <= layout.window, `the page is ${layout.page} pixels wide, ` +
                                              `the window ${layout.window}`);
      const {grid, inside} = layout;
      assert.ok(grid.left >= inside.left - 0.5 && grid.right <= inside.right + 0.5 &&
                grid.top >= inside.top - 0.5 && grid.bottom <= inside.bottom + 0.5,
                `the grid ${JSON.stringify(grid)} is not inside its frame ${JSON.stringify(inside)}`);
      assert.ok(inside.bottom - inside.top <= screen.viewport.height,
                'the terminal is taller than the window');
      // The font fills the frame, and the frame the width of the page's column, up to the
      // largest the page gives them.
      const filled = (grid.right - grid.left) / (inside.right - inside.left);
      const tall = (grid.bottom - grid.top) / (inside.bottom - inside.top);
      assert.ok(layout.font >= 24 || filled >= 0.9 || tall >= 0.9,
                `the grid fills ${Math.round(filled * 100)}% of the frame's width and ` +
                `${Math.round(tall * 100)}% of its height, at a font of ${layout.font} pixels`);
      const column = (grid.right - grid.left) / layout.column;
      assert.ok(column >= 0.9 || layout.frameLimited,
                `the grid takes ${Math.round(column * 100)}% of the column's width, at a font ` +
                `of ${layout.font} pixels`);
      // And the program runs there as anywhere.
      await answer(page, {answers: [['2', 'Enter'], ['4', 'Enter'], ['5', 'Enter']]});
      await expectKeyWait(page, kTitle.concat(rows('{count}2', '{1}4', '{2}5', '{mean}4.5')));
      await close(page);
    });
  }

  test('the font follows the window as it is resized', async () => {
    const page = await open({viewport: {width: 1280, height: 800}});
    const wide = (await layoutOf(page)).font;
    await page.setViewport({width: 500, height: 800});
    await page.waitForFunction((wide) => window.srednia.terminal.options.fontSize < wide / 2,
                               {timeout: 5000}, wide)
        .catch(() => assert.fail('the font did not get smaller with the window'));
    const layout = await layoutOf(page);
    assert.ok(layout.page <= layout.window && layout.grid.right <= layout.inside.right + 0.5,
              JSON.stringify(layout));
    // The grid keeps its width for the run; the next run takes the columns that fit the window
    // now, drawn legibly.
    assert.equal(await page.evaluate(() => window.srednia.terminal.cols), 80);
    await answer(page, {answers: [['1', 'Enter'], ['3', 'Enter']]});
    await expectKeyWait(page, kTitle.concat(rows('{count}1', '{1}3', '{mean}3')));
    await press(page, ['k']);
    await expectState(page, 'ended');
    await page.click('#again');
    await expectAsks(page, promptFor(0));
    const narrow = await layoutOf(page);
    assert.deepEqual([await page.evaluate(() => window.srednia.terminal.cols),
                      narrow.font >= kLegible, narrow.grid.right <= narrow.inside.right + 0.5],
                     [40, true, true], JSON.stringify(narrow));
    await close(page);
  });

  // An on-screen keyboard types text into the terminal's input box as it is committed, not key
  // by key, and its Enter comes either as the Enter key or as a line break typed into the box:
  // the answers take turns.
  const enterKey = (session) => session.send('Input.dispatchKeyEvent', {
    type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r',
  }).then(() => session.send('Input.dispatchKeyEvent', {
    type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13,
  }));
  const lineBreak = (session) => session.send('Input.insertText', {text: '\n'});
  // On each phone: the whole dialogue typed as its on-screen keyboard types it, after a tap on
  // the terminal as it is when the page opens. At 40 columns the answers typed on one line make
  // the program's prompts run over the screen's edge: the row wraps there, as on any screen of
  // that width.
  const oneLine = [['3 5 4 4', enterKey]];
  const eachOnItsOwn = [['3', enterKey], ['5', lineBreak], ['4', enterKey], ['4', lineBreak]];
  const phones = [
    {viewport: smallPhone, columns: 40, answers: oneLine,
     shown: rows('{count}3 5 4 4', '{1}{2}Ocenka e', 'xamena3:{mean}4.333333')},
    {viewport: phone, columns: 40, answers: eachOnItsOwn,
     shown: rows('{count}3', '{1}5', '{2}4', '{3}4', '{mean}4.333333')},
    {viewport: largePhone, columns: 40, answers: oneLine,
     shown: rows('{count}3 5 4 4', '{1}{2}Ocenka e', 'xamena3:{mean}4.333333')},
    {viewport: onItsSide, columns: 80, answers: oneLine,
     shown: rows('{count}3 5 4 4', '{1}{2}{3}{mean}4.333333')},
  ];
  for (const {viewport, columns, answers, shown} of phones) {
    test(`on a touch screen ${viewport.width} by ${viewport.height}, a tap gives the terminal ` +
         'the keyboard, whose text and Enter type the whole dialogue', async () => {
      const page = await open({viewport, columns, click: false});
      await page.evaluate(() => document.activeElement.blur());
      const frame = await (await page.$('#terminal')).boundingBox();
      await page.touchscreen.tap(frame.x + frame.width / 2, frame.y + frame.height / 2);
      assert.equal(await page.evaluate(() => document.activeElement ===
                                             window.srednia.terminal.textarea), true,
                   'the tap did not give the terminal the keyboard');
      const session = await page.createCDPSession();
      for (const [i, [text, enter]] of answers.entries()) {
        await expectAsks(page, promptFor(i));
        await session.send('Input.insertText', {text});
        await enter(session);
      }
      const top = kTitle.concat(shown);
      await expectKeyWait(page, top);
      await session.send('Input.insertText', {text: 'k'});
      await expectState(page, 'ended');
      await session.detach();
      await close(page);
    });
  }
}
