// The page: the program run in a terminal of 80 by 25, as at a POSIX terminal, its font fitted to
// the width of the screen; and run with its input and output redirected (redirected.js).
//
// Each run is a module of its own, made from the one compiled program, so that nothing of a run
// is left for the next. The module asks the page for what a system gives it (see
// browser_imports.js); `window.srednia` holds the terminal and the runs, for tests and for
// redirected.js.
//
// Around the terminal: what the program writes is put, a row at a time, into a live log that a
// screen reader reads out (#dialogue); while the program runs the terminal takes every key, Tab
// too, and F6 and Shift+F6 move the focus out of it; once it has ended, Tab leaves it as it leaves
// any box, and a key typed there is answered by a word in the status.
'use strict';

(function () {
  // The streams a run has (web_imports.h).
  const kInputIsPageTerminal = 1;
  const kOutputIsPageTerminal = 2;
  const kOutputIsTerminal = 4;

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
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    cursorBlink: true,
    cursorStyle: 'underline',
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, monospace',
    fontSize: 16,
    scrollback: 0,
    theme: {background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa'},
  });
  terminal.open(frame);
  const input = terminal.textarea;
  input.setAttribute('aria-label', 'The program\'s terminal');
  input.setAttribute('aria-describedby', 'terminal-help');
  terminal.attachCustomKeyEventHandler(terminalTakes);

  // The terminal's font, scaled so that its 80 columns and 25 rows fill the frame, whose
  // proportions the page's style keeps: from a phone 320 pixels wide to a large monitor, with
  // nothing cut off and nothing scrolled sideways.
  const kSmallestFont = 4;
  const kLargestFont = 24;
  function fitTerminal() {
    const style = getComputedStyle(frame);
    const width = frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const height = frame.clientHeight - parseFloat(style.paddingTop) -
                   parseFloat(style.paddingBottom);
    const screen = terminal.element.querySelector('.xterm-screen');
    if (width <= 0 || height <= 0 || !screen) return;
    // The cells' size follows the font's only roughly (they are measured, and rounded): a few
    // tries, each from what the last measured, and a smaller font while it is still too large.
    for (let tries = 0; tries < 6; ++tries) {
      const size = terminal.options.fontSize;
      const fits = screen.offsetWidth <= width && screen.offsetHeight <= height;
      const scale = Math.min(width / screen.offsetWidth, height / screen.offsetHeight);
      let next = Math.floor(size * scale * 20) / 20;
      if (fits && next <= size + 0.05) break;
      if (!fits && next >= size) next = size - 0.1;
      next = Math.max(kSmallestFont, Math.min(kLargestFont, next));
      if (next === size) break;
      terminal.options.fontSize = next;
    }
  }
  fitTerminal();
  new ResizeObserver(() => fitTerminal()).observe(frame);

  // The program, fetched and compiled once. It is fetched as bytes, so that a server that does
  // not know the type of a .wasm file serves it too.
  let compiled = null;
  function instantiateWasm(imports, receive) {
    if (!compiled) {
      compiled = fetch('srednia.wasm')
        .then((response) => {
          if (!response.ok) throw new Error('srednia.wasm: ' + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes));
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

  // The keys typed at the terminal, as the bytes it sends, until the program takes them. Keys
  // typed while no program runs go nowhere.
  const keys = {
    bytes: [],
    give: null,  // the program's wait for the next byte
    timer: null,
  };

  function keyByte(timeoutMs, give) {
    if (keys.bytes.length > 0) {
      give(keys.bytes.shift());
      return;
    }
    keys.give = give;
    if (timeoutMs >= 0) {
      keys.timer = setTimeout(() => {
        keys.give = null;
        keys.timer = null;
        give(-1);
      }, timeoutMs);
    }
  }

  function giveKeys() {
    while (keys.give && keys.bytes.length > 0) {
      const give = keys.give;
      keys.give = null;
      clearTimeout(keys.timer);
      keys.timer = null;
      give(keys.bytes.shift());  // runs the program on, up to its next wait
    }
  }

  function dropKeys() {
    keys.bytes.length = 0;
    keys.give = null;
    clearTimeout(keys.timer);
    keys.timer = null;
  }

  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const srednia = {
    terminal,
    state: 'loading',  // then 'running', 'ended'; 'failed', or 'unserved' when opened as a file
    runs: 0,           // the runs in the terminal that have ended
    ending: null,      // how the last of them ended
    unavailable: null, // why no program can run, in words, when none can
    run,
    runRedirected,
  };
  window.srednia = srednia;

  terminal.onData((data) => {
    if (srednia.state !== 'running') return;
    for (const byte of encoder.encode(data)) keys.bytes.push(byte);
    giveKeys();
  });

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
  }

  // Waits until the terminal has shown everything written to it.
  function shown() {
    return new Promise((resolve) => terminal.write('', resolve));
  }

  async function run() {
    if (srednia.state === 'running' || srednia.state === 'unserved') return;
    dropKeys();
    clearLog();
    srednia.state = 'loading';
    again.hidden = true;
    status.textContent = 'Loading the program…';
    terminal.focus();
    let ending;
    try {
      ending = await runProgram({
        streams: kInputIsPageTerminal | kOutputIsPageTerminal | kOutputIsTerminal,
        read: () => new Uint8Array(0),
        write: () => true,
        screen: (bytes) => terminal.write(bytes),
        keyByte,
      }, () => {
        srednia.state = 'running';
        showMessage(null);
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
      keyByte: (timeoutMs, give) => give(-1),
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

  // The live log: a row of the screen once the program has left it, and the row the cursor is
  // on as it was when the cursor came to it (the prompt, or the mean at the key wait), read out
  // as each is added. What is typed on the cursor's row is not added as it is typed, since a
  // screen reader says the keys; the row is written out whole once the cursor leaves it.
  const log = document.getElementById('dialogue');
  const logged = [];  // the log's entry for each row of the screen, from the top
  let logTimer = null;

  function clearLog() {
    logged.length = 0;
    log.replaceChildren();
  }

  function syncLog() {
    clearTimeout(logTimer);
    logTimer = null;
    const buffer = terminal.buffer.active;
    const cursor = buffer.cursorY;
    for (let y = 0; y <= cursor; ++y) {
      const text = buffer.getLine(buffer.viewportY + y).translateToString(true);
      const entry = logged[y];
      if (!entry) {
        if (text === '' && y === cursor) break;
        const line = document.createElement('div');
        line.textContent = text === '' ? ' ' : text;
        log.append(line);
        logged[y] = {line, text};
      } else if (entry.text !== text && y < cursor) {
        entry.line.firstChild.data = text === '' ? ' ' : text;  // a change, not read out again
        entry.text = text;
      }
    }
    // The cursor went back up (an answer edited back over a row's end): the rows below it are
    // no longer written.
    while (logged.length > cursor + 1) logged.pop().line.remove();
  }
  // Once the terminal has taken in what was written, and nothing more came for a moment: the
  // steps of a redrawn answer are not read out.
  terminal.onWriteParsed(() => {
    clearTimeout(logTimer);
    logTimer = setTimeout(syncLog, 50);
  });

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
    if (srednia.state !== 'unserved') terminal.focus();
  });

  // An on-screen keyboard whose Enter comes as a line break typed into the terminal's input
  // box, not as the Enter key: the terminal is given the text, each line break as the Enter it
  // stands for.
  input.addEventListener('beforeinput', (event) => {
    const lineBreak = event.inputType === 'insertLineBreak' ||
                      event.inputType === 'insertParagraph';
    if (lineBreak || (event.inputType === 'insertText' && /[\r\n]/.test(event.data || ''))) {
      event.preventDefault();
      terminal.input(lineBreak ? '\r' : event.data.replace(/\r?\n/g, '\r'), true);
    }
  });

  // A key typed while no program runs goes nowhere; the status says why, and what to do.
  terminal.onData(() => {
    if (srednia.state === 'ended') {
      const ended = status.textContent.replace(/ It takes no more keys:.*$/, '');
      status.textContent =
          ended + ' It takes no more keys: press Run again to start it anew.';
    } else if (srednia.state === 'loading') {
      status.textContent = 'Loading the program… Type once it asks for the number of exams.';
    }
  });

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
