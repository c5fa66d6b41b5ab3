#pragma once

// The characters of a line of UTF-8 text, and how each is shown at a terminal: its bytes and the
// columns it takes. No locale is consulted: the text is taken as UTF-8 whatever the environment
// says, and the widths come from a table of the program's own.
//
// A character is a valid UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF),
// or else a single byte that begins none: an invalid byte is a character of its own, so that it
// can be moved over and deleted like any other and never takes a valid character with it.
//
// How each is shown, always in one or two columns, so that the line's layout is known without
// asking the terminal:
//   a printable ASCII character                  as itself, one column
//   an East Asian wide or fullwidth character    as itself, two columns (is_wide)
//   a character of a script or a set of          as itself, one column (is_narrow)
//   symbols that every terminal shows in one
//   column
//   Tab                                          a blank, one column
//   any other control byte, 0 to 31              ^ and a letter (26 is ^Z): two columns, as the
//                                                terminal echoes it
//   Delete (127, which Backspace sends and so    ? in one column
//   is never typed), an invalid byte, and every
//   other character: C1 controls, combining
//   marks, characters of no width (zero-width
//   spaces and joiners, direction marks,
//   variation selectors), the scripts whose
//   marks join the letter before, private use
//   characters, code points not yet assigned
// A terminal shows those last in no column, or joins them to the character before, or gives them
// a width of its own choosing: shown as themselves they would put the cursor out of step with
// the line. A combining mark typed after its letter therefore shows as a ? after it.
// The text itself keeps every byte as it was typed; only what is shown differs.

#include <cstddef>
#include <string_view>

namespace console {

// The `length` bytes of `text` from `at` (at <= text.size()), or as many as there are: what
// substr gives, with no exception to throw, which the program is built without.
inline std::string_view piece_of(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t left = text.size() - at;
  return {text.data() + at, length < left ? length : left};
}

// The number of bytes of the character that starts at `at` in `text` (at < text.size()).
std::size_t character_length(std::string_view text, std::size_t at);

// The first character boundary at `at` or after it (text.size() at most), and the last at `at` or
// before it.
std::size_t boundary_at_or_after(std::string_view text, std::size_t at);
std::size_t boundary_at_or_before(std::string_view text, std::size_t at);

// Whether the code point is shown in two columns (East Asian wide and fullwidth characters).
bool is_wide(char32_t code_point);

// Whether the code point is one that every terminal shows in one column.
bool is_narrow(char32_t code_point);

// What a character is shown as.
struct Glyph {
  char bytes[4];        // what is sent to the terminal
  std::size_t size;     // the number of them used
  std::size_t columns;  // 1 or 2
  bool wide;            // one character two columns wide; else `columns` characters of one column
};

// What is sent to show `glyph`.
inline std::string_view shown(const Glyph& glyph) {
  return {glyph.bytes, glyph.size};
}

// How the character `character` (as character_length cuts it) is shown.
Glyph glyph_of(std::string_view character);

// The columns `text` takes when shown as glyph_of shows its characters, side by side.
std::size_t columns_of(std::string_view text);

}  // namespace console
