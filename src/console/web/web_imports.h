#pragma once

#include <cstddef>

// What the page, or node, does for the web device: the JavaScript functions it calls. The page
// defines them in browser_imports.js, node in node_imports.js.

extern "C" {

// What standard input and output are: the flags of console::web::Streams, added up.
int srednia_streams();

// How many columns the page's terminal has for the run: 80, or 40 on a screen too narrow for 80.
int srednia_columns();

// Standard input that is not the page's terminal (a file, a pipe, the page's text box): reads at
// most `size` bytes into `into`, waiting until there is one; 0 at the end of the input, and when
// the input fails.
int srednia_read(char* into, int size);

// Standard output that is not the page's terminal: writes all `size` bytes; 0 when that failed.
int srednia_write(const char* bytes, int size);

// Sends bytes to the terminal itself: the page's, or the one node's standard output or
// controlling terminal is. Nothing happens where there is none.
void srednia_screen_write(const char* bytes, int size);

// The next byte typed at the page's terminal, as the terminal delivered the keys: each data event
// of the page's terminal holds whole keys. `wait` is a console::Wait: 0, only a byte already
// there; 1, only the next byte of the data event the last byte came in, if that holds more; 2,
// as long as it takes. -1 when there is none.
int srednia_key_byte(int wait);

// The program waits for one key at the page's terminal: the page says so, apart from the
// program's output.
void srednia_key_wait();

// Ends the run as the signal `signal_number` ends a program at a POSIX terminal: at once,
// nothing flushed. It never returns.
[[noreturn]] void srednia_signal(int signal_number);
}

namespace console::web {

enum Streams : int {
  kInputIsPageTerminal = 1,   // keys come from srednia_key_byte; the device edits the lines
  kOutputIsPageTerminal = 2,  // goes to srednia_screen_write, through the terminal's processing
  kOutputIsTerminal = 4,      // a terminal of any kind: every insertion is flushed
};

// What the run's standard streams are, as asked once at its start.
int streams() noexcept;

// The page terminal's width, as asked once at the run's start: it stays for the run.
std::size_t columns() noexcept;

}  // namespace console::web
