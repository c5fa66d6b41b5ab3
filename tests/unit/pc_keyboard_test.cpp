#include "console/keys/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The codes as text: "0 59" for two codes, "27" for one, "-" for none.
std::string codes_of(const console::PcKey& key) {
  const auto code = console::pc_code(key);
  if (!code) return "-";
  return (code->two_codes ? "0 " : "") + std::to_string(code->code);
}

struct KeyCase {
  const char* name;
  console::PcKey key;
  const char* codes;
};

// The keys as a PC keyboard sends them; what a row does not name is false: not an extended key,
// no shift key held, no character made.
TEST(PcKeyboard, CodesAsTheDosConsoleGaveThem) {
  const KeyCase cases[] = {
      // Function keys, alone and with Shift, Ctrl and Alt.
      {"F1", {.scan_code = 0x3B}, "0 59"},
      {"ShiftF1", {.scan_code = 0x3B, .shift = true}, "0 84"},
      {"CtrlF1", {.scan_code = 0x3B, .ctrl = true}, "0 94"},
      {"AltF1", {.scan_code = 0x3B, .alt = true}, "0 104"},
      {"F10", {.scan_code = 0x44}, "0 68"},
      {"ShiftF10", {.scan_code = 0x44, .shift = true}, "0 93"},
      {"CtrlF10", {.scan_code = 0x44, .ctrl = true}, "0 103"},
      {"AltF10", {.scan_code = 0x44, .alt = true}, "0 113"},
      {"CtrlShiftF2",
       {.scan_code = 0x3C, .shift = true, .ctrl = true},
       "0 95"},  // Ctrl before Shift
      {"F11", {.scan_code = 0x57}, "0 133"},
      {"F12", {.scan_code = 0x58}, "0 134"},
      {"ShiftF11", {.scan_code = 0x57, .shift = true}, "0 135"},
      {"CtrlF12", {.scan_code = 0x58, .ctrl = true}, "0 138"},
      {"AltF12", {.scan_code = 0x58, .alt = true}, "0 140"},
      // The cursor keys, grey or on the keypad, alone and with Ctrl.
      {"Up", {.scan_code = 0x48, .extended = true}, "0 72"},
      {"KeypadUp", {.scan_code = 0x48}, "0 72"},
      {"ShiftUp", {.scan_code = 0x48, .extended = true, .shift = true}, "0 72"},
      {"Down", {.scan_code = 0x50, .extended = true}, "0 80"},
      {"Left", {.scan_code = 0x4B, .extended = true}, "0 75"},
      {"Right", {.scan_code = 0x4D, .extended = true}, "0 77"},
      {"Home", {.scan_code = 0x47, .extended = true}, "0 71"},
      {"End", {.scan_code = 0x4F, .extended = true}, "0 79"},
      {"PageUp", {.scan_code = 0x49, .extended = true}, "0 73"},
      {"PageDown", {.scan_code = 0x51, .extended = true}, "0 81"},
      {"Insert", {.scan_code = 0x52, .extended = true}, "0 82"},
      {"Delete", {.scan_code = 0x53, .extended = true}, "0 83"},
      {"KeypadFive", {.scan_code = 0x4C}, "0 76"},
      {"CtrlHome", {.scan_code = 0x47, .extended = true, .ctrl = true}, "0 119"},
      {"CtrlUp", {.scan_code = 0x48, .extended = true, .ctrl = true}, "0 141"},
      {"CtrlPageUp", {.scan_code = 0x49, .extended = true, .ctrl = true}, "0 132"},
      {"CtrlLeft", {.scan_code = 0x4B, .extended = true, .ctrl = true}, "0 115"},
      {"CtrlKeypadFive", {.scan_code = 0x4C, .ctrl = true}, "0 143"},
      {"CtrlRight", {.scan_code = 0x4D, .extended = true, .ctrl = true}, "0 116"},
      {"CtrlEnd", {.scan_code = 0x4F, .extended = true, .ctrl = true}, "0 117"},
      {"CtrlDown", {.scan_code = 0x50, .extended = true, .ctrl = true}, "0 145"},
      {"CtrlPageDown", {.scan_code = 0x51, .extended = true, .ctrl = true}, "0 118"},
      {"CtrlInsert", {.scan_code = 0x52, .extended = true, .ctrl = true}, "0 146"},
      {"CtrlDelete", {.scan_code = 0x53, .extended = true, .ctrl = true}, "0 147"},
      {"AltHome", {.scan_code = 0x47, .extended = true, .alt = true}, "0 151"},
      {"AltUp", {.scan_code = 0x48, .extended = true, .alt = true}, "0 152"},
      {"AltDelete", {.scan_code = 0x53, .extended = true, .alt = true}, "0 163"},
      {"AltKeypadEight",
       {.scan_code = 0x48, .alt = true},
       "-"},  // the number of a character, being typed
      // Keys with Alt: their place on the keyboard, whatever character they make.
      {"AltA", {.scan_code = 0x1E, .alt = true, .has_character = true}, "0 30"},
      {"AltQ", {.scan_code = 0x10, .alt = true, .has_character = true}, "0 16"},
      {"AltM", {.scan_code = 0x32, .alt = true, .has_character = true}, "0 50"},
      {"AltShiftA", {.scan_code = 0x1E, .shift = true, .alt = true, .has_character = true}, "0 30"},
      {"AltOne", {.scan_code = 0x02, .alt = true, .has_character = true}, "0 120"},
      {"AltZero", {.scan_code = 0x0B, .alt = true, .has_character = true}, "0 129"},
      {"AltMinus", {.scan_code = 0x0C, .alt = true, .has_character = true}, "0 130"},
      {"AltEquals", {.scan_code = 0x0D, .alt = true, .has_character = true}, "0 131"},
      {"AltSlash", {.scan_code = 0x35, .alt = true, .has_character = true}, "0 53"},
      {"AltKeypadSlash",
       {.scan_code = 0x35, .extended = true, .alt = true, .has_character = true},
       "0 164"},
      {"AltKeypadStar", {.scan_code = 0x37, .alt = true, .has_character = true}, "0 55"},
      {"AltEnter", {.scan_code = 0x1C, .alt = true, .has_character = true}, "0 28"},
      {"AltKeypadEnter",
       {.scan_code = 0x1C, .extended = true, .alt = true, .has_character = true},
       "0 166"},
      {"AltBackspace", {.scan_code = 0x0E, .alt = true, .has_character = true}, "0 14"},
      {"AltTab", {.scan_code = 0x0F, .alt = true, .has_character = true}, "0 165"},
      {"AltEscape", {.scan_code = 0x01, .alt = true, .has_character = true}, "0 1"},
      {"AltGrQ",
       {.scan_code = 0x10, .ctrl = true, .alt = true, .has_character = true},
       "-"},  // Ctrl and Alt: a character such as @
      // Tab with Shift or Ctrl.
      {"ShiftTab", {.scan_code = 0x0F, .shift = true, .has_character = true}, "0 15"},
      {"CtrlTab", {.scan_code = 0x0F, .ctrl = true, .has_character = true}, "0 148"},
      // Keys that make a character: it is their code.
      {"A", {.scan_code = 0x1E, .has_character = true}, "-"},
      {"CtrlC", {.scan_code = 0x2E, .ctrl = true, .has_character = true}, "-"},
      {"Tab", {.scan_code = 0x0F, .has_character = true}, "-"},
      {"Enter", {.scan_code = 0x1C, .has_character = true}, "-"},
      {"KeypadDigit", {.scan_code = 0x48, .has_character = true}, "-"},  // with Num Lock
      // The keys whose code is a control character, where the console gives none.
      {"EscapeWithoutCharacter", {.scan_code = 0x01}, "27"},
      {"BackspaceWithoutCharacter", {.scan_code = 0x0E}, "8"},
      {"CtrlBackspaceWithoutCharacter", {.scan_code = 0x0E, .ctrl = true}, "127"},
      {"TabWithoutCharacter", {.scan_code = 0x0F}, "9"},
      {"EnterWithoutCharacter", {.scan_code = 0x1C}, "13"},
      {"CtrlEnterWithoutCharacter", {.scan_code = 0x1C, .ctrl = true}, "10"},
      {"CtrlTwo", {.scan_code = 0x03, .ctrl = true}, "0 3"},  // the NUL character
      // Keys that gave DOS no code.
      {"ShiftAlone", {.scan_code = 0x2A, .shift = true}, "-"},
      {"CtrlAlone", {.scan_code = 0x1D, .ctrl = true}, "-"},
      {"AltAlone", {.scan_code = 0x38, .alt = true}, "-"},
      {"CapsLock", {.scan_code = 0x3A}, "-"},
      {"WindowsKey", {.scan_code = 0x5B, .extended = true}, "-"},
      {"TwoWithoutCharacter", {.scan_code = 0x03}, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(codes_of(c.key), c.codes) << c.name;
}

}  // namespace
