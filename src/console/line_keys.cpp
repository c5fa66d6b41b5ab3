/*
 * Cuts one key from the bytes a terminal sent and maps it to an editing action. key_length finds
 * where the key ends; for ESC it goes through escape_key_length, which calls it back for a key
 * held with Alt. line_key measures its key again the same way and gives nothing where the lengths
 * differ, then picks a table by the key's form. No state is kept between calls.
 */
#include "console/line_keys.h"

#include <algorithm>

#include "console/terminal_keys.h"

namespace console {
namespace {

constexpr unsigned char kEscape = 27;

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

// ESC [ has come; `rest` is what followed: numbers separated by ';' and one final byte.
LineKey control_sequence(std::span<const unsigned char> rest) {
  if (rest.empty()) return LineKey::nothing;
  constexpr unsigned kAbsent = 0;
  constexpr unsigned kTooBig = 1000;
  unsigned numbers[2] = {kAbsent, kAbsent};
  std::size_t count = 0;  // numbers begun
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    const unsigned char c = rest[i];
    if (c == ';') {
      if (++count >= 2) return LineKey::nothing;  // a third number: no key of ours
    } else if (c >= '0' && c <= '9') {
      unsigned& n = numbers[count];
      // The cap keeps long digit runs from overflowing: n * 10 + 9 is at most 10009, and 1000
      // itself matches no key.
      n = std::min(kTooBig, n * 10 + (c - '0'));
    } else {
      return LineKey::nothing;  // a private or intermediate byte
    }
  }
  // ESC [ 3 ~ and ESC [ 3 ; 1 ~ are thus one key, while ESC [ 1 ; 5 C stops at the next line.
  const unsigned modifier = numbers[1] == kAbsent ? 1 : numbers[1];
  if (modifier != 1) return LineKey::nothing;
  const unsigned char final_byte = rest.back();
  if (final_byte == '~') return tilde_key(numbers[0]);
  if (numbers[0] != kAbsent && numbers[0] != 1) return LineKey::nothing;
  return cursor_letter(final_byte);
}

// ESC and at least one byte more.
// NOLINTNEXTLINE(misc-no-recursion)
std::size_t escape_key_length(std::span<const unsigned char> bytes) {
  if (bytes[1] == '[') {
    // The second '[' lies in the range of final bytes, so the loop below would end the key there
    // and leave its letter to be typed as text.
    if (bytes.size() >= 3 && bytes[2] == '[') return std::min<std::size_t>(4, bytes.size());
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      const unsigned char c = bytes[i];
      if (c >= 0x40 && c <= 0x7E) return i + 1;  // the final byte
      // ESC [ 13 gives 2, and the Enter is kept as a key of its own.
      if (c < 0x20 || c > 0x3F) return i;        // broken off: c begins the next key
    }
    return bytes.size();
  }
  if (bytes[1] == 'O') {
    if (bytes.size() >= 3 && (bytes[2] < 0x20 || bytes[2] == 0x7F)) return 2;  // Alt+O
    return std::min<std::size_t>(3, bytes.size());
  }
  // ESC 0xC3 0xA9 gives 1 + 2 = 3; ESC ESC [ A gives 1 + 3 = 4.
  return 1 + key_length(bytes.subspan(1));  // Alt and a key
}

}  // namespace

LineKey line_key(std::span<const unsigned char> key) {
  if (key.empty()) return LineKey::nothing;
  const unsigned char lead = key[0];
  if (lead != kEscape) {
    if (key.size() == 1) return lead < 0x20 || lead == 0x7F ? control_key(lead) : LineKey::insert;
    return key_length(key) == key.size() ? LineKey::insert : LineKey::nothing;
  }
  // This has to come before key[1] is read below, which a lone ESC does not have.
  if (std::all_of(key.begin(), key.end(), [](unsigned char c) { return c == kEscape; })) {
    return LineKey::clear;
  }
  if (key_length(key) != key.size()) return LineKey::nothing;
  // ESC [ with nothing after it passes an empty rest, which control_sequence turns into nothing.
  if (key[1] == '[') return control_sequence(key.subspan(2));
  if (key[1] == 'O' && key.size() == 3) return cursor_letter(key[2]);
  return LineKey::nothing;
}

// Calls itself for the key after an Alt prefix: each call drops a byte.
// NOLINTNEXTLINE(misc-no-recursion)
std::size_t key_length(std::span<const unsigned char> bytes) {
  if (bytes.size() <= 1) return bytes.size();
  const unsigned char lead = bytes[0];
  if (lead == kEscape) return escape_key_length(bytes);
  const std::size_t length = std::min(utf8_sequence_length(lead), bytes.size());
  for (std::size_t i = 1; i < length; ++i) {
    // A byte that does not continue the sequence stays for the next key: 0xC3 'a' gives 1, so the
    // 'a' is not lost.
    if (!is_utf8_continuation(bytes[i])) return i;
  }
  return length;
}

}  // namespace console
