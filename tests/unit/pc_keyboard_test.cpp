#include "console/pc_keyboard.h"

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

// The keys as a PC keyboard sends them: scan code, extended, Shift, Ctrl, Alt, has a character.
constexpr bool S = true;  // held or set
constexpr bool o = false;

TEST(PcKeys, CodesAsTheDosConsoleGaveThem) {
  const KeyCase cases[] = {
      // Function keys, alone and with Shift, Ctrl and Alt.
      {"F1", {0x3B, o, o, o, o, o}, "0 59"},
      {"ShiftF1", {0x3B, o, S, o, o, o}, "0 84"},
      {"CtrlF1", {0x3B, o, o, S, o, o}, "0 94"},
      {"AltF1", {0x3B, o, o, o, S, o}, "0 104"},
      {"F10", {0x44, o, o, o, o, o}, "0 68"},
      {"ShiftF10", {0x44, o, S, o, o, o}, "0 93"},
      {"CtrlF10", {0x44, o, o, S, o, o}, "0 103"},
      {"AltF10", {0x44, o, o, o, S, o}, "0 113"},
      {"CtrlShiftF2", {0x3C, o, S, S, o, o}, "0 95"},  // Ctrl before Shift
      {"F11", {0x57, o, o, o, o, o}, "0 133"},
      {"F12", {0x58, o, o, o, o, o}, "0 134"},
      {"ShiftF11", {0x57, o, S, o, o, o}, "0 135"},
      {"CtrlF12", {0x58, o, o, S, o, o}, "0 138"},
      {"AltF12", {0x58, o, o, o, S, o}, "0 140"},
      // The cursor keys, grey or on the keypad, alone and with Ctrl.
      {"Up", {0x48, S, o, o, o, o}, "0 72"},
      {"KeypadUp", {0x48, o, o, o, o, o}, "0 72"},
      {"ShiftUp", {0x48, S, S, o, o, o}, "0 72"},
      {"Down", {0x50, S, o, o, o, o}, "0 80"},
      {"Left", {0x4B, S, o, o, o, o}, "0 75"},
      {"Right", {0x4D, S, o, o, o, o}, "0 77"},
      {"Home", {0x47, S, o, o, o, o}, "0 71"},
      {"End", {0x4F, S, o, o, o, o}, "0 79"},
      {"PageUp", {0x49, S, o, o, o, o}, "0 73"},
      {"PageDown", {0x51, S, o, o, o, o}, "0 81"},
      {"Insert", {0x52, S, o, o, o, o}, "0 82"},
      {"Delete", {0x53, S, o, o, o, o}, "0 83"},
      {"KeypadFive", {0x4C, o, o, o, o, o}, "0 76"},
      {"CtrlHome", {0x47, S, o, S, o, o}, "0 119"},
      {"CtrlUp", {0x48, S, o, S, o, o}, "0 141"},
      {"CtrlPageUp", {0x49, S, o, S, o, o}, "0 132"},
      {"CtrlLeft", {0x4B, S, o, S, o, o}, "0 115"},
      {"CtrlKeypadFive", {0x4C, o, o, S, o, o}, "0 143"},
      {"CtrlRight", {0x4D, S, o, S, o, o}, "0 116"},
      {"CtrlEnd", {0x4F, S, o, S, o, o}, "0 117"},
      {"CtrlDown", {0x50, S, o, S, o, o}, "0 145"},
      {"CtrlPageDown", {0x51, S, o, S, o, o}, "0 118"},
      {"CtrlInsert", {0x52, S, o, S, o, o}, "0 146"},
      {"CtrlDelete", {0x53, S, o, S, o, o}, "0 147"},
      {"AltHome", {0x47, S, o, o, S, o}, "0 151"},
      {"AltUp", {0x48, S, o, o, S, o}, "0 152"},
      {"AltDelete", {0x53, S, o, o, S, o}, "0 163"},
      {"AltKeypadEight", {0x48, o, o, o, S, o}, "-"},  // the number of a character, being typed
      // Keys with Alt: their place on the keyboard, whatever character they make.
      {"AltA", {0x1E, o, o, o, S, S}, "0 30"},
      {"AltQ", {0x10, o, o, o, S, S}, "0 16"},
      {"AltM", {0x32, o, o, o, S, S}, "0 50"},
      {"AltShiftA", {0x1E, o, S, o, S, S}, "0 30"},
      {"AltOne", {0x02, o, o, o, S, S}, "0 120"},
      {"AltZero", {0x0B, o, o, o, S, S}, "0 129"},
      {"AltMinus", {0x0C, o, o, o, S, S}, "0 130"},
      {"AltEquals", {0x0D, o, o, o, S, S}, "0 131"},
      {"AltSlash", {0x35, o, o, o, S, S}, "0 53"},
      {"AltKeypadSlash", {0x35, S, o, o, S, S}, "0 164"},
      {"AltKeypadStar", {0x37, o, o, o, S, S}, "0 55"},
      {"AltEnter", {0x1C, o, o, o, S, S}, "0 28"},
      {"AltKeypadEnter", {0x1C, S, o, o, S, S}, "0 166"},
      {"AltBackspace", {0x0E, o, o, o, S, S}, "0 14"},
      {"AltTab", {0x0F, o, o, o, S, S}, "0 165"},
      {"AltEscape", {0x01, o, o, o, S, S}, "0 1"},
      {"AltGrQ", {0x10, o, o, S, S, S}, "-"},  // Ctrl and Alt: a character such as @
      // Tab with Shift or Ctrl.
      {"ShiftTab", {0x0F, o, S, o, o, S}, "0 15"},
      {"CtrlTab", {0x0F, o, o, S, o, S}, "0 148"},
      // Keys that make a character: it is their code.
      {"A", {0x1E, o, o, o, o, S}, "-"},
      {"CtrlC", {0x2E, o, o, S, o, S}, "-"},
      {"Tab", {0x0F, o, o, o, o, S}, "-"},
      {"Enter", {0x1C, o, o, o, o, S}, "-"},
      {"KeypadDigit", {0x48, o, o, o, o, S}, "-"},  // with Num Lock
      // The keys whose code is a control character, where the console gives none.
      {"EscapeWithoutCharacter", {0x01, o, o, o, o, o}, "27"},
      {"BackspaceWithoutCharacter", {0x0E, o, o, o, o, o}, "8"},
      {"CtrlBackspaceWithoutCharacter", {0x0E, o, o, S, o, o}, "127"},
      {"TabWithoutCharacter", {0x0F, o, o, o, o, o}, "9"},
      {"EnterWithoutCharacter", {0x1C, o, o, o, o, o}, "13"},
      {"CtrlEnterWithoutCharacter", {0x1C, o, o, S, o, o}, "10"},
      {"CtrlTwo", {0x03, o, o, S, o, o}, "0 3"},  // the NUL character
      // Keys that gave DOS no code.
      {"ShiftAlone", {0x2A, o, S, o, o, o}, "-"},
      {"CtrlAlone", {0x1D, o, o, S, o, o}, "-"},
      {"AltAlone", {0x38, o, o, o, S, o}, "-"},
      {"CapsLock", {0x3A, o, o, o, o, o}, "-"},
      {"WindowsKey", {0x5B, S, o, o, o, o}, "-"},
      {"TwoWithoutCharacter", {0x03, o, o, o, o, o}, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(codes_of(c.key), c.codes) << c.name;
}

}  // namespace
