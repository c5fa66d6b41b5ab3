#pragma once

// IEEE 754 binary32 arithmetic in integers: the program's floats on a PC without a coprocessor,
// and without the 80-bit intermediate values a coprocessor would keep. Every result is the exact
// one rounded to nearest, ties to even, subnormal numbers included. A float is given by its bits.
// A NaN operand gives itself back quieted (the first one when both are NaN); an invalid operation
// (inf - inf, 0/0, inf/inf) gives the default NaN of the PC's processors, 0xFFC00000. Only the
// operations that the program's code makes are here.

#include <cstdint>

namespace console::dos {

std::uint32_t float_add(std::uint32_t a, std::uint32_t b);
std::uint32_t float_divide(std::uint32_t a, std::uint32_t b);
std::uint32_t float_from_int(std::int32_t value);
std::uint32_t float_from_unsigned(std::uint32_t value);

}  // namespace console::dos
