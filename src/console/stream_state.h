#pragma once

// The state bits that both console streams carry.

namespace console {

using iostate = unsigned;
inline constexpr iostate goodbit = 0;
inline constexpr iostate eofbit = 1;   // the input has ended
inline constexpr iostate failbit = 2;  // no number where one had to begin
inline constexpr iostate badbit =
    4;  // the stream is lost: input ended inside a number, or output failed

}  // namespace console
