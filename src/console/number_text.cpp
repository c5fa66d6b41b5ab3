#include "console/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace console {
namespace {

// The smallest float not below 0.0001. The float nearest to 0.0001 lies just under it
// (9.99999974e-05), so this is its successor; a magnitude is written in fixed notation exactly
// when it is at least this value. Tests check it against the exact decimal expansion.
constexpr float kSmallestFixed = std::bit_cast<float>(0x38d1b718u);

std::string_view copy(const char* text, char* room) {
  const std::size_t size = std::strlen(text);
  std::memcpy(room, text, size);
  return {room, size};
}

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
  if (std::isnan(value)) return copy("nan", room);
  if (value == 0) return copy("0", room);
  char* first = room;
  if (std::signbit(value)) *first++ = '-';
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude))
    return {room, static_cast<std::size_t>(copy("inf", first).end() - room)};

  // to_chars rounds the exact binary value to six decimals, so no digit of ours is guessed.
  const auto notation =
      magnitude < kSmallestFixed ? std::chars_format::scientific : std::chars_format::fixed;
  const auto result =
      std::to_chars(first, room + kNumberTextSize, static_cast<double>(magnitude), notation, 6);
  char* const last = drop_trailing_zeros(first, result.ptr);
  return {room, static_cast<std::size_t>(last - room)};
}

}  // namespace console
