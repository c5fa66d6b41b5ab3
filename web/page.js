// The page: the program run in a terminal of 25 rows and 80 columns, or 40 where 80 would not be
// legible, as at a POSIX terminal, its font fitted to the screen; and run with its input and
// output redirected (redirected.js).
//
// Each run is a module of its own, made from the one compiled program, so that nothing of a run
// is left for the next. The module asks the page for what a system gives it (see
// browser_imports.js); `window.srednia` holds the terminal and the runs, for tests and for
// redirected.js.
//
// At once on a slow link: the program (srednia.js and srednia.wasm, a small part of the page)
// comes first and runs as soon as it has come; its first screen, the title and the count prompt,
// is drawn as text until the terminal's own code (xterm.js and xterm.css), fetched after the
// program, has come. The terminal then draws the screen from the start, and takes the keys typed
// meanwhile to the program.
//
// Around the terminal: what the program writes is put, a line at a time, into a live log that a
// screen reader reads out (#dialogue); while the program runs the terminal takes every key, Tab
// too, and F6 and Shift+F6 move the focus out of it; once it has ended, Tab leaves it as it leaves
// any box, and a key typed there is answered by a word in the status.
'use strict';

(function () {
  // The streams a run has (web_imports.h).
  const kInputIsPageTerminal = 1;
  const kOutputIsPageTerminal = 2;
  const kOutputIsTerminal = 4;

  const kRows = 25;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // What a signal thrown by the program carries: the run ends there, as the signal ends a program
  // at a POSIX terminal.
  class Signal {
    constructor(signalNumber) {
      this.signalNumber = signalNumber;
    }
  }
  const signalNames = {2: 'interrupted by Ctrl+C', 3: 'ended by Ctrl+\\ (quit)'};

  const frame = document.getElementById('terminal');
  const message = document.getElementById('terminal-message');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fontFamily = getComputedStyle(document.documentElement)
                         .getPropertyValue('--terminal-font').trim();
  const srednia = {
    terminal: null,    // the terminal (xterm.js), once it has come
    columns: 0,        // the terminal's width for this run
    state: 'loading',  // then 'running', 'ended'; 'failed', or 'unserved' when opened as a file
    runs: 0,           // the runs in the terminal that have ended
    ending: null,      // how the last of them ended
    unavailable: null, // why no program can run, in words, when none can
    run,
    runRedirected,
  };
  window.srednia = srednia;

  // The columns that fit the screen now, as the page's style decides them (--columns): taken as
  // each run begins, and kept for it.
  function fittingColumns() {
    const style = getComputedStyle(document.documentElement);
    return style.getPropertyValue('--columns').trim() === '40' ? 40 : 80;
  }

  // --- The font, fitted to the frame ---

  // The largest font at which the grid's cells fit the frame, at most 24 pixels. A cell is as the
  // terminal measures it: as wide as the font's characters, and as high as the font's line,
  // rounded up to a pixel of the screen. The frame's proportions, which the page's style keeps,
  // make it 12 pixels or more for the columns chosen at the run's start.
  const kSmallestFont = 4;
  const kLargestFont = 24;
  const measuring = document.createElement('canvas').getContext('2d');
  function room() {
    const style = getComputedStyle(frame);
    return {
      width: frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      height: frame.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
    };
  }
  // What a character of the font measures at `size` pixels, as the terminal measures it: its
  // width, and its line's height, rounded up to a pixel of the screen.
  function cellAt(size) {
    measuring.font = `${size}px ${fontFamily}`;
    const metrics = measuring.measureText('W');
    const line = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    return {width: metrics.width,
            height: Math.ceil(line * devicePixelRatio) / devicePixelRatio};
  }
  function fittedFont(columns) {
    const {width, height} = room();
    if (width <= 0 || height <= 0) return null;
    const across = width / (columns * cellAt(100).width / 100);
    let size = Math.max(kSmallestFont, Math.min(kLargestFont, Math.floor(across * 20) / 20));
    while (size > kSmallestFont && kRows * cellAt(size).height > height) {
      size = Math.round((size - 0.05) * 20) / 20;
    }
    return {size, rowHeight: cellAt(size).height, width, height};
  }

  // --- The first screen ---

  // The program's screen before the terminal has come: what the program writes before it first
  // waits for a key (the clear, the title, the count prompt), drawn as text, a row of the grid to
  // each line, with the cursor where it is. It takes what those bytes hold: printable
  // characters, CR, LF, and the clear (ESC [ H, ESC [ 2 J); other sequences are passed over. The
  // terminal draws all of it again from the start once it has come.
  function firstScreen(columns) {
    const element = document.createElement('pre');
    element.className = 'first-screen';
    element.setAttribute('aria-hidden', 'true');
    frame.append(element);
    const rows = Array.from({length: kRows}, () => ({text: '', wrapped: false}));
    let x = 0;
    let y = 0;
    let sequence = null;  // the escape sequence begun, up to its final byte
    const text = new TextDecoder();

    function lineFeed() {
      if (y < kRows - 1) {
        ++y;
      } else {
        rows.shift();
        rows.push({text: '', wrapped: false});
      }
    }
    function put(character) {
      if (x >= columns) {  // the row was full: the character begins the next one
        x = 0;
        lineFeed();
        rows[y].wrapped = true;
      }
      const row = rows[y];
      row.text = row.text.padEnd(x).slice(0, x) + character + row.text.slice(x + 1);
      ++x;
    }
    function control(sequence) {
      const final = sequence[sequence.length - 1];
      if (final === 'H') {
        x = 0;
        y = 0;
      } else if (final === 'J' && sequence.slice(1, -1) === '2') {
        for (const row of rows) Object.assign(row, {text: '', wrapped: false});
      }
    }
    function draw() {
      const cursor = Math.min(x, columns - 1);
      element.replaceChildren(...rows.map((row, at) => {
        const line = document.createElement('div');
        line.className = 'first-screen-row';
        const shown = row.text.padEnd(columns);
        if (at !== y) {
          line.textContent = shown;
        } else {
          const mark = document.createElement('span');
          mark.className = 'first-screen-cursor';
          mark.textContent = shown[cursor];
          line.append(shown.slice(0, cursor), mark, shown.slice(cursor + 1));
        }
        return line;
      }));
    }
    draw();

    return {
      element,
      write(bytes) {
        for (const character of text.decode(bytes, {stream: true})) {
          if (sequence !== null) {
            sequence += character;
            if (sequence[0] !== '[') {
              sequence = null;  // ESC and one character
            } else if (sequence.length > 1 && /[@-~]/.test(character)) {
              control(sequence);
              sequence = null;
            }
          } else if (character === '\x1b') {
            sequence = '';
          } else if (character === '\r') {
            x = 0;
          } else if (character === '\n') {
            lineFeed();
          } else if (character >= ' ') {
            put(character);
          }
        }
        draw();
      },
      // The rows as the log reads them, and the cursor's row.
      screen() {
        return {
          rows: rows.map((row) => ({text: row.text.replace(/ +$/, ''),
                                    full: row.text.padEnd(columns), wrapped: row.wrapped})),
          cursorY: y,
        };
      },
      // The font, and each row as high as the terminal makes it.
      fit() {
        const fitted = fittedFont(columns);
        if (!fitted) return;
        element.style.fontSize = `${fitted.size}px`;
        element.style.lineHeight = `${fitted.rowHeight}px`;
      },
    };
  }

  // --- The terminal ---

  let terminal = null;
  let input = null;  // where the keys are typed: the terminal's own box, or the first screen's
  let first = null;  // the first screen, until the terminal has come
  let written = [];  // what the program sent to the screen while only the first screen showed it

  // The terminal's font, scaled so that its columns and 25 rows fill the frame: from a phone 320
  // pixels wide to a large monitor, with nothing cut off and nothing scrolled sideways. The
  // terminal measures its cells itself: a smaller font while they do not fit.
  function fitTerminal() {
    const fitted = fittedFont(terminal.cols);
    const screen = terminal.element.querySelector('.xterm-screen');
    if (!fitted || !screen) return;
    const fits = () => screen.offsetWidth <= fitted.width && screen.offsetHeight <= fitted.height;
    terminal.options.fontSize = fitted.size;
    for (let tries = 0; tries < 10 && !fits() && terminal.options.fontSize > kSmallestFont; ++tries) {
      terminal.options.fontSize =
          Math.max(kSmallestFont, Math.round((terminal.options.fontSize - 0.1) * 20) / 20);
    }
  }

  function fit() {
    if (terminal) {
      fitTerminal();
    } else if (first) {
      first.fit();
    }
  }
  new ResizeObserver(() => fit()).observe(frame);

  // Sends the program's bytes to the screen: to the terminal, or to the first screen until the
  // terminal has come.
  function toScreen(bytes) {
    if (terminal) {
      terminal.write(bytes);
      return;
    }
    if (!first) {
      first = firstScreen(srednia.columns);
      first.fit();
      showMessage(null);
    }
    written.push(bytes);
    first.write(bytes);
    logSoon();
  }

  // The box the first screen's keys are typed into: the keys (text, Enter, Backspace, Tab and
  // Escape; others are passed over) are kept until the terminal has come, then given to the
  // program in the order typed; F6 and Shift+F6 move the focus as in the terminal.
  let early = [];
  function firstInput() {
    const box = document.createElement('textarea');
    box.className = 'first-input';
    box.setAttribute('aria-label', 'The program\'s terminal');
    box.setAttribute('aria-describedby', 'terminal-help');
    box.setAttribute('autocapitalize', 'off');
    box.setAttribute('autocomplete', 'off');
    box.spellcheck = false;
    const named = {Enter: '\r', Backspace: '\x7f', Tab: '\t', Escape: '\x1b'};
    box.addEventListener('keydown', (event) => {
      if (event.key === 'F6') {
        event.preventDefault();
        focusBeside(event.shiftKey ? -1 : 1);
        return;
      }
      if (srednia.state !== 'running' || event.ctrlKey || event.altKey || event.metaKey) return;
      if (named[event.key]) {
        event.preventDefault();
        early.push(named[event.key]);
      }
    });
    box.addEventListener('beforeinput', (event) => {
      event.preventDefault();
      if (srednia.state !== 'running') {
        typed();
        return;
      }
      if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
        early.push('\r');
      } else if (event.inputType === 'insertText' && event.data) {
        early.push(event.data.replace(/\r?\n/g, '\r'));
      }
    });
    frame.append(box);
    return box;
  }

  // Fetches the terminal's code and its style, once the program has come, and opens the terminal
  // in the frame.
  let terminalLoaded = null;
  function loadTerminal() {
    if (!terminalLoaded) {
      const loaded = (element) => new Promise((resolve, reject) => {
        element.addEventListener('load', resolve);
        element.addEventListener('error', () => reject(new Error(`${element.src || element.href} ` +
                                                                 'could not be loaded')));
        document.head.append(element);
      });
      terminalLoaded = Promise.all([
        loaded(Object.assign(document.createElement('link'),
                             {rel: 'stylesheet', href: 'xterm.css'})),
        loaded(Object.assign(document.createElement('script'), {src: 'xterm.js'})),
      ]).then(openTerminal);
      terminalLoaded.catch((error) => failed(error));
    }
  }

  function openTerminal() {
    terminal = new Terminal({
      cols: srednia.columns || fittingColumns(),
      rows: kRows,
      cursorBlink: true,
      cursorStyle: 'underline',
      fontFamily,
      fontSize: first ? parseFloat(first.element.style.fontSize) : 16,
      scrollback: 0,
      theme: {background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa'},
    });
    const hadFocus = input && document.activeElement === input;
    terminal.open(frame);
    terminal.attachCustomKeyEventHandler(terminalTakes);
    terminal.onData(received);
    terminal.onData(typed);
    terminal.onWriteParsed(logSoon);
    terminal.onScroll(() => ++scrolled);
    const box = terminal.textarea;
    box.setAttribute('aria-label', 'The program\'s terminal');
    box.setAttribute('aria-describedby', 'terminal-help');
    box.addEventListener('beforeinput', onScreenKeyboard);
    // What the first screen showed, drawn from the start, then the keys typed at it.
    for (const bytes of written) terminal.write(bytes);
    written = [];
    fitTerminal();
    if (first) first.element.remove();
    first = null;
    if (input) input.remove();
    input = box;
    srednia.terminal = terminal;
    if (hadFocus) terminal.focus();
    for (const data of early) received(data);
    early = [];
  }

  // --- The program ---

  // The program, fetched and compiled once. It is fetched as bytes, so that a server that does
  // not know the type of a .wasm file serves it too; the terminal's code is fetched once it has
  // come, so that the two do not share the link.
  let compiled = null;
  function instantiateWasm(imports, receive) {
    if (!compiled) {
      compiled = fetch('srednia.wasm')
        .then((response) => {
          if (!response.ok) throw new Error('srednia.wasm: ' + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => {
          loadTerminal();
          return WebAssembly.compile(bytes);
        });
    }
    compiled
      .then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module)))
      .catch((error) => failed(error));
    return {};
  }

  // Makes a module with `device` and runs its main, calling `started` once the module is made,
  // just before main; gives how the run ended: {status} when main returned, {signalNumber} when
  // a signal ended it.
  async function runProgram(device, started) {
    device.Signal = Signal;
    try {
      const program = await createSrednia({device, instantiateWasm});
      if (started) started();
      await program.ccall('main', 'number', [], [], {async: true});
      return {status: program._srednia_finish()};
    } catch (thrown) {
      if (thrown instanceof Signal) return {signalNumber: thrown.signalNumber};
      throw thrown;
    }
  }

  // The keys typed at the terminal, until the program takes them: the bytes of each data event
  // the terminal sends, which holds whole keys (one typed, or several typed or pasted at once).
  // Keys typed while no program runs go nowhere.
  const keys = {
    events: [],     // the data events not yet begun, oldest first
    current: null,  // the one whose bytes are being taken, and how many are
    taken: 0,
    give: null,     // the program's wait for the next byte
  };

  // How long the program waits for a byte (console::Wait).
  const kWaitNone = 0;       // only for a byte that is there already
  const kWaitRestOfKey = 1;  // only for the next byte of the data event it is taking
  // 2: as long as it takes

  // The next byte, -1 when there is none within `wait`, undefined when it is yet to be typed.
  function nextByte(wait) {
    if (keys.current && keys.taken < keys.current.length) return keys.current[keys.taken++];
    keys.current = null;
    if (wait === kWaitRestOfKey) return -1;
    if (keys.events.length > 0) {
      keys.current = keys.events.shift();
      keys.taken = 0;
      return keys.current[keys.taken++];
    }
    return wait === kWaitNone ? -1 : undefined;
  }

  function keyByte(wait, give) {
    const byte = nextByte(wait);
    if (byte === undefined) {
      keys.give = give;
    } else {
      give(byte);
    }
  }

  function dropKeys() {
    keys.events.length = 0;
    keys.current = null;
    keys.give = null;
    early = [];
  }

  function received(data) {
    if (srednia.state !== 'running' || data === '') return;
    keys.events.push(encoder.encode(data));
    if (keys.give) {
      const give = keys.give;
      keys.give = null;
      give(nextByte());  // runs the program on, up to its next wait
    }
  }

  function failed(error) {
    srednia.state = 'failed';
    srednia.unavailable = 'The program could not be run: ' + error;
    status.textContent = srednia.unavailable;
    showMessage(srednia.unavailable);
  }

  // A message in the terminal's place: while the program loads, or why it cannot run.
  function showMessage(text) {
    if (text === null) {
      message.hidden = true;
      frame.setAttribute('aria-busy', 'false');
      return;
    }
    message.textContent = text;
    message.hidden = false;
    frame.append(message);  // over whatever is drawn
  }

  // Waits until the screen shows everything written to it.
  function shown() {
    return terminal ? new Promise((resolve) => terminal.write('', resolve)) : Promise.resolve();
  }

  // The frame whole in the window, where it fits there; its top at the window's top where not.
  function bringIntoView() {
    const box = frame.getBoundingClientRect();
    if (box.height > innerHeight || box.top < 0) {
      scrollBy(0, Math.floor(box.top));
    } else if (box.bottom > innerHeight) {
      scrollBy(0, Math.ceil(box.bottom - innerHeight));
    }
  }

  async function run() {
    if (srednia.state === 'running' || srednia.state === 'unserved') return;
    dropKeys();
    clearLog();
    srednia.state = 'loading';
    again.hidden = true;
    status.textContent = 'Loading the program…';
    srednia.columns = fittingColumns();
    frame.dataset.columns = srednia.columns;
    if (terminal && terminal.cols !== srednia.columns) terminal.resize(srednia.columns, kRows);
    fit();
    bringIntoView();
    if (!input) input = firstInput();
    input.focus({preventScroll: true});
    let ending;
    try {
      ending = await runProgram({
        streams: kInputIsPageTerminal | kOutputIsPageTerminal | kOutputIsTerminal,
        columns: srednia.columns,
        read: () => new Uint8Array(0),
        write: () => true,
        screen: toScreen,
        keyByte,
        keyWait: () => {
          status.textContent = 'The mean is shown, and the program waits for a key: any key ' +
                               'ends it.';
        },
      }, () => {
        srednia.state = 'running';
        if (terminal) showMessage(null);
        status.textContent = 'The program is running: type into the terminal.';
      });
    } catch (error) {
      failed(error);
      return;
    }
    dropKeys();
    await shown();
    syncLog();
    srednia.ending = ending;
    srednia.runs += 1;
    srednia.state = 'ended';
    if (ending.signalNumber !== undefined) {
      status.textContent = 'The program was ' + (signalNames[ending.signalNumber] || 'ended') + '.';
    } else {
      status.textContent = 'The program has ended (exit status ' + ending.status + ').';
    }
    again.hidden = false;
  }

  // Runs the program with `given` (a text, or bytes) as its standard input, as a file, and its
  // standard output to a file: gives that output, byte for byte, and the exit status.
  async function runRedirected(given) {
    const input = typeof given === 'string' ? encoder.encode(given) : given;
    let at = 0;
    const output = [];
    const ending = await runProgram({
      streams: 0,
      columns: 80,
      read: (size) => {
        const part = input.subarray(at, at + size);
        at += part.length;
        return part;
      },
      write: (bytes) => {
        output.push(bytes);
        return true;
      },
      screen: () => {},
      keyByte: (wait, give) => give(-1),
      keyWait: () => {},
    });
    const bytes = new Uint8Array(output.reduce((size, part) => size + part.length, 0));
    let end = 0;
    for (const part of output) {
      bytes.set(part, end);
      end += part.length;
    }
    return {bytes, text: decoder.decode(bytes), status: ending.status};
  }

  again.addEventListener('click', () => run());

  // --- The live log ---

  // A line of the screen once the program has left it, and the line the cursor is on as it was
  // when the cursor came to it (the prompt, or the mean at the key wait), read out as each is
  // added. A line is a row of the screen and the rows the terminal wrapped it onto. What is typed
  // on the cursor's line is not added as it is typed, since a screen reader says the keys; the
  // line is written out whole once the cursor leaves it. A line stays in the log once it has
  // scrolled off the screen, so that the log holds the whole dialogue.
  const log = document.getElementById('dialogue');
  let logged = [];  // the log's entries: {line, text, row}, row counted from the run's first
  let scrolled = 0;  // the rows scrolled off the screen's top in this run
  let logTimer = null;

  function clearLog() {
    logged = [];
    scrolled = 0;
    log.replaceChildren();
  }

  // The screen as the terminal or the first screen has it: each row's text, with and without the
  // blanks at its end, whether it continues the row above, and the cursor's row.
  function screenNow() {
    if (!terminal) return first ? first.screen() : {rows: [], cursorY: -1};
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      rows.push({text: line.translateToString(true), full: line.translateToString(false),
                 wrapped: line.isWrapped});
    }
    return {rows, cursorY: buffer.cursorY};
  }

  // `cursorLineToo`: the cursor's line as it is now, typing and all (for a printout).
  function syncLog(cursorLineToo = false) {
    clearTimeout(logTimer);
    logTimer = null;
    const {rows, cursorY} = screenNow();
    if (cursorY < 0) return;
    const lines = [];
    for (let y = 0; y <= cursorY; ++y) {
      const row = rows[y];
      const last = lines[lines.length - 1];
      if (y > 0 && row.wrapped) {
        last.text = last.full + row.text;
        last.full += row.full;
      } else {
        lines.push({row: scrolled + y, text: row.text, full: row.full});
      }
    }
    const cursorLine = lines[lines.length - 1];
    const starts = new Set(lines.map((line) => line.row));
    // Lines still on the screen that are no longer written: the cursor went back up (an answer
    // edited back over a row's end), or a row now continues the one above.
    logged = logged.filter((entry) => {
      const gone = entry.row >= scrolled && (!starts.has(entry.row) || entry.row > cursorLine.row);
      if (gone) entry.line.remove();
      return !gone;
    });
    const shownAs = (text) => (text === '' ? ' ' : text);
    for (const line of lines) {
      const entry = logged.find((entry) => entry.row === line.row);
      const atCursor = line === cursorLine;
      if (!entry) {
        if (line.text === '' && atCursor) break;
        const element = document.createElement('div');
        element.textContent = shownAs(line.text);
        log.append(element);
        logged.push({line: element, text: line.text, row: line.row});
      } else if (entry.text !== line.text && (!atCursor || cursorLineToo)) {
        entry.line.firstChild.data = shownAs(line.text);  // a change, not read out again
        entry.text = line.text;
      }
    }
  }

  // Once the screen has taken in what was written, and nothing more came for a moment: the steps
  // of a redrawn answer are not read out.
  function logSoon() {
    clearTimeout(logTimer);
    logTimer = setTimeout(syncLog, 50);
  }

  // A printout takes the log, with what is typed at the cursor.
  addEventListener('beforeprint', () => syncLog(true));

  // --- The keys around the terminal ---

  // The keys the terminal does not give the program. F6 and Shift+F6 move the focus out of it
  // at any time; Tab and Shift+Tab do once no program runs, as in any box of the page. With text
  // selected, Ctrl+C copies it, as in the terminals of desktops that do so, and the program gets
  // no key; with nothing selected it is the key it always is.
  function terminalTakes(event) {
    if (event.key === 'F6') {
      if (event.type === 'keydown') {
        event.preventDefault();
        focusBeside(event.shiftKey ? -1 : 1);
      }
      return false;
    }
    if (event.key === 'Tab' && srednia.state !== 'running') return false;
    return !(event.type === 'keydown' && event.ctrlKey && event.key.toLowerCase() === 'c' &&
             terminal.hasSelection());
  }

  // Puts the focus on the first control after the terminal (1) or the last before it (-1), or,
  // with none there, on the heading of the terminal's section.
  function focusBeside(direction) {
    const controls = [...document.querySelectorAll(
        'a[href], button, input, textarea, select, [tabindex]:not([tabindex="-1"])')]
      .filter((control) => !frame.contains(control) && !control.disabled &&
                           control.getClientRects().length > 0);
    const after = controls.filter((control) =>
      frame.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_FOLLOWING);
    const before = controls.filter((control) => !after.includes(control));
    const target = direction > 0 ? after[0] : before[before.length - 1];
    (target || document.getElementById('terminal-heading')).focus();
  }

  // A click anywhere on the terminal's frame gives it the keyboard, its border too.
  frame.addEventListener('click', () => {
    if (srednia.state === 'unserved') return;
    if (terminal) {
      terminal.focus();
    } else if (input) {
      input.focus({preventScroll: true});
    }
  });

  // An on-screen keyboard whose Enter comes as a line break typed into the terminal's input
  // box, not as the Enter key: the terminal is given the text, each line break as the Enter it
  // stands for.
  function onScreenKeyboard(event) {
    const lineBreak = event.inputType === 'insertLineBreak' ||
                      event.inputType === 'insertParagraph';
    if (lineBreak || (event.inputType === 'insertText' && /[\r\n]/.test(event.data || ''))) {
      event.preventDefault();
      terminal.input(lineBreak ? '\r' : event.data.replace(/\r?\n/g, '\r'), true);
    }
  }

  // A key typed while no program runs goes nowhere; the status says why, and what to do.
  function typed() {
    if (srednia.state === 'ended') {
      const ended = status.textContent.replace(/ It takes no more keys:.*$/, '');
      status.textContent =
          ended + ' It takes no more keys: press Run again to start it anew.';
    } else if (srednia.state === 'loading') {
      status.textContent = 'Loading the program… Type once it asks for the number of exams.';
    }
  }

  // Opened from a file, the page may not fetch its program: it says how to serve it.
  if (location.protocol === 'file:') {
    srednia.state = 'unserved';
    const command = 'python3 -m http.server --bind 127.0.0.1 8000';
    const [before, after] = [
      'This page was opened as a file, and a browser does not let such a page load its program. ' +
          'Serve the folder that holds it with a web server, for example by running this in that ' +
          'folder:',
      'and open http://127.0.0.1:8000/ in the browser.'];
    srednia.unavailable = `${before} ${command} ${after}`;
    status.textContent = srednia.unavailable;
    message.replaceChildren(before, Object.assign(document.createElement('code'),
                                                  {textContent: command}), after);
    frame.setAttribute('aria-busy', 'false');
    return;
  }

  run();
})();
