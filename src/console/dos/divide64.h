#pragma once

// Division of 64-bit integers with 32-bit operations only: the 386 divides at most 64 bits by 32.
// The compiler calls these for every 64-bit / and %.

#include <cstdint>

namespace console::dos {

struct Quotient64 {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// `divisor` must not be 0.
Quotient64 divide(std::uint64_t dividend, std::uint64_t divisor);

struct SignedQuotient64 {
  std::int64_t quotient;   // truncated toward zero
  std::int64_t remainder;  // with the sign of the dividend
};

SignedQuotient64 divide(std::int64_t dividend, std::int64_t divisor);

}  // namespace console::dos
