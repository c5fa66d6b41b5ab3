// The page: the program run in a terminal of 80 by 25, as at a POSIX terminal, and run with its
// input and output redirected, from and to the boxes below it.
//
// Each run is a module of its own, made from the one compiled program, so that nothing of a run
// is left for the next. The module asks the page for what a system gives it (see
// browser_imports.js); `window.srednia` holds the terminal and the runs, for tests.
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
  terminal.open(document.getElementById('terminal'));
  // With text selected, Ctrl+C copies it, as in the terminals of desktops that do so, and the
  // program gets no key; with nothing selected it is the key it always is.
  terminal.attachCustomKeyEventHandler((event) =>
    !(event.type === 'keydown' && event.ctrlKey && event.key.toLowerCase() === 'c' &&
      terminal.hasSelection()));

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

  // Makes a module with `device` and runs its main; gives how the run ended: {status} when main
  // returned, {signalNumber} when a signal ended it.
  async function runProgram(device) {
    device.Signal = Signal;
    try {
      const program = await createSrednia({device, instantiateWasm});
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
  }

  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const srednia = {
    terminal,
    state: 'loading',  // then 'running', 'ended'
    runs: 0,           // the runs in the terminal that have ended
    ending: null,      // how the last of them ended
    run,
    runRedirected,
  };
  window.srednia = srednia;

  terminal.onData((data) => {
    if (srednia.state !== 'running' || data === '') return;
    keys.events.push(encoder.encode(data));
    if (keys.give) {
      const give = keys.give;
      keys.give = null;
      give(nextByte());  // runs the program on, up to its next wait
    }
  });

  function failed(error) {
    srednia.state = 'failed';
    status.textContent = 'The program could not be run: ' + error;
  }

  // Waits until the terminal has shown everything written to it.
  function shown() {
    return new Promise((resolve) => terminal.write('', resolve));
  }

  async function run() {
    if (srednia.state === 'running') return;
    dropKeys();
    srednia.state = 'running';
    again.hidden = true;
    status.textContent = 'The program is running: type into the terminal.';
    terminal.focus();
    let ending;
    try {
      ending = await runProgram({
        streams: kInputIsPageTerminal | kOutputIsPageTerminal | kOutputIsTerminal,
        read: () => new Uint8Array(0),
        write: () => true,
        screen: (bytes) => terminal.write(bytes),
        keyByte,
      });
    } catch (error) {
      failed(error);
      return;
    }
    dropKeys();
    await shown();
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

  // Runs the program with `text` as its standard input, as a file, and its standard output to a
  // file: gives that output, byte for byte, and the exit status.
  async function runRedirected(text) {
    const input = encoder.encode(text);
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
      keyByte: (wait, give) => give(-1),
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

  const redirect = document.getElementById('redirect');
  const redirectStatus = document.getElementById('redirect-status');
  const outputBox = document.getElementById('output');
  redirect.addEventListener('click', async () => {
    redirect.disabled = true;
    try {
      const result = await runRedirected(document.getElementById('input').value);
      outputBox.textContent = result.text;
      redirectStatus.textContent = 'exit status ' + result.status;
    } catch (error) {
      redirectStatus.textContent = 'The program could not be run: ' + error;
    }
    redirect.disabled = false;
  });

  run();
})();
