#pragma once

// What each key does to the line being typed: the keys as a terminal sends them, one whole key at
// a time (key_is_complete tells when the bytes read make one), and what the line editor makes of
// them.
//
//   a printable character, Tab, and any control byte not named below     inserted (Ctrl+Z, 26,
//                                                                         among them)
//   Enter: 13, or 10                                                      ends the line
//   Ctrl+D (4)                                                            ends the input
//   Left: ESC [ D, ESC O D; Ctrl+B (2)                                    one character left
//   Right: ESC [ C, ESC O C; Ctrl+F (6)                                   one character right
//   Home: ESC [ H, ESC O H, ESC [ 1 ~, ESC [ 7 ~; Ctrl+A (1)              to the start
//   End: ESC [ F, ESC O F, ESC [ 4 ~, ESC [ 8 ~; Ctrl+E (5)               to the end
//   Backspace: 127, Ctrl+H (8)                                            deletes the character
//                                                                         before the cursor
//   Delete: ESC [ 3 ~                                                     deletes the character at
//                                                                         the cursor
//   Ctrl+U (21)                                                           deletes to the start
//   Ctrl+K (11)                                                           deletes to the end
//   Ctrl+W (23)                                                           deletes the word before
//                                                                         the cursor
//   Up: ESC [ A, ESC O A; Ctrl+P (16)                                     the line typed before
//   Down: ESC [ B, ESC O B; Ctrl+N (14)                                   the line typed after
//   Escape: a lone ESC (or several)                                       clears the line
//   Ctrl+C (3), Ctrl+\ (28)                                               nothing: they are the
//                                                                         terminal's signal keys
//                                                                         and never reach the line
//   every other key that begins with ESC                                  nothing
// "Every other key" is any other control sequence (function keys, Insert, Page Up, the keys of a
// keypad), any key held with Alt (ESC and the key), and the keys above held with Shift, Ctrl or
// Alt (ESC [ 1 ; 5 C is Ctrl+Right): those do something else in other line editors (move by words,
// delete), so here they do nothing rather than surprise. A modifier parameter of 1 (no modifier)
// is the plain key.

#include <cstddef>
#include <span>

namespace console {

enum class LineKey {
  insert,
  enter,
  end_of_input,
  left,
  right,
  home,
  end,
  backspace,
  delete_forward,
  delete_to_start,
  delete_to_end,
  delete_word,
  previous_line,
  next_line,
  clear,
  nothing,
};

// What the key `key` does. A key is as key_length cuts it; any other bytes are taken as a key
// that does nothing, unless they are all ESC (Escape pressed more than once within the wait).
LineKey line_key(std::span<const unsigned char> key);

// How many of `bytes`, which key_is_complete found complete (or which are all that came before
// the wait for more ran out), are the key: all of them, except where the byte that made them
// complete broke a sequence off (a UTF-8 lead byte followed by no continuation byte, a control
// sequence with a control byte in it). That byte begins the next key. At least 1 for bytes that
// are not empty.
std::size_t key_length(std::span<const unsigned char> bytes);

}  // namespace console
