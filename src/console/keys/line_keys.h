#pragma once

// What each key does to the line being typed: the keys as a terminal sends them, one whole key at
// a time (key_scanner.h frames them), and what the line editor makes of them.
//
// The terminal's own characters come first. Where the user has set the terminal's erase, kill,
// word-erase, end-of-file or literal-next character (stty erase, kill, werase, eof, lnext), that
// byte does what the terminal's line editing would do with it:
//   erase                                                                  as Backspace
//   kill                                                                   as Ctrl+U
//   word-erase                                                             as Ctrl+W
//   end-of-file                                                            as Ctrl+D
//   literal-next                                                           the next key goes in
//                                                                          as it is, whatever it
//                                                                          is
// and where the device has no driver that acts on its interrupt and quit characters, they end the
// run by their signals. Every other key keeps the editor's own meaning:
//   a printable character, Tab, and any control byte not named below     inserted (Ctrl+Z, 26,
//                                                                         among them)
//   Enter: 13, or 10; the keypad's Enter: ESC O M                         ends the line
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
//   Escape: a lone ESC                                                    clears the line
//   ESC and a key (Alt held with it, or Escape typed just before it)      clears the line, and
//                                                                         the key does what it
//                                                                         does: no key is lost
//   the keypad in application mode: ESC O p to ESC O y, ESC O j, k, l,    the character of the
//     m, n, o, X, ESC O SP, ESC O I                                       keypad's key: 0 to 9,
//                                                                         * + , - . / =, blank,
//                                                                         Tab
//   Ctrl+C (3), Ctrl+\ (28)                                               nothing: they are the
//                                                                         terminal's signal keys
//                                                                         and never reach the line
//   every other key that begins with ESC                                  nothing
// "Every other key" is any other control sequence (function keys, Insert, Page Up, a mouse
// report, what a terminal reports), every string, and the keys above held with Shift, Ctrl or
// Alt in the form that carries a modifier (ESC [ 1 ; 5 C is Ctrl+Right): those do something else
// in other line editors (move by words, delete), so here they do nothing rather than surprise. A
// modifier parameter of 1 (no modifier) is the plain key. A sequence longer than kLongestKey is
// no key of ours either.

#include <cstddef>
#include <optional>
#include <span>

namespace console {

// A terminal character that is not set.
inline constexpr int kUnbound = -1;

// The terminal's own characters, each a byte, or kUnbound.
struct TerminalCharacters {
  int erase = kUnbound;
  int kill = kUnbound;
  int word_erase = kUnbound;
  int end_of_file = kUnbound;
  int literal_next = kUnbound;
  int interrupt = kUnbound;  // only where the device's driver does not act on them itself
  int quit = kUnbound;
};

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
  literal_next,
  interrupt,
  quit,
  nothing,
};

// What the key `key` does, one key as key_scanner.h frames it, without ESC bytes before it.
LineKey line_key(std::span<const unsigned char> key, const TerminalCharacters& characters);

// The character a key of the keypad in application mode types, if `key` is one.
std::optional<unsigned char> keypad_character(std::span<const unsigned char> key);

}  // namespace console
