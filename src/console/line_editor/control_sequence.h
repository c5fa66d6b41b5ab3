#pragma once

// A control sequence with one number, ESC [ n and a final byte: the cursor motions and the erase
// the line editor sends (line_view.h lists them).

#include <cstddef>

#include "console/streams/output_stream.h"

namespace console {

void control_sequence(std::size_t n, char final_byte, Writer& out);

}  // namespace console
