// The console, on Windows: clearing the screen and reading one key, through the console's own
// functions, never through a redirected standard output.
//
// Clearing: the whole screen buffer of the console, not only its window, is filled with blanks
// in the colours the screen had when the program started, and the cursor goes to the top-left
// corner. It acts on standard output when that is the console's screen; when standard output is
// redirected, on the console the program runs in (CONOUT$), as on a PC; without a console, on
// nothing.
//
// Reading a key, when standard input is the console: the console's input mode goes without line
// input, echo, Ctrl+C processing and terminal sequences while getch waits, so that each key comes
// as one key event, Ctrl+C among them (code 3); the mode found is put back once the key has come,
// and also on Ctrl+Break and on closing the console's window, which still end the program. Only
// key presses count; releases, the shift and lock keys alone, mouse and window events are passed
// over. A key gives its code as the DOS console did (pc_keys.h), else the character it makes, in
// the console's input code page, the one its line input gives `cin`: a character of several bytes
// there (a UTF-8 console) gives them one by one, and one the code page lacks gives its stand-in,
// "?". A key the console reports as held down and repeated counts as often as it repeated.

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "console.h"
#include "console/keys.h"
#include "console/pc_keys.h"
#include "console/windows_device.h"

namespace console::windows {
namespace {

// The console's screen, for as long as one operation takes.
class Screen {
 public:
  Screen() noexcept {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleScreenBufferInfo(out, &info_) != 0) {
      handle_ = out;
      return;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    if (GetConsoleScreenBufferInfo(console, &info_) != 0) {
      handle_ = console;
      owned_ = true;
    } else {
      CloseHandle(console);
    }
  }
  ~Screen() {
    if (owned_) CloseHandle(handle_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  [[nodiscard]] bool found() const noexcept { return handle_ != nullptr; }
  [[nodiscard]] HANDLE handle() const noexcept { return handle_; }
  [[nodiscard]] const CONSOLE_SCREEN_BUFFER_INFO& info() const noexcept { return info_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;  // opened here, and closed here
  CONSOLE_SCREEN_BUFFER_INFO info_{};
};

// The colours of the screen at the start, without the flags of single cells (underline, the
// halves of a wide character); grey on black where there is no console.
constexpr WORD kColours = 0xFF;
const WORD colours_at_start = []() noexcept {
  const Screen screen;
  return screen.found() ? static_cast<WORD>(screen.info().wAttributes & kColours) : WORD{0x07};
}();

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

void change_input(HANDLE input, DWORD found) {
  SetConsoleCtrlHandler(on_console_event, TRUE);
  changed_input = input;
  input_mode_found = found;
  input_changed = true;
  constexpr DWORD kOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                         ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(input, found & ~kOff);
}

void put_input_back() {
  restore_input();
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

// The codes of one key, and how many more times it repeats.
struct Key {
  unsigned char codes[kLongestKey]{};
  std::size_t size = 0;
  unsigned repeats = 0;
};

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

// Waits for the next key press on the console `input`; a key of size 0 when the console fails.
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

}  // namespace
}  // namespace console::windows

void clrscr() {
  const console::windows::Screen screen;
  if (!screen.found()) return;  // no console at all: nothing to clear
  const CONSOLE_SCREEN_BUFFER_INFO& info = screen.info();
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  constexpr COORD kTopLeft{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen.handle(), L' ', cells, kTopLeft, &done);
  FillConsoleOutputAttribute(screen.handle(), console::windows::colours_at_start, cells, kTopLeft,
                             &done);
  SetConsoleCursorPosition(screen.handle(), kTopLeft);
}

int getch() {
  using namespace console::windows;
  static Key last;  // the last key, whose codes after the first are given by the next calls
  static std::size_t next = 0;
  if (next < last.size) return last.codes[next++];
  if (last.repeats > 0) {
    --last.repeats;
    next = 1;
    return last.codes[0];
  }

  constexpr int kEnd = 26;  // what a key read gives once the input has ended
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD found = 0;
  if (GetConsoleMode(input, &found) == 0) {
    char byte = 0;
    return HandleReader{input}.read({&byte, 1}) == 1 ? static_cast<unsigned char>(byte) : kEnd;
  }
  change_input(input, found);
  last = read_key(input);
  put_input_back();
  next = 1;
  return last.size == 0 ? kEnd : last.codes[0];
}
