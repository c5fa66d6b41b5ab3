#include "console/keys/pc_keyboard.h"

namespace console {
namespace {

// The keys by the codes they send, the code of their place on the keyboard.
constexpr unsigned kEscape = 0x01;
constexpr unsigned kDigitOne = 0x02;  // the row of digits runs to 0 (0x0B), then - and =
constexpr unsigned kEquals = 0x0D;
constexpr unsigned kDigitTwo = 0x03;  // with Ctrl: the NUL character, given as 0 and 3
constexpr unsigned kBackspace = 0x0E;
constexpr unsigned kTab = 0x0F;
constexpr unsigned kEnter = 0x1C;  // also the keypad's Enter, as an extended key
constexpr unsigned kSlash = 0x35;  // also the keypad's /, as an extended key
constexpr unsigned kKeypadStar = 0x37;
constexpr unsigned kF1 = 0x3B;
constexpr unsigned kF10 = 0x44;
constexpr unsigned kHome = 0x47;  // the cursor block, Home (0x47) to Del (0x53), keypad 5 too
constexpr unsigned kKeypadMinus = 0x4A;
constexpr unsigned kKeypadPlus = 0x4E;
constexpr unsigned kDelete = 0x53;
constexpr unsigned kF11 = 0x57;
constexpr unsigned kF12 = 0x58;

bool is_letter_or_sign(unsigned s) {  // the three rows of letters, with their signs: [ ; , ...
  return (s >= 0x10 && s <= 0x1B) || (s >= 0x1E && s <= 0x29) || s == 0x2B ||
         (s >= 0x2C && s <= 0x35);
}

bool is_cursor_key(unsigned s) {
  return s >= kHome && s <= kDelete && s != kKeypadMinus && s != kKeypadPlus;
}

// The key gives 0, then `code`.
PcCode zero_then(unsigned code) {
  return {true, static_cast<unsigned char>(code)};
}

// The key gives `code` alone.
PcCode single(unsigned code) {
  return {false, static_cast<unsigned char>(code)};
}

std::optional<PcCode> with_alt(const PcKey& key) {
  const unsigned s = key.scan_code;
  if (s == kEnter) return zero_then(key.extended ? 166 : 28);
  if (s == kSlash && key.extended) return zero_then(164);
  if (is_letter_or_sign(s)) return zero_then(s);
  if (s >= kDigitOne && s <= kEquals) return zero_then(s + 118);  // 1 gives 120, = gives 131
  if (s >= kF1 && s <= kF10) return zero_then(s + 45);            // 104 to 113
  if (s == kF11 || s == kF12) return zero_then(s + 52);           // 139, 140
  // The grey cursor keys only: on the keypad, Alt and digits make a character by its number.
  if (is_cursor_key(s) && key.extended) return zero_then(s + 80);  // Home 151 to Del 163
  if (s == kEscape || s == kBackspace) return zero_then(s);
  if (s == kTab) return zero_then(165);
  if (s == kKeypadStar || s == kKeypadMinus || s == kKeypadPlus) return zero_then(s);
  return std::nullopt;
}

std::optional<PcCode> function_key(const PcKey& key) {
  const unsigned s = key.scan_code;
  if (s >= kF1 && s <= kF10) return zero_then(key.ctrl ? s + 35 : key.shift ? s + 25 : s);
  if (s == kF11 || s == kF12) return zero_then(key.ctrl ? s + 50 : key.shift ? s + 48 : s + 46);
  if (is_cursor_key(s)) {
    // With Ctrl, from Home to Del: Home, Up, PgUp, -, Left, 5, Right, +, End, Down, PgDn, Ins, Del.
    constexpr unsigned char kWithCtrl[] = {119, 141, 132, 0,   115, 143, 116,
                                           0,   117, 145, 118, 146, 147};
    return zero_then(key.ctrl ? kWithCtrl[s - kHome] : s);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PcCode> pc_code(const PcKey& key) {
  // Alt with Ctrl is the AltGr of many layouts, which makes characters: no Alt code then.
  if (key.alt && !key.ctrl) return with_alt(key);
  if (key.scan_code == kTab && (key.shift || key.ctrl)) return zero_then(key.ctrl ? 148 : 15);
  if (key.has_character) return std::nullopt;
  if (const auto code = function_key(key)) return code;
  switch (key.scan_code) {
    case kDigitTwo:
      if (key.ctrl) return zero_then(3);
      break;
    case kEscape:
      return single(27);
    case kBackspace:
      return single(key.ctrl ? 127 : 8);
    case kTab:
      return single(9);
    case kEnter:
      return single(key.ctrl ? 10 : 13);
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace console
