// The screen and the keyboard on POSIX: clrscr and getch.
//
// The one sequence sent, to the terminal itself and never to a redirected standard output:
//   ESC [ H     cursor to the top-left corner
//   ESC [ 2 J   erase the whole screen; the terminal fills it in the colours in force
// It is sent only when TERM names a terminal that moves its cursor (terminal_kind.h); at any
// other the sequence would show as stray characters, so the screen is left as it is. The line
// editor's top comment (line_editing.cpp) lists every sequence the program sends.

#include <unistd.h>

#include <string_view>

#include "console.h"
#include "console/posix/descriptors.h"
#include "console/posix/line_editing.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/terminal_modes.h"
#include "console/terminal_keys.h"

namespace console::posix {
namespace {

// One byte from standard input, straight from the descriptor; false at its end.
bool read_byte(unsigned char& byte) {
  char got = 0;
  if (DescriptorReader{STDIN_FILENO}.read({&got, 1}) == 0) return false;
  byte = static_cast<unsigned char>(got);
  return true;
}

// Reads one whole key from the terminal, which is in key mode; returns how many bytes it had.
std::size_t read_key(unsigned char (&key)[kLongestKey]) {
  std::size_t size = 0;
  while (size == 0 || !key_is_complete({key, size})) {
    if (!wait_ready(STDIN_FILENO, POLLIN, size == 0 ? -1 : kKeyRestMs)) break;
    if (!read_byte(key[size])) break;
    ++size;
  }
  return size;
}

}  // namespace
}  // namespace console::posix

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
  static unsigned char pending[console::kLongestKey];  // the rest of the last key's bytes
  static std::size_t next = 0;
  static std::size_t held = 0;
  if (next < held) return pending[next++];
  unsigned char typed = 0;
  if (take_left_over(typed)) return typed;  // read after the last line, not taken by it

  constexpr int kEnd = 26;  // what a key read gives once the input has ended
  if (!input_is_terminal()) {
    unsigned char byte = 0;
    return read_byte(byte) ? byte : kEnd;
  }
  start_key_wait();
  held = read_key(pending);
  restore_terminal();
  next = 1;
  return held == 0 ? kEnd : pending[0];
}
