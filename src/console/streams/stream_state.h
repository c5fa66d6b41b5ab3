#pragma once

// The state bits that both console streams carry, and the byte that ends the input.

namespace console {

using iostate = unsigned;
inline constexpr iostate goodbit = 0;
inline constexpr iostate eofbit = 1;   // the input has ended
inline constexpr iostate failbit = 2;  // no number where one had to begin
// The stream is lost: the input ended inside a number, or the output failed.
inline constexpr iostate badbit = 4;

// Ctrl+Z, the DOS console's end-of-input key: read by `cin`, it ends the input for good; and the
// code a read of a key gives once the input has ended.
inline constexpr unsigned char kEndOfInput = 26;

}  // namespace console
