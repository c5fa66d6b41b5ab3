// Node's side of the web device (web_imports.h): standard input and output are the process's
// descriptors 0 and 1, read and written as they are, byte for byte. A descriptor left
// non-blocking by whoever started node is waited for in short sleeps, not in a busy loop.
//
// Each write costs node far more than the system call it makes, and the program flushes its
// output before every number it reads, so output that goes to no terminal is gathered here, up to
// 64 KiB, and written before the program waits for input, and at its end (sredniaNode.flush, which
// node_main.js calls). The bytes and their order are the same; they reach the pipe or file in
// fewer, larger writes, and always before the program waits for more input. A write that fails
// fails every later one, and the run then ends with status 1.
mergeInto(LibraryManager.library, {
  $sredniaNode: {
    fs: null,
    terminal: null,  // whether standard output is a terminal, once asked
    gathered: null,  // a Uint8Array of 64 KiB, once output has come
    used: 0,
    failed: false,
    // Calls `call` until it gives a result; EAGAIN sleeps a little first, EINTR tries again.
    retried: function(call) {
      if (!sredniaNode.fs) sredniaNode.fs = require('fs');
      for (;;) {
        try {
          return call(sredniaNode.fs);
        } catch (e) {
          if (e.code === 'EAGAIN' || e.code === 'EWOULDBLOCK') {
            Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
          } else if (e.code !== 'EINTR') {
            return -1;
          }
        }
      }
    },
    writeAll: function(fd, bytes) {
      for (let at = 0; at < bytes.length;) {
        const put = sredniaNode.retried((fs) => fs.writeSync(fd, bytes, at, bytes.length - at));
        if (put <= 0) return false;
        at += put;
      }
      return true;
    },
    toTerminal: function() {
      if (sredniaNode.terminal === null) sredniaNode.terminal = require('tty').isatty(1);
      return sredniaNode.terminal;
    },
    // Writes what has been gathered; false once any write of standard output has failed.
    flush: function() {
      if (sredniaNode.used > 0 && !sredniaNode.failed) {
        const bytes = sredniaNode.gathered.subarray(0, sredniaNode.used);
        sredniaNode.failed = !sredniaNode.writeAll(1, bytes);
      }
      sredniaNode.used = 0;
      return !sredniaNode.failed;
    },
    output: function(bytes) {
      if (sredniaNode.failed) return false;
      if (!sredniaNode.gathered) sredniaNode.gathered = new Uint8Array(65536);
      if (sredniaNode.used + bytes.length > sredniaNode.gathered.length && !sredniaNode.flush()) {
        return false;
      }
      if (bytes.length >= sredniaNode.gathered.length) {
        sredniaNode.failed = !sredniaNode.writeAll(1, bytes);
        return !sredniaNode.failed;
      }
      sredniaNode.gathered.set(bytes, sredniaNode.used);
      sredniaNode.used += bytes.length;
      return true;
    },
  },
  srednia_streams__deps: ['$sredniaNode'],
  srednia_streams: function() {
    return sredniaNode.toTerminal() ? 4 : 0;
  },
  // The page's terminal, which node has none of.
  srednia_columns: function() {
    return 80;
  },
  srednia_key_wait: function() {},
  srednia_read__deps: ['$sredniaNode'],
  srednia_read: function(into, size) {
    sredniaNode.flush();
    const got = sredniaNode.retried((fs) => fs.readSync(0, HEAPU8, into, size, null));
    return got > 0 ? got : 0;
  },
  // At a terminal each piece is shown at once, as the program writes it.
  srednia_write__deps: ['$sredniaNode'],
  srednia_write: function(bytes, size) {
    const piece = HEAPU8.subarray(bytes, bytes + size);
    if (sredniaNode.toTerminal()) return sredniaNode.writeAll(1, piece) ? 1 : 0;
    return sredniaNode.output(piece) ? 1 : 0;
  },
  // As the native program does: to standard output when it is a terminal, else to the
  // controlling terminal, and nowhere when TERM names no terminal that interprets escapes.
  srednia_screen_write__deps: ['$sredniaNode'],
  srednia_screen_write: function(bytes, size) {
    const term = process.env['TERM'];
    if (!term || term === 'dumb') return;
    const piece = HEAPU8.subarray(bytes, bytes + size);
    if (sredniaNode.toTerminal()) {
      sredniaNode.writeAll(1, piece);
      return;
    }
    const fd = sredniaNode.retried((fs) => fs.openSync('/dev/tty', 'w'));
    if (fd < 0) return;
    sredniaNode.writeAll(fd, piece);
    sredniaNode.fs.closeSync(fd);
  },
  // Standard input is never the page's terminal here.
  srednia_key_byte: function(wait) {
    return -1;
  },
  srednia_signal: function(signalNumber) {
    process.kill(process.pid, signalNumber);
  },
});
