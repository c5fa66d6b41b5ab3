#include "console/line_editor/line_keys.h"

#include <algorithm>
#include <utility>

namespace console {
namespace {

LineKey control_key(unsigned char c) {
  switch (c) {
    case 1:
      return LineKey::home;
    case 2:
      return LineKey::left;
    case 3:
      return LineKey::nothing;
    case 4:
      return LineKey::end_of_input;
    case 5:
      return LineKey::end;
    case 6:
      return LineKey::right;
    case 8:
      return LineKey::backspace;
    case 10:
      return LineKey::enter;
    case 11:
      return LineKey::delete_to_end;
    case 13:
      return LineKey::enter;
    case 14:
      return LineKey::next_line;
    case 16:
      return LineKey::previous_line;
    case 21:
      return LineKey::delete_to_start;
    case 23:
      return LineKey::delete_word;
    case 28:
      return LineKey::nothing;
    case 127:
      return LineKey::backspace;
    default:
      return LineKey::insert;
  }
}

// The byte `c`, as the terminal character it is set as, if any.
std::optional<LineKey> terminal_character(unsigned char c, const TerminalCharacters& set) {
  const std::pair<int, LineKey> meanings[] = {
      {set.erase, LineKey::backspace},
      {set.kill, LineKey::delete_to_start},
      {set.word_erase, LineKey::delete_word},
      {set.end_of_file, LineKey::end_of_input},
      {set.end_of_line, LineKey::enter},
      {set.end_of_line_2, LineKey::enter},
      {set.literal_next, LineKey::literal_next},
      {set.interrupt, LineKey::interrupt},
      {set.quit, LineKey::quit},
      {set.suspend, LineKey::suspend},
  };
  for (const auto& [character, meaning] : meanings) {
    if (character == c) return meaning;
  }
  return std::nullopt;
}

LineKey cursor_letter(unsigned char c) {
  switch (c) {
    case 'A':
      return LineKey::previous_line;
    case 'B':
      return LineKey::next_line;
    case 'C':
      return LineKey::right;
    case 'D':
      return LineKey::left;
    case 'H':
      return LineKey::home;
    case 'F':
      return LineKey::end;
    default:
      return LineKey::nothing;
  }
}

LineKey tilde_key(unsigned number) {
  switch (number) {
    case 1:
    case 7:
      return LineKey::home;
    case 4:
    case 8:
      return LineKey::end;
    case 3:
      return LineKey::delete_forward;
    default:
      return LineKey::nothing;
  }
}

// ESC [ or ESC O has come; `rest` is what followed: numbers separated by ';' and one final byte.
LineKey cursor_or_editing_key(std::span<const unsigned char> rest) {
  constexpr unsigned kAbsent = 0;
  constexpr unsigned kTooBig = 1000;
  unsigned numbers[2] = {kAbsent, kAbsent};
  std::size_t count = 0;  // numbers started
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    const unsigned char c = rest[i];
    if (c == ';') {
      if (++count >= 2) return LineKey::nothing;  // a third number: no key of ours
    } else if (c >= '0' && c <= '9') {
      unsigned& n = numbers[count];
      n = std::min(kTooBig, n * 10 + (c - '0'));
    } else {
      return LineKey::nothing;  // a private or intermediate byte
    }
  }
  const unsigned modifier = numbers[1] == kAbsent ? 1 : numbers[1];
  if (modifier != 1) return LineKey::nothing;
  const unsigned char final_byte = rest.back();
  if (final_byte == '~') return tilde_key(numbers[0]);
  if (numbers[0] != kAbsent && numbers[0] != 1) return LineKey::nothing;
  return cursor_letter(final_byte);
}

}  // namespace

LineKey line_key(std::span<const unsigned char> key, KeyKind kind, bool complete,
                 const TerminalCharacters& characters) {
  if (key.empty()) return LineKey::nothing;
  if (key.size() == 1) {
    if (const auto meaning = terminal_character(key[0], characters)) return *meaning;
  }
  switch (kind) {
    case KeyKind::character:
      if (key.size() == 1 && (key[0] < 0x20 || key[0] == 0x7F)) return control_key(key[0]);
      return LineKey::insert;
    case KeyKind::escape:
      return LineKey::clear;
    case KeyKind::control_sequence:
      if (!complete || key[2] == '[') return LineKey::nothing;  // or the Linux console's
      return cursor_or_editing_key(key.subspan(2));
    case KeyKind::single_shift:
      if (!complete || key.size() != 3) return LineKey::nothing;
      return cursor_letter(key[2]);
    case KeyKind::mouse:
    case KeyKind::string:
      return LineKey::nothing;
  }
  return LineKey::nothing;
}

std::optional<unsigned char> keypad_character(std::span<const unsigned char> key, KeyKind kind,
                                              bool complete) {
  if (kind != KeyKind::single_shift || !complete || key.size() != 3) return std::nullopt;
  const unsigned char c = key[2];
  if (c >= 'p' && c <= 'y') return static_cast<unsigned char>('0' + (c - 'p'));
  switch (c) {
    case 'M':
      return '\r';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    case ' ':
      return ' ';
    case 'I':
      return '\t';
    default:
      return std::nullopt;
  }
}

}  // namespace console
