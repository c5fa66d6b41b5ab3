#pragma once

// The bytes a terminal sends for one key press, framed by the grammar of ECMA-48, so that every
// sequence is taken whole and none of its bytes is mistaken for a typed character:
//   ESC [ P... I... F   a control sequence: cursor and function keys (ESC [ A, ESC [ 1 ; 5 C,
//                       ESC [ 15 ~), and what a terminal reports (ESC [ ? 1 ; 2 c); parameter
//                       bytes P 0x30 to 0x3F, intermediate bytes I 0x20 to 0x2F, one final byte F
//                       0x40 to 0x7E; of any length
//   ESC [ [ letter      the Linux console's F1 to F5
//   ESC [ M b x y       a mouse report of the old form: three bytes of any value after the M
//   ESC O P... C        a single shift: one character C, 0x20 to 0x7E, after parameter bytes P
//                       (0x30 to 0x3F) only where an old form gives a modifier (ESC O 2 P);
//                       cursor and function keys in application mode, and the keypad's keys in
//                       application mode (ESC O p for its 0, ESC O M for Enter, ESC O SP for
//                       its blank)
//   ESC P, ESC ], ESC _, ESC ^, ESC X, then bytes up to ESC \ or BEL
//                       a string (device control, operating system command, application program
//                       command, privacy message, start of string): what a terminal reports
//   ESC and a key       a key held with Alt; or Escape, and a key typed before the wait for more
//                       ran out: nothing tells them apart
//   ESC                 the Escape key, told from the start of a sequence only by the wait for
//                       more (at a terminal) or by the end of what was delivered at once
//   a UTF-8 sequence    a character beyond ASCII, two to four bytes
//   any other byte      a key of its own
// A byte that a sequence cannot hold breaks it off (a control byte, DEL or a byte beyond ASCII in
// a control sequence; a byte that is no continuation in a UTF-8 sequence): the key ends before
// it, and it begins the next. In a string every byte is the string's, up to its end. A sequence
// the wait for more cuts short is a key that is not complete.

#include <cstddef>

namespace console {

inline constexpr unsigned char kEscape = 0x1B;

// The most bytes of one key that are kept; a longer sequence is still read to its end.
inline constexpr std::size_t kLongestKey = 32;

enum class KeyKind {
  character,         // a byte, or a UTF-8 sequence; one cut short or broken off is its bytes
  escape,            // ESC alone
  control_sequence,  // ESC [ ..., and the Linux console's ESC [ [ letter
  mouse,             // ESC [ M and three bytes
  single_shift,      // ESC O ...
  string,            // ESC P, ESC ], ESC _, ESC ^ or ESC X ... ESC \ or BEL
};

// Where each key ends, told a byte at a time.
class KeyScanner {
 public:
  enum class Step {
    more,    // the byte is the key's, and the key goes on
    end,     // the byte is the key's last
    before,  // the key ended before the byte, which begins the next one
  };

  Step take(unsigned char byte);

  // What the key taken so far is (after `before`, the key that ended): the ESC bytes before the
  // key proper (each followed by a key that begins no sequence), the key proper's kind, and
  // whether it is whole.
  [[nodiscard]] std::size_t escapes() const { return escapes_; }
  [[nodiscard]] KeyKind kind() const { return kind_; }
  [[nodiscard]] bool complete() const { return state_ == State::done; }

 private:
  enum class State {
    start,
    escape,              // ESC has come
    utf8,                // a UTF-8 sequence, `left_` bytes to come
    control_start,       // ESC [ has come
    control,             // the parameter and intermediate bytes of a control sequence
    single_shift,        // ESC O has come, and the parameter bytes after it
    linux_function_key,  // ESC [ [ has come
    mouse,               // ESC [ M has come, `left_` bytes to come
    string,              // the bytes of a string
    string_escape,       // ESC inside a string
    done,
  };

  Step begin(unsigned char byte);
  Step after_escape(unsigned char byte);
  Step in_utf8(unsigned char byte);
  Step after_control_start(unsigned char byte);
  Step in_control(unsigned char byte);
  Step in_single_shift(unsigned char byte);
  Step in_string(unsigned char byte);
  Step ends_here();
  Step goes_on(State state);
  Step broken_off();

  State state_ = State::start;
  KeyKind kind_ = KeyKind::character;
  std::size_t escapes_ = 0;
  std::size_t left_ = 0;
};

}  // namespace console
