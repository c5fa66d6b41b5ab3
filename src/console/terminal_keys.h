#pragma once

#include <cstddef>
#include <span>

namespace console {

// The longest key sequence read as one key; a longer run of bytes is cut there.
inline constexpr std::size_t kLongestKey = 16;

// Whether `bytes`, which a terminal sent for one key press, make a whole key or need more:
//   ESC [ params final     a cursor or function key (final byte 0x40 to 0x7E)
//   ESC [ [ letter         the same keys on the Linux console (F1 to F5)
//   ESC O letter           cursor and function keys in application mode
//   ESC key                the key with Alt held
//   a UTF-8 sequence       a character beyond ASCII, two to four bytes
//   any other byte         a key of its own
// A lone ESC needs more too: whether it is the Escape key is told only by the wait for more.
bool key_is_complete(std::span<const unsigned char> bytes);

// The bytes of a key beyond ASCII, as UTF-8 has them: whether `c` continues a sequence
// (0x80 to 0xBF), and how many bytes the sequence that `lead` begins has (1 for a byte that begins
// none). The line editor cuts keys by the same rule.
bool is_utf8_continuation(unsigned char c);
std::size_t utf8_sequence_length(unsigned char lead);

}  // namespace console
