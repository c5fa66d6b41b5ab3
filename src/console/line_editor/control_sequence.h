#pragma once

// The control sequences the program sends, named once: the line editor's (line_view.h and
// redraw.h list what each does) and the screen clear of the devices that have such a terminal.

#include <cstddef>
#include <string_view>

#include "console/streams/output_stream.h"

namespace console {

inline constexpr std::string_view kEraseBelow = "\x1b[J";          // ESC [ J
inline constexpr std::string_view kAskCursor = "\x1b[6n";          // ESC [ 6 n
inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";  // ESC [ H, ESC [ 2 J

// ESC [ n and a final byte: the cursor motions A, B, C and D.
void control_sequence(std::size_t n, char final_byte, Writer& out);

}  // namespace console
