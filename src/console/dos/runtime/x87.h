#pragma once

// The float operations that the program makes, on the coprocessor (an x87: a 387, or a 486's
// own), each on binary32 operands in memory and with its result stored as a binary32.
//
// The coprocessor works in its own precision (64 bits of significand, as FNINIT leaves it; DOSBox
// emulates it with the 53 of a double) and rounds to nearest, ties to even; the store rounds
// again, to the float's 24 bits. For a sum, a quotient or a conversion that is the same as
// rounding the exact result once, subnormal results included: a precision of 2 * 24 + 2 bits or
// more before the store is enough for that. A conversion of an integer is exact before the store.
// NaNs, infinities and zeros are the coprocessor's own (0/0 gives its default NaN, FFC00000h).
//
// The same instructions run on the host, whose tests check them against its own arithmetic.

#include <cstdint>

namespace console::dos {

inline std::uint32_t x87_add(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  asm("flds %1\n\tfadds %2\n\tfstps %0" : "=m"(sum) : "m"(a), "m"(b));
  return sum;
}

inline std::uint32_t x87_divide(std::uint32_t a, std::uint32_t b) {
  std::uint32_t quotient = 0;
  asm("flds %1\n\tfdivs %2\n\tfstps %0" : "=m"(quotient) : "m"(a), "m"(b));
  return quotient;
}

inline std::uint32_t x87_from_int(std::int32_t i) {
  std::uint32_t f = 0;
  asm("fildl %1\n\tfstps %0" : "=m"(f) : "m"(i));
  return f;
}

}  // namespace console::dos
