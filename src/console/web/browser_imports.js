// The page's side of the web device (web_imports.h). Each function hands its work to the page,
// through the object that the page gives as `device` when it makes the program's module:
//   streams             the flags of web_imports.h
//   columns             the width of the page's terminal for the run (srednia_columns)
//   read(size)          standard input redirected: a Uint8Array of at most size bytes, empty at
//                       the end
//   write(bytes)        standard output redirected: true when written
//   screen(bytes)       to the terminal's screen (ignored by a run without one)
//   keyByte(wait, give) calls give(byte) with the next key byte, at once or once it is typed, or
//                       give(-1) when there is none within `wait` (srednia_key_byte)
//   keyWait()           the program waits for one key (srednia_key_wait)
//   Signal              what is thrown to end the run by a signal: new Signal(number)
mergeInto(LibraryManager.library, {
  srednia_streams: function() {
    return Module['device'].streams;
  },
  srednia_columns: function() {
    return Module['device'].columns;
  },
  srednia_read: function(into, size) {
    const bytes = Module['device'].read(size);
    HEAPU8.set(bytes, into);
    return bytes.length;
  },
  srednia_write: function(bytes, size) {
    return Module['device'].write(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
  },
  srednia_screen_write: function(bytes, size) {
    Module['device'].screen(HEAPU8.slice(bytes, bytes + size));
  },
  // Waits without blocking the page: the program is unwound here, and rewound once the byte has
  // come. A byte already typed is given at once, and nothing is unwound.
  srednia_key_byte: function(wait) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['device'].keyByte(wait, wakeUp);
    });
  },
  srednia_key_wait: function() {
    Module['device'].keyWait();
  },
  srednia_signal: function(signalNumber) {
    throw new Module['device'].Signal(signalNumber);
  },
});
