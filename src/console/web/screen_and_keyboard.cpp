// clrscr and getch at the page's terminal, and under node.

#include "console.h"
#include "console/keys/key_queue.h"
#include "console/line_editor/control_sequence.h"
#include "console/streams/stream_state.h"
#include "console/web/line_input.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

// ESC [ H, the cursor to the top-left corner, and ESC [ 2 J, the whole screen erased in the
// colours in force. Where the run has no terminal, nothing is sent.
void clrscr() {
  console::web::show(console::kClearScreen);
  console::web::screen_output().row_ended();
}

// At the page's terminal one key, read whole, from the reader the line editor reads from: its
// first code now, the rest by the next calls; the page is told that a key is awaited. Else the
// next byte of standard input.
int getch() {
  using namespace console::web;
  static console::KeyQueue keys;
  int code = 0;
  if (keys.take(code)) return code;
  if ((streams() & kInputIsPageTerminal) == 0) {
    char byte = 0;
    if (srednia_read(&byte, 1) != 1) return console::kEndOfInput;
    return static_cast<unsigned char>(byte);
  }
  srednia_key_wait();
  return keys.give(page_keys().next_key().bytes());
}
