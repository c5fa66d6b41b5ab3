#include "float_oracle/float_oracle.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace oracle {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kMillion = 1000000;
constexpr std::uint64_t kTenMillion = 10 * kMillion;

// 5^0 to 5^55, the largest power of five below 2^128.
constexpr int kLargestPowerOfFive = 55;
constexpr std::array<u128, kLargestPowerOfFive + 1> powers_of_five() {
  std::array<u128, kLargestPowerOfFive + 1> powers{};
  powers[0] = 1;
  for (int p = 1; p <= kLargestPowerOfFive; ++p) {
    powers[static_cast<std::size_t>(p)] = powers[static_cast<std::size_t>(p) - 1] * 5;
  }
  return powers;
}
constexpr auto kPowersOfFive = powers_of_five();

// n / 2^shift, cut to an integer (`floor`) and rounded to the nearest one both ways a tie can
// go: `up` takes a remainder of exactly one half up, `down` keeps it down. They differ only for
// such a tie. A shift of 0 or less leaves nothing to round.
struct Rounded {
  std::uint64_t floor;
  std::uint64_t down;
  std::uint64_t up;
};
Rounded divide_by_power_of_two(u128 n, int shift) {
  if (shift <= 0) {
    if (shift < -63 || (n << -shift) >> -shift != n) std::abort();
    const auto exact = static_cast<std::uint64_t>(n << -shift);
    return {exact, exact, exact};
  }
  if (shift > 128) return {0, 0, 0};  // n < 2^128 is below half of 2^shift
  if (shift == 128) {
    const u128 half = u128{1} << 127;
    return {0, n > half ? 1u : 0u, n >= half ? 1u : 0u};
  }
  const auto floor = static_cast<std::uint64_t>(n >> shift);
  const u128 remainder = n & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  return {floor, floor + (remainder > half ? 1 : 0), floor + (remainder >= half ? 1 : 0)};
}

class TextBuilder {
 public:
  TextBuilder(std::array<char, 32>& room, std::size_t& size) : room_(room), size_(size) {}

  void put(char c) {
    if (size_ == room_.size()) std::abort();
    room_[size_++] = c;
  }
  void put(std::string_view text) {
    for (const char c : text) put(c);
  }
  void put_decimal(std::uint64_t n, int at_least_digits = 1) {
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0 || count < at_least_digits);
    while (count > 0) put(digits[--count]);
  }
  // "." and the six decimals of `millionths`, less their trailing zeros; nothing when all are 0.
  void put_decimals(std::uint64_t millionths) {
    if (millionths == 0) return;
    int digits = 6;
    while (millionths % 10 == 0) {
      millionths /= 10;
      --digits;
    }
    put('.');
    put_decimal(millionths, digits);
  }

 private:
  std::array<char, 32>& room_;
  std::size_t& size_;
};

// The digits of a magnitude in one notation: `count` units of the sixth decimal, and for
// scientific notation the power of ten that the first digit stands for.
struct Digits {
  bool scientific;
  int exponent;
  std::uint64_t count;
};

void write(std::array<char, 32>& room, std::size_t& size, bool negative, Digits digits) {
  TextBuilder text(room, size);
  if (negative) text.put('-');
  if (!digits.scientific) {
    text.put_decimal(digits.count / kMillion);
    text.put_decimals(digits.count % kMillion);
    return;
  }
  if (digits.count == kTenMillion) {  // rounding carried d up to 10
    digits.count = kMillion;
    ++digits.exponent;
  }
  text.put_decimal(digits.count / kMillion);
  text.put_decimals(digits.count % kMillion);
  text.put('e');
  text.put(digits.exponent < 0 ? '-' : '+');
  text.put_decimal(
      static_cast<std::uint64_t>(digits.exponent < 0 ? -digits.exponent : digits.exponent), 2);
}

// m * 5^p, or nothing when it does not fit in 128 bits.
bool times_power_of_five(std::uint64_t m, int p, u128& product) {
  if (p < 0 || p > kLargestPowerOfFive) return false;
  const u128 power = kPowersOfFive[static_cast<std::size_t>(p)];
  if (m != 0 && power > ~u128{0} / m) return false;
  product = power * m;
  return true;
}

}  // namespace

ExactText exact_text(float value) {
  ExactText exact;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7fffffffu;

  if (magnitude > 0x7f800000u || magnitude == 0) {  // NaN, or a zero of either sign
    const std::string_view text = magnitude == 0 ? "0" : "nan";
    TextBuilder(exact.up, exact.up_size).put(text);
    TextBuilder(exact.down, exact.down_size).put(text);
    return exact;
  }
  if (magnitude >= kTenMillionBits) std::abort();

  // The magnitude is m * 2^-s exactly: a normal float has the hidden bit and a biased exponent
  // from 1 on, a subnormal one neither, and s = 149 for both at the bottom. Below ten million
  // the biased exponent is at most 150, so s >= 0.
  const std::uint32_t biased = magnitude >> 23;
  const std::uint64_t m = (magnitude & 0x7fffffu) | (biased != 0 ? 0x800000u : 0u);
  const int s = biased != 0 ? 150 - static_cast<int>(biased) : 149;

  // Fixed notation from 10^-4 up: m * 2^-s >= 10^-4 exactly when m * 10^4 >= 2^s. As m < 2^24,
  // m * 10^4 < 2^38, so for s >= 38 the value is below 10^-4 whatever m is.
  const bool fixed = s < 38 && m * 10000 >= (std::uint64_t{1} << s);

  Digits down{};
  Digits up{};
  if (fixed) {
    // The value times 10^6 is m * 15625 * 2^6 / 2^s = (m * 15625) / 2^(s - 6), below 2^44.
    // Its fraction is exactly one half when m * 15625 = odd * 2^(s - 7), that is when m * 2^-s is
    // an odd multiple of 2^-7: the exact ties are the odd multiples of 1/128.
    const Rounded count = divide_by_power_of_two(u128{m} * 15625, s - 6);
    down = {false, 0, count.down};
    up = {false, 0, count.up};
  } else {
    // Scientific notation: find e with 10^e <= m * 2^-s < 10^(e+1), that is with the value times
    // 10^(6-e) in [10^6, 10^7). With p = 6 - e that product is (m * 5^p) / 2^(s - p).
    //
    // m * 5^p fits in 128 bits for the right e: a normal float here has e >= -38, so p <= 44
    // and m * 5^p < 2^24 * 5^44 < 2^127; a subnormal one has m < 10^(e+1) * 2^149, so
    // m * 5^p < 10 * 5^6 * 2^(149+e) < 2^128 for e <= -39 (and below 2^126 for e = -38).
    // A product past 2^128 thus means p >= 45 and s <= 149, and a scaled value of at least
    // 2^(128 - 149 + 45) = 2^24 > 10^7: e is too small.
    //
    // No exact tie can occur: the fraction of m * 5^p / 2^(s-p) is one half only when m is an
    // odd multiple of 2^(s-p-1), that is when the value is an odd multiple of 2^(e-7). Such a
    // value is at least 2^(e-7), which is not below 10^(e+1) for any e <= -5: at e = -5,
    // 2^-12 > 10^-4, and each step down in e halves the one but divides the other by ten.
    // The oracle still takes the remainder both ways, as for fixed notation.
    //
    // The search for e starts from an estimate of the binary magnitude and moves by one until
    // the scaled value has seven digits; e stays at -5 or below, as the value is below 10^-4,
    // so p >= 11 and a product of m * 5^p not divided by 2 at all is above 10^7.
    const double binary_exponent = static_cast<double>(std::bit_width(m)) - 1 - s;
    int e = std::min(-5, static_cast<int>(binary_exponent * 0.30103) - 1);
    for (int tries = 0;; ++tries) {
      if (tries > 100 || e > -5) std::abort();
      const int p = 6 - e;
      u128 scaled;
      if (!times_power_of_five(m, p, scaled) || s - p <= 0) {  // too many digits: e too small
        ++e;
        continue;
      }
      const Rounded count = divide_by_power_of_two(scaled, s - p);
      if (count.floor >= kTenMillion) {
        ++e;
      } else if (count.floor < kMillion) {
        --e;
      } else {
        down = {true, e, count.down};
        up = {true, e, count.up};
        break;
      }
    }
  }
  write(exact.down, exact.down_size, negative, down);
  write(exact.up, exact.up_size, negative, up);
  return exact;
}

}  // namespace oracle
