#pragma once

// What each key does to the line being typed. The terminal's own characters come first: where
// the user has put them (stty erase, kill, werase, eof, eol, eol2, lnext, intr, quit, susp), a
// byte does what the terminal's line editing would do with it:
//   erase, kill, word-erase                      as Backspace, Ctrl+U, Ctrl+W
//   end-of-file                                  as Ctrl+D
//   end-of-line, the second end-of-line          as Enter
//   literal-next                                 the next key goes in as it is, whatever it is;
//                                                an ESC before a key, that ESC alone
//   interrupt, quit, suspend                     their signals, where the device gives them
// Every other key keeps the editor's own meaning:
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
//   Delete: ESC [ 3 ~                                                     deletes the one at it
//   Ctrl+U (21), Ctrl+K (11)                                              deletes to the start,
//                                                                         to the end
//   Ctrl+W (23)                                                           deletes the word before
//                                                                         the cursor
//   Up: ESC [ A, ESC O A; Ctrl+P (16)                                     the line typed before
//   Down: ESC [ B, ESC O B; Ctrl+N (14)                                   the line typed after
//   Escape: a lone ESC                                                    clears the line
//   ESC and a key (Alt held with it, or Escape typed just before it)      clears the line, and
//                                                                         the key does what it
//                                                                         does
//   the keypad in application mode: ESC O p to ESC O y, ESC O j, k, l,    its character: 0 to 9,
//     m, n, o, X, ESC O SP, ESC O I                                       * + , - . / =, blank,
//                                                                         Tab
//   Ctrl+C (3), Ctrl+\ (28)                                               nothing: the terminal's
//                                                                         signal keys
//   every other key that begins with ESC                                  nothing
// "Every other key": any other control sequence (function keys, Insert, Page Up, a mouse report,
// what a terminal reports), every string, a sequence longer than is kept, and the keys above with
// a modifier (ESC [ 1 ; 5 C is Ctrl+Right), which other line editors give other meanings. A
// modifier of 1 is none.

#include <optional>
#include <span>

#include "console/keys/key_scanner.h"

namespace console {

inline constexpr int kUnbound = -1;

// The terminal's own characters, each a byte, or kUnbound.
struct TerminalCharacters {
  int erase = kUnbound;
  int kill = kUnbound;
  int word_erase = kUnbound;
  int end_of_file = kUnbound;
  int end_of_line = kUnbound;
  int end_of_line_2 = kUnbound;
  int literal_next = kUnbound;
  int interrupt = kUnbound;
  int quit = kUnbound;
  int suspend = kUnbound;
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
  suspend,
  nothing,
};

// What the key proper `key` (no ESC before it), of the kind the scanner found, does.
LineKey line_key(std::span<const unsigned char> key, KeyKind kind, bool complete,
                 const TerminalCharacters& characters);

// The character a key of the keypad in application mode types, if `key` is one.
std::optional<unsigned char> keypad_character(std::span<const unsigned char> key, KeyKind kind,
                                              bool complete);

}  // namespace console
