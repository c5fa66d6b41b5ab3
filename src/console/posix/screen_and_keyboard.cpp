// clrscr and getch on POSIX. The clear (ESC [ H, the cursor to the top-left corner, and ESC [ 2 J,
// the whole screen erased in the colours in force) goes to the terminal itself, never to a
// redirected standard output, and only where TERM names a terminal that moves its cursor: at any
// other it would show as stray characters. getch at a terminal: one key read whole in the key
// wait's settings, from the reader the line editor reads from; its first code now, the rest by
// the next calls. Else the next byte of standard input.

#include <unistd.h>

#include "console.h"
#include "console/keys/key_queue.h"
#include "console/line_editor/control_sequence.h"
#include "console/posix/descriptors.h"
#include "console/posix/job_control.h"
#include "console/posix/line_editing.h"
#include "console/posix/terminal_kind.h"
#include "console/streams/stream_state.h"

void clrscr() {
  using console::kClearScreen;
  using console::posix::DescriptorWriter;
  using console::posix::screen_cleared;
  if (!console::posix::terminal_moves_cursor()) {
    return;  // a terminal that shows escape sequences as text, or one of unknown kind
  }
  if (isatty(STDOUT_FILENO) == 1) {
    DescriptorWriter{STDOUT_FILENO}.write(kClearScreen);
    screen_cleared();
    return;
  }
  const int fd = console::posix::open_terminal();
  if (fd < 0) return;  // no terminal at all: nothing to clear
  DescriptorWriter{fd}.write(kClearScreen);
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
