#include "console/keys/key_scanner.h"

namespace console {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;

bool is_parameter_or_intermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x3F;
}

bool is_final(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

bool begins_string(unsigned char c) {
  return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X';
}

// How many bytes the UTF-8 sequence that `lead` begins has: 1 for a byte that begins none.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool is_utf8_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

}  // namespace

KeyScanner::Step KeyScanner::ends_here() {
  state_ = State::done;
  return Step::end;
}

// The first byte of a key, or of the key after ESC.
KeyScanner::Step KeyScanner::begin(unsigned char byte) {
  kind_ = KeyKind::character;
  if (byte == kEscape) {
    kind_ = KeyKind::escape;
    state_ = State::escape;
    return Step::more;
  }
  left_ = utf8_length(byte) - 1;
  if (left_ == 0) return ends_here();
  state_ = State::utf8;
  return Step::more;
}

KeyScanner::Step KeyScanner::take(unsigned char byte) {
  switch (state_) {
    case State::done:
      state_ = State::start;
      escapes_ = 0;
      return begin(byte);
    case State::start:
      escapes_ = 0;
      return begin(byte);
    case State::escape:
      if (byte == '[') {
        kind_ = KeyKind::control_sequence;
        state_ = State::control_start;
        return Step::more;
      }
      if (byte == 'O') {
        kind_ = KeyKind::single_shift;
        state_ = State::single_shift;
        return Step::more;
      }
      if (begins_string(byte)) {
        kind_ = KeyKind::string;
        state_ = State::string;
        return Step::more;
      }
      ++escapes_;  // the ESC stands before a key of its own
      return begin(byte);
    case State::utf8:
      if (!is_utf8_continuation(byte)) {
        state_ = State::start;
        return Step::before;
      }
      if (--left_ == 0) return ends_here();
      return Step::more;
    case State::control_start:
      if (byte == '[') {
        state_ = State::linux_function_key;
        return Step::more;
      }
      if (byte == 'M') {
        kind_ = KeyKind::mouse;
        state_ = State::mouse;
        left_ = 3;
        return Step::more;
      }
      state_ = State::control;
      return take(byte);
    case State::control:
      if (is_parameter_or_intermediate(byte)) return Step::more;
      if (is_final(byte)) return ends_here();
      state_ = State::start;
      return Step::before;
    case State::single_shift:
      if (byte >= 0x30 && byte <= 0x3F) return Step::more;   // a modifier, in the old form
      if (byte >= 0x20 && byte <= 0x7E) return ends_here();  // the character shifted
      state_ = State::start;
      return Step::before;
    case State::linux_function_key:
      if (is_final(byte)) return ends_here();
      state_ = State::start;
      return Step::before;
    case State::mouse:
      if (--left_ == 0) return ends_here();
      return Step::more;
    case State::string:
      if (byte == kBell) return ends_here();
      if (byte == kEscape) state_ = State::string_escape;
      return Step::more;
    case State::string_escape:
      if (byte == '\\') return ends_here();
      if (byte != kEscape) state_ = State::string;  // ESC and a byte: the string's, like any
      return Step::more;
  }
  return Step::more;
}

KeyFrame frame_key(std::span<const unsigned char> bytes) {
  KeyScanner scanner;
  std::size_t length = 0;
  while (length < bytes.size()) {
    const KeyScanner::Step step = scanner.take(bytes[length]);
    if (step == KeyScanner::Step::before) break;
    ++length;
    if (step == KeyScanner::Step::end) break;
  }
  return {length, scanner.escapes(), scanner.kind(), scanner.complete()};
}

}  // namespace console
