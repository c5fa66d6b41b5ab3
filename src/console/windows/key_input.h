#pragma once

// The console's input on Windows while getch waits for a key, and reading one key from it.

#include <cstddef>

#include "console/keys/key_scanner.h"
#include "console/windows/win32.h"

namespace console::windows {

// The codes of one key, and how many more times it repeats.
struct Key {
  unsigned char codes[kLongestKey]{};
  std::size_t size = 0;
  unsigned repeats = 0;
};

// Takes the console `input`, whose mode is `mode_found`, out of line input, echo, Ctrl+C
// processing and terminal sequences, so that each key comes as one key event, Ctrl+C among them.
// The mode found goes back by end_key_wait, and also on Ctrl+Break and on closing the console's
// window, which still end the program.
void start_key_wait(HANDLE input, DWORD mode_found);
void end_key_wait();

// Waits for the next key press on the console `input`; a key of size 0 when the console fails.
Key read_key(HANDLE input);

}  // namespace console::windows
