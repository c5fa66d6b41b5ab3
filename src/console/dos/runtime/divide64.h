#pragma once

// Division of 64-bit integers with 32-bit operations only: the 386 divides at most 64 bits by 32.
// The compiler calls this for a 64-bit unsigned /, the only 64-bit division the program makes.

#include <cstdint>

namespace console::dos {

struct Quotient64 {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// `divisor` must not be 0.
Quotient64 divide(std::uint64_t dividend, std::uint64_t divisor);

}  // namespace console::dos
