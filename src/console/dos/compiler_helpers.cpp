// The functions that the compiler's code calls for what the 386 does not do in one instruction:
// 64-bit division, and every float operation (the program is built without the coprocessor, so
// that each result is rounded to single precision). Each one hands over to the arithmetic of
// divide64.cpp and soft_float.cpp.

#include <bit>
#include <cstdint>

#include "console/dos/divide64.h"
#include "console/dos/soft_float.h"

namespace {

using console::dos::divide;
using console::dos::kUnordered;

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

std::uint64_t __udivdi3(std::uint64_t a, std::uint64_t b) {
  return divide(a, b).quotient;
}
std::uint64_t __umoddi3(std::uint64_t a, std::uint64_t b) {
  return divide(a, b).remainder;
}
std::int64_t __divdi3(std::int64_t a, std::int64_t b) {
  return divide(a, b).quotient;
}
std::int64_t __moddi3(std::int64_t a, std::int64_t b) {
  return divide(a, b).remainder;
}

float __addsf3(float a, float b) {
  return value(console::dos::float_add(bits(a), bits(b)));
}
float __subsf3(float a, float b) {
  return value(console::dos::float_subtract(bits(a), bits(b)));
}
float __divsf3(float a, float b) {
  return value(console::dos::float_divide(bits(a), bits(b)));
}
float __floatsisf(std::int32_t i) {
  return value(console::dos::float_from_int(i));
}
float __floatunsisf(std::uint32_t i) {
  return value(console::dos::float_from_unsigned(i));
}

// The comparisons, in the compiler's convention: each gives a value that compares with 0 as the
// operands do, and for a NaN operand one that makes its own test false.
int __eqsf2(float a, float b) {
  return console::dos::float_compare(bits(a), bits(b)) != 0 ? 1 : 0;
}
int __nesf2(float a, float b) {
  return console::dos::float_compare(bits(a), bits(b)) != 0 ? 1 : 0;
}
int __ltsf2(float a, float b) {
  const int c = console::dos::float_compare(bits(a), bits(b));
  return c == kUnordered ? 1 : c;
}
int __lesf2(float a, float b) {
  const int c = console::dos::float_compare(bits(a), bits(b));
  return c == kUnordered ? 1 : c;
}
int __gtsf2(float a, float b) {
  const int c = console::dos::float_compare(bits(a), bits(b));
  return c == kUnordered ? -1 : c;
}
int __gesf2(float a, float b) {
  const int c = console::dos::float_compare(bits(a), bits(b));
  return c == kUnordered ? -1 : c;
}
int __unordsf2(float a, float b) {
  return console::dos::float_compare(bits(a), bits(b)) == kUnordered ? 1 : 0;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
