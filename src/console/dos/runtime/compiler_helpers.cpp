// The functions that the compiler's code calls for what the 386 does not do in one instruction:
// the float operations (the program is built without the coprocessor, so that each result is
// rounded to single precision). These are the ones the program's code makes: a sum, a quotient
// and an integer made a float; should it come to need another, the link fails and names it.
// Each one hands over to soft_float.cpp.

#include <bit>
#include <cstdint>

#include "console/dos/runtime/soft_float.h"

namespace {

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
float value(std::uint32_t b) {
  return std::bit_cast<float>(b);
}

}  // namespace

// The names are the compiler's, reserved to the implementation, which this file is part of.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

float __addsf3(float a, float b) {
  return value(console::dos::float_add(bits(a), bits(b)));
}
float __divsf3(float a, float b) {
  return value(console::dos::float_divide(bits(a), bits(b)));
}
float __floatsisf(std::int32_t i) {
  return value(console::dos::float_from_int(i));
}
}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
