// The screen and the keyboard on POSIX: clrscr and getch.
//
// The one sequence sent, to the terminal itself and never to a redirected standard output:
//   ESC [ H     cursor to the top-left corner
//   ESC [ 2 J   erase the whole screen; the terminal fills it in the colours in force
// It is sent only when TERM names a terminal that moves its cursor (terminal_kind.h); at any
// other the sequence would show as stray characters, so the screen is left as it is. The line
// editor's sequences are listed at the top of line_editing.cpp.
//
// getch: when standard input is a terminal, one key read whole in the key wait's settings
// (terminal_modes.h), from the reader the line editor reads from (key_wait_key); its first code
// now, the rest by the next calls (KeyQueue). Else the next byte of standard input.

#include <unistd.h>

#include <string_view>

#include "console.h"
#include "console/keys/key_queue.h"
#include "console/posix/descriptors.h"
#include "console/posix/line_editing.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/terminal_modes.h"
#include "console/streams/stream_state.h"

void clrscr() {
  using console::posix::DescriptorWriter;
  static constexpr std::string_view kClear = "\x1b[H\x1b[2J";
  using console::posix::screen_cleared;
  if (!console::posix::terminal_moves_cursor()) {
    return;  // a terminal that shows escape sequences as text, or one of unknown kind
  }
  if (isatty(STDOUT_FILENO) == 1) {
    DescriptorWriter{STDOUT_FILENO}.write(kClear);
    screen_cleared();
    return;
  }
  const int fd = console::posix::open_terminal();
  if (fd < 0) return;  // no terminal at all: nothing to clear
  DescriptorWriter{fd}.write(kClear);
  close(fd);
  screen_cleared();
}

int getch() {
  using namespace console::posix;
  static console::KeyQueue keys;
  int code = 0;
  if (keys.take(code)) return code;
  if (!input_is_terminal()) {
    char byte = 0;
    if (DescriptorReader{STDIN_FILENO}.read({&byte, 1}) != 1) return console::kEndOfInput;
    return static_cast<unsigned char>(byte);
  }
  start_key_wait();
  code = keys.give(key_wait_key().bytes());
  restore_terminal();
  return code;
}
