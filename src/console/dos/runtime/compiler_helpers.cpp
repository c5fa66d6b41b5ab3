// The functions that the compiler's code calls for the float operations, which the program is
// built to make as calls (-msoft-float): a sum, a quotient and an integer made a float. Should
// the program's code come to need another, the link fails and names it. Each one is made on the
// coprocessor (x87.h), which the start-up has found before the program runs.
//
// The compiler passes and takes a float to and from them as its 32 bits in an integer register,
// as it passes every other integer (-mregparm); they are declared so, with integers.

#include <cstdint>

#include "console/dos/runtime/x87.h"

// The names are the compiler's, reserved to the implementation, which this file is part of.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

std::uint32_t __addsf3(std::uint32_t a, std::uint32_t b) {
  return console::dos::x87_add(a, b);
}

std::uint32_t __divsf3(std::uint32_t a, std::uint32_t b) {
  return console::dos::x87_divide(a, b);
}

std::uint32_t __floatsisf(std::int32_t i) {
  return console::dos::x87_from_int(i);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
