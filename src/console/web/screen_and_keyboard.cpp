// clrscr and getch at the page's terminal, and under node.

#include "console.h"
#include "console/web/key_input.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

// The one sequence sent: ESC [ H, the cursor to the top-left corner, and ESC [ 2 J, which erases
// the whole screen in the colours in force. Where the run has no terminal, nothing is sent.
void clrscr() {
  console::web::show("\x1b[H\x1b[2J");
  console::web::set_column(0);
}

int getch() {
  using namespace console::web;
  static unsigned char pending[console::kLongestKey];  // the rest of the last key's bytes
  static std::size_t next = 0;
  static std::size_t held = 0;
  if (next < held) return pending[next++];

  constexpr int kEnd = 26;  // what a key read gives once the input has ended
  if ((streams() & kInputIsPageTerminal) == 0) {
    char byte = 0;
    return srednia_read(&byte, 1) == 1 ? static_cast<unsigned char>(byte) : kEnd;
  }
  held = read_key(pending);
  next = 1;
  return held == 0 ? kEnd : pending[0];
}
