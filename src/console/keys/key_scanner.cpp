#include "console/keys/key_scanner.h"

namespace console {
namespace {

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
  // C0 and C1 could only lead overlong forms, and F5 upward lies past U+10FFFF, so these stand
  // alone, as a stray continuation byte does.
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

KeyScanner::Step KeyScanner::goes_on(State state) {
  state_ = state;
  return Step::more;
}

KeyScanner::Step KeyScanner::broken_off() {
  // Back to start, not done, so that complete() is false for the key cut off. The refused byte has
  // to be given to take() again to begin the next key.
  state_ = State::start;
  return Step::before;
}

// The first byte of a key, or of the key after ESC.
KeyScanner::Step KeyScanner::begin(unsigned char byte) {
  kind_ = KeyKind::character;
  if (byte == kEscape) {
    kind_ = KeyKind::escape;
    return goes_on(State::escape);
  }
  left_ = utf8_length(byte) - 1;
  return left_ == 0 ? ends_here() : goes_on(State::utf8);
}

KeyScanner::Step KeyScanner::after_escape(unsigned char byte) {
  if (byte == '[') {
    kind_ = KeyKind::control_sequence;
    return goes_on(State::control_start);
  }
  if (byte == 'O') {
    kind_ = KeyKind::single_shift;
    return goes_on(State::single_shift);
  }
  if (begins_string(byte)) {
    kind_ = KeyKind::string;
    return goes_on(State::string);
  }
  // ESC ESC [ A gets here at its second ESC and ends as one control_sequence with one ESC counted.
  ++escapes_;  // the ESC stands before a key of its own
  return begin(byte);
}

KeyScanner::Step KeyScanner::in_utf8(unsigned char byte) {
  if (!is_utf8_continuation(byte)) return broken_off();
  return --left_ == 0 ? ends_here() : Step::more;
}

KeyScanner::Step KeyScanner::after_control_start(unsigned char byte) {
  // '[' and 'M' are final bytes too: in_control would end the key at them and leave what follows
  // to be read as typed.
  if (byte == '[') return goes_on(State::linux_function_key);
  if (byte == 'M') {
    kind_ = KeyKind::mouse;
    left_ = 3;
    return goes_on(State::mouse);
  }
  // Set before the call, since in_control leaves the state alone on more: the M of ESC [ 1 M must
  // end the sequence, not begin a mouse report.
  state_ = State::control;
  return in_control(byte);
}

KeyScanner::Step KeyScanner::in_control(unsigned char byte) {
  if (is_parameter_or_intermediate(byte)) return Step::more;
  return is_final(byte) ? ends_here() : broken_off();
}

KeyScanner::Step KeyScanner::in_single_shift(unsigned char byte) {
  if (byte >= 0x30 && byte <= 0x3F) return Step::more;               // a modifier, in the old form
  return byte >= 0x20 && byte <= 0x7E ? ends_here() : broken_off();  // the character shifted
}

KeyScanner::Step KeyScanner::in_string(unsigned char byte) {
  if (state_ == State::string_escape && byte == '\\') return ends_here();  // ST
  if (state_ == State::string && byte == kBell) return ends_here();
  // ESC and any byte but a backslash are the string's, like any other.
  state_ = byte == kEscape ? State::string_escape : State::string;
  return Step::more;
}

KeyScanner::Step KeyScanner::take(unsigned char byte) {
  switch (state_) {
    case State::start:
    case State::done:
      escapes_ = 0;
      return begin(byte);
    case State::escape:
      return after_escape(byte);
    case State::utf8:
      return in_utf8(byte);
    case State::control_start:
      return after_control_start(byte);
    case State::control:
      return in_control(byte);
    case State::single_shift:
      return in_single_shift(byte);
    case State::linux_function_key:
      return is_final(byte) ? ends_here() : broken_off();
    case State::mouse:
      // Counted but not examined, so even an ESC among the three does not break the report off.
      return --left_ == 0 ? ends_here() : Step::more;
    case State::string:
    case State::string_escape:
      return in_string(byte);
  }
  return Step::more;
}

}  // namespace console
