#include "console/dos/runtime/divide64.h"

#include <bit>

namespace console::dos {

Quotient64 divide(std::uint64_t dividend, std::uint64_t divisor) {
  if (dividend < divisor) return {0, dividend};
  if ((dividend >> 32) == 0) {  // both fit in 32 bits: one division of the processor's
    const auto n = static_cast<std::uint32_t>(dividend);
    const auto d = static_cast<std::uint32_t>(divisor);
    return {n / d, n % d};
  }
  // Long division, one bit at a time, from the divisor's place under the dividend's top bit.
  const int shift = std::countl_zero(divisor) - std::countl_zero(dividend);
  std::uint64_t d = divisor << shift;
  std::uint64_t quotient = 0;
  std::uint64_t remainder = dividend;
  for (int i = 0; i <= shift; ++i) {
    quotient <<= 1;
    if (remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
    d >>= 1;
  }
  return {quotient, remainder};
}

}  // namespace console::dos
