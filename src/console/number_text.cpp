#include "console/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace console {
namespace {

// The smallest float not below 0.0001. The float nearest to 0.0001 lies just under it
// (9.99999974e-05), so this is its successor; a magnitude is written in fixed notation exactly
// when it is at least this value. Tests check it against the exact decimal expansion.
constexpr float kSmallestFixed = std::bit_cast<float>(0x38d1b718u);

// Drops the trailing zeros of the decimals, and the "." when none is left, keeping any
// exponent that follows them.
char* drop_trailing_zeros(char* first, char* last) {
  char* const point = std::find(first, last, '.');
  if (point == last) return last;
  char* const exponent = std::find(point, last, 'e');
  char* kept = exponent;
  while (kept[-1] == '0') --kept;
  if (kept[-1] == '.') --kept;
  return std::copy(exponent, last, kept);
}

}  // namespace

std::string_view int16_text(std::int16_t value, char (&room)[kNumberTextSize]) {
  const auto result = std::to_chars(room, room + kNumberTextSize, value);
  return {room, static_cast<std::size_t>(result.ptr - room)};
}

std::string_view float_text(float value, char (&room)[kNumberTextSize]) {
  char* last = room;
  if (std::isnan(value)) {
    last = std::copy_n("nan", 3, last);
  } else if (value == 0) {
    *last++ = '0';
  } else {
    if (std::signbit(value)) *last++ = '-';
    const float magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
      last = std::copy_n("inf", 3, last);
    } else {
      // to_chars rounds the exact binary value to six decimals: no digit of ours is guessed.
      const auto notation =
          magnitude < kSmallestFixed ? std::chars_format::scientific : std::chars_format::fixed;
      const auto digits =
          std::to_chars(last, room + kNumberTextSize, static_cast<double>(magnitude), notation, 6);
      last = drop_trailing_zeros(last, digits.ptr);
    }
  }
  return {room, static_cast<std::size_t>(last - room)};
}

}  // namespace console
