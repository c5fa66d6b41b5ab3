// The screen and the keyboard on Windows: clrscr and getch, through the console's own functions,
// never through a redirected standard output.
//
// Clearing: the whole screen buffer of the console, not only its window, is filled with blanks
// in the colours the screen had when the program started, and the cursor goes to the top-left
// corner. It acts on standard output when that is the console's screen; when standard output is
// redirected, on the console the program runs in (CONOUT$), as on a PC; without a console, on
// nothing.

#include "console.h"
#include "console/keys/key_queue.h"
#include "console/streams/stream_state.h"
#include "console/windows/console_screen.h"
#include "console/windows/handles.h"
#include "console/windows/key_input.h"

void clrscr() {
  const console::windows::Screen screen;
  if (!screen.found()) return;  // no console at all: nothing to clear
  const CONSOLE_SCREEN_BUFFER_INFO& info = screen.info();
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  constexpr COORD kTopLeft{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen.handle(), L' ', cells, kTopLeft, &done);
  FillConsoleOutputAttribute(screen.handle(), console::windows::colours_at_start(), cells, kTopLeft,
                             &done);
  SetConsoleCursorPosition(screen.handle(), kTopLeft);
}

// One key event, its codes given one by one (KeyQueue), and again as often as it repeated; when
// standard input is not the console, the next byte of it.
int getch() {
  using namespace console::windows;
  static console::KeyQueue keys;
  int code = 0;
  if (keys.take(code)) return code;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD found = 0;
  if (GetConsoleMode(input, &found) == 0) {
    char byte = 0;
    if (HandleReader{input}.read({&byte, 1}) != 1) return console::kEndOfInput;
    return static_cast<unsigned char>(byte);
  }
  start_key_wait(input, found);
  const Key key = read_key(input);
  end_key_wait();
  return keys.give({key.codes, key.size}, key.repeats);
}
