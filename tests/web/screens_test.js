// The page on every screen, from a phone 320 pixels wide to a large monitor: the terminal's 80
// columns and 25 rows whole in its frame, no taller than the window, its font scaled to fit,
// nothing scrolled sideways; and typed into on a touch screen, as its on-screen keyboard types.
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

const screens = [
  {name: 'a small phone', viewport: {width: 320, height: 568, isMobile: true, hasTouch: true}},
  {name: 'a phone', viewport: phone},
  {name: 'a phone on its side', viewport: {width: 844, height: 390, isMobile: true,
                                           hasTouch: true}},
  {name: 'a small window', viewport: {width: 800, height: 600}},
  {name: 'a laptop', viewport: {width: 1280, height: 800}},
  {name: 'a large monitor', viewport: {width: 2560, height: 1440}},
];

if (screenshot) {
  test('the screenshot of the key wait at a phone\'s width', async () => {
    const page = await open({viewport: phone});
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
         'grid in its frame, its font fitted, nothing wider than the window', async () => {
      const page = await open({viewport: screen.viewport});
      const layout = await layoutOf(page);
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
  test('on a touch screen, a tap gives the terminal the keyboard, whose text and Enter reach ' +
       'the program', async () => {
    const page = await open({viewport: phone, click: false});
    await page.evaluate(() => document.activeElement.blur());
    const frame = await (await page.$('#terminal')).boundingBox();
    await page.touchscreen.tap(frame.x + frame.width / 2, frame.y + frame.height / 2);
    assert.equal(await page.evaluate(() => document.activeElement ===
                                           window.srednia.terminal.textarea), true,
                 'the tap did not give the terminal the keyboard');
    const session = await page.createCDPSession();
    for (const [i, [text, enter]] of [['2', enterKey], ['4', lineBreak], ['5', enterKey]].entries()) {
      await expectAsks(page, promptFor(i));
      await session.send('Input.insertText', {text});
      await enter(session);
    }
    const top = kTitle.concat(rows('{count}2', '{1}4', '{2}5', '{mean}4.5'));
    await expectKeyWait(page, top);
    await session.send('Input.insertText', {text: 'k'});
    await expectState(page, 'ended');
    await session.detach();
    await close(page);
  });
}
