#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

// Room enough for any text below: the widest is a float near 3.4e38 in fixed notation.
inline constexpr std::size_t kNumberTextSize = 64;

// The decimal text of a 16-bit integer: "-" before a negative value, no "+", no fill.
std::string_view int16_text(std::int16_t value, char (&room)[kNumberTextSize]);

// The text of a float as the console writes it. The value is taken exactly, as its double.
// From 0.0001 up it is written with six decimals, rounded; below, as d.dddddde-XX with six
// decimals in the mantissa; in both, trailing zeros of the decimals are dropped, and the "."
// with them when none is left. Which of the two is decided by the value itself, before any
// rounding: 9.99999974e-05, the float nearest to 0.0001, is written 1e-04. A zero of either sign
// is written 0; a negative value gets a "-"; NaN is written nan and infinities inf.
std::string_view float_text(float value, char (&room)[kNumberTextSize]);

}  // namespace console
