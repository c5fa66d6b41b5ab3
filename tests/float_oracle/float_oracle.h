#pragma once

// The text a float must be written as, worked out another way than the console does it: from the
// float's bits, with integer arithmetic alone. A float is m * 2^-s with integers m < 2^24 and
// s <= 149, so its decimal digits are exact quotients of integers of at most 128 bits.

#include <array>
#include <cstddef>
#include <string_view>

namespace oracle {

// The magnitudes covered: every float below ten million (the bit pattern of 1e7f, excluded).
inline constexpr unsigned kTenMillionBits = 0x4b189680u;

struct ExactText {
  // The text, with the value rounded up where it lies exactly halfway between two texts.
  std::string_view text() const { return {up.data(), up_size}; }
  // The text rounded down when the value is such a tie; the same as text() otherwise.
  std::string_view tie_text() const { return {down.data(), down_size}; }
  bool tie() const { return text() != tie_text(); }
  bool accepts(std::string_view written) const {
    return written == text() || written == tie_text();
  }

  std::array<char, 32> up{};
  std::array<char, 32> down{};
  std::size_t up_size = 0;
  std::size_t down_size = 0;
};

// The text of `value`, which must be NaN or of magnitude below ten million (anything else aborts):
// from 0.0001 up six decimals, below it d.dddddde-XX, rounded, trailing zeros and a bare "."
// dropped; a zero of either sign is 0, a negative value gets a "-", and NaN is nan.
ExactText exact_text(float value);

}  // namespace oracle
