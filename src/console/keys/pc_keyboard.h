#pragma once

#include <optional>

namespace console {

// A key pressed on a PC keyboard, as the console reports it.
struct PcKey {
  unsigned scan_code = 0;  // which key (Esc 1, 1 2, Q 16, A 30, F1 59, Up 72, F11 87 ...)
  bool extended = false;   // a key the first PC keyboard lacked: the grey cursor keys, the
                           // keypad's / and Enter
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool has_character = false;  // the keyboard layout makes a character of it
};

// The code of a key at the PC's DOS console, as its keyboard handler gave it.
struct PcCode {
  bool two_codes;      // a 0 first, then `code`; else `code` alone
  unsigned char code;  // 0 to 255
};

// How the DOS console gave `key` where that is not the character the key makes: a function,
// cursor or editing key (F1 gives 0 and 59, Up 0 and 72, Ctrl+Left 0 and 115), a key held with
// Alt (Alt+A gives 0 and 30), Shift+Tab (0 and 15), and the keys Esc, Backspace, Tab and Enter
// when the console gives them no character. Nothing for a key that makes a character otherwise,
// and nothing for the keys that gave DOS no code: the shift and lock keys alone, and the keys of
// later keyboards.
std::optional<PcCode> pc_code(const PcKey& key);

}  // namespace console
