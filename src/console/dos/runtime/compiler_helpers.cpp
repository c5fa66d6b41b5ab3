// The functions that the compiler's code calls for the float operations, which the program is
// built to make as calls (-msoft-float): a sum, a quotient and an integer made a float. Should
// the program's code come to need another, the link fails and names it.
//
// With a coprocessor, each is one instruction of it, on operands in memory, its result stored as
// a float: that store rounds it to single precision. The coprocessor works with 64 bits of
// significand (DOSBox's with the 53 of a double), and for a sum, a quotient or a conversion a
// result that precise, rounded again to the float's 24 bits, is the exact one rounded once:
// 2 * 24 + 2 bits are enough for that. Without a coprocessor each is the program's own
// arithmetic in integers (soft_float.cpp), exact in the same way.
//
// The compiler passes and takes a float to and from them as its 32 bits in an integer register,
// as it passes every other integer (-mregparm); they are declared so, with integers.

#include <cstdint>

#include "console/dos/runtime/program_start.h"
#include "console/dos/runtime/soft_float.h"

// The names are the compiler's, reserved to the implementation, which this file is part of.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

std::uint32_t __addsf3(std::uint32_t a, std::uint32_t b) {
  if (!console::dos::has_coprocessor) return console::dos::float_add(a, b);
  std::uint32_t sum = 0;
  asm("flds %1\n\tfadds %2\n\tfstps %0" : "=m"(sum) : "m"(a), "m"(b));
  return sum;
}

std::uint32_t __divsf3(std::uint32_t a, std::uint32_t b) {
  if (!console::dos::has_coprocessor) return console::dos::float_divide(a, b);
  std::uint32_t quotient = 0;
  asm("flds %1\n\tfdivs %2\n\tfstps %0" : "=m"(quotient) : "m"(a), "m"(b));
  return quotient;
}

std::uint32_t __floatsisf(std::int32_t i) {
  if (!console::dos::has_coprocessor) return console::dos::float_from_int(i);
  std::uint32_t f = 0;
  asm("fildl %1\n\tfstps %0" : "=m"(f) : "m"(i));
  return f;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
