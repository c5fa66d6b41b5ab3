// The screen and the keyboard on POSIX: clrscr and getch.
//
// The one sequence sent, to the terminal itself and never to a redirected standard output:
//   ESC [ H     cursor to the top-left corner
//   ESC [ 2 J   erase the whole screen; the terminal fills it in the colours in force
// It is sent only when TERM names a terminal. TERM=dumb says the terminal interprets no escape
// sequence (an editor's shell buffer, a printing terminal), and an unset or empty TERM says
// nothing of what it interprets; the sequence would show there as stray characters, so the
// screen is left as it is. Any other TERM gets the sequence: every terminal in use today knows it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console.h"
#include "console/posix/descriptors.h"
#include "console/posix/terminal_modes.h"
#include "console/terminal_keys.h"

namespace console::posix {
namespace {

// How long the rest of a key's bytes may take to follow its first. A lone Escape is told from the
// start of a cursor key by this wait alone.
constexpr int kKeyRestMs = 100;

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
  const char* const term = std::getenv("TERM");
  if (term == nullptr || std::string_view{term}.empty() || std::string_view{term} == "dumb") {
    return;  // a terminal that shows escape sequences as text, or one of unknown kind
  }
  if (isatty(STDOUT_FILENO) == 1) {
    DescriptorWriter{STDOUT_FILENO}.write(kClear);
    return;
  }
  // Closed at once: with standard output closed, this may be descriptor 1 while it is open.
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // no terminal at all: nothing to clear
  DescriptorWriter{fd}.write(kClear);
  close(fd);
}

int getch() {
  using namespace console::posix;
  static unsigned char pending[console::kLongestKey];  // the rest of the last key's bytes
  static std::size_t next = 0;
  static std::size_t held = 0;
  if (next < held) return pending[next++];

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
