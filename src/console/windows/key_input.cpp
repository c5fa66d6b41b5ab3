// The console's input on Windows while getch waits for a key, and the key read from it.
//
// Reading a key, when standard input is the console: the console's input mode goes without line
// input, echo, Ctrl+C processing and terminal sequences while getch waits, so that each key comes
// as one key event, Ctrl+C among them (code 3); the mode found is put back once the key has come,
// and also on Ctrl+Break and on closing the console's window, which still end the program. Only
// key presses count; releases, the shift and lock keys alone, mouse and window events are passed
// over. A key gives its code as the DOS console did (pc_keyboard.h), else the character it makes,
// in the console's input code page, the one its line input gives `cin`: a character of several
// bytes there (a UTF-8 console) gives them one by one, and one the code page lacks gives its
// stand-in, "?". A key the console reports as held down and repeated counts as often as it
// repeated.

#include "console/windows/key_input.h"

#include <algorithm>
#include <atomic>

#include "console/keys/pc_keyboard.h"

namespace console::windows {
namespace {

// The console input's mode while getch has it changed, and the mode to put back.
std::atomic<bool> input_changed{false};
HANDLE changed_input = nullptr;
DWORD input_mode_found = 0;

void restore_input() {
  if (input_changed.exchange(false)) SetConsoleMode(changed_input, input_mode_found);
}

// Ctrl+Break or the window closing, on a thread of its own: the mode goes back, and the event's
// own action follows, which ends the program.
BOOL WINAPI on_console_event(DWORD /*event*/) {
  restore_input();
  return FALSE;
}

// The bytes of a character in the console's input code page.
std::size_t encode(const wchar_t* units, int count, unsigned char (&into)[kLongestKey]) {
  char bytes[kLongestKey];
  const int size = WideCharToMultiByte(GetConsoleCP(), 0, units, count, bytes,
                                       static_cast<int>(sizeof bytes), nullptr, nullptr);
  if (size <= 0) {
    into[0] = '?';
    return 1;
  }
  std::copy_n(bytes, size, into);
  return static_cast<std::size_t>(size);
}

// A key event as the DOS console's codes take it: the key, the shift keys held (Alt not, for a
// character composed with it), and whether it makes a character.
PcKey pc_key(const KEY_EVENT_RECORD& event, bool composed) {
  const DWORD state = event.dwControlKeyState;
  return PcKey{
      .scan_code = event.wVirtualScanCode,
      .extended = (state & ENHANCED_KEY) != 0,
      .shift = (state & SHIFT_PRESSED) != 0,
      .ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0,
      .alt = !composed && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0,
      .has_character = event.uChar.UnicodeChar != 0,
  };
}

}  // namespace

void start_key_wait(HANDLE input, DWORD mode_found) {
  SetConsoleCtrlHandler(on_console_event, TRUE);
  changed_input = input;
  input_mode_found = mode_found;
  input_changed = true;
  constexpr DWORD kOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                         ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(input, mode_found & ~kOff);
}

void end_key_wait() {
  restore_input();
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

Key read_key(HANDLE input) {
  Key key;
  wchar_t high_surrogate = 0;  // the first half of a character beyond 16 bits, come on its own
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (ReadConsoleInputW(input, &record, 1, &got) == 0 || got == 0) return key;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const wchar_t character = event.uChar.UnicodeChar;
    // Alt held and a number typed on the keypad make a character, which comes as Alt is let go.
    const bool down = event.bKeyDown != 0;
    const bool composed = !down && event.wVirtualKeyCode == VK_MENU && character != 0;
    if (!down && !composed) continue;
    if (IS_HIGH_SURROGATE(character)) {
      high_surrogate = character;
      continue;
    }

    if (const auto code = pc_code(pc_key(event, composed))) {
      key.size = 0;
      if (code->two_codes) key.codes[key.size++] = 0;
      key.codes[key.size++] = code->code;
    } else if (character != 0) {
      const wchar_t pair[] = {high_surrogate, character};
      const bool whole_pair = high_surrogate != 0 && IS_LOW_SURROGATE(character);
      key.size = whole_pair ? encode(pair, 2, key.codes) : encode(&character, 1, key.codes);
    } else {
      continue;  // a key that gives no code: Shift, Ctrl, Alt or a lock key alone
    }
    key.repeats = std::max<unsigned>(event.wRepeatCount, 1) - 1;
    return key;
  }
}

}  // namespace console::windows
