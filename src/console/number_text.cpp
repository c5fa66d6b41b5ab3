#include "console/number_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace console {
namespace {

// The float's bits: the sign, 8 bits of biased exponent, 23 of fraction.
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7f800000u;  // above it, with any sign: NaN
constexpr unsigned kFractionBits = 23;

// The bits of the smallest float not below 0.0001. The float nearest to 0.0001 lies just under it
// (9.99999974e-05), so this is its successor; a magnitude is written in fixed notation exactly
// when it is at least this value. As the bits of a positive float grow with its value, comparing
// them compares the values. Tests check it against the exact decimal expansion.
constexpr std::uint32_t kSmallestFixedBits = 0x38d1b718u;

constexpr std::uint32_t kTenThousand = 10000;
constexpr std::uint32_t kMillion = 1000000;
constexpr std::uint32_t kBillion = 1000 * kMillion;

// The magnitude of a finite float, exactly, as a binary fixed-point number of 32-bit limbs: five
// below the point and five above it, least significant first. A float is m * 2^q with m < 2^24
// and -149 <= q <= 104: its lowest bit lies at most 149 places below the point and its highest
// less than 128 above it, so 160 bits on each side hold every float (the integer part needs only
// four limbs; the fifth is there for the high half of the shift that places m). That is more
// than one 64-bit integer holds, and it is needed: the seven digits of a float near the smallest
// ones are decided by a remainder of some hundred bits. Each step below works on one limb at a
// time, in 64 bits.
class ExactMagnitude {
 public:
  // m * 2^(place - 160): m with its lowest bit at `place`, counted from the bottom of the fraction.
  ExactMagnitude(std::uint32_t m, unsigned place) : low_(std::min(place / 32, kPoint)) {
    const std::uint64_t placed = std::uint64_t{m} << (place % 32);  // below 2^(24 + 31)
    limb_[place / 32] = static_cast<std::uint32_t>(placed);
    limb_[place / 32 + 1] = static_cast<std::uint32_t>(placed >> 32);
  }

  // Multiplies the fraction by `factor`, at most 10^9, and gives what crosses the point: the
  // next decimals, as many as the factor has zeros. Each limb times the factor plus the carry
  // into it is below 2^32 * factor <= 2^62; the carry out is its part above 32 bits.
  std::uint32_t times(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (unsigned i = low_; i < kPoint; ++i) {
      const std::uint64_t part = std::uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<std::uint32_t>(part);
      carry = part >> 32;
    }
    return static_cast<std::uint32_t>(carry);
  }

  // Divides the integer part by 10^4 and gives the remainder: its last four digits. Each limb is
  // divided in two halves of 16 bits, the remainder carried into a half being below 10^4 < 2^14,
  // so that every division is one of 32 bits by 32: a single instruction on every target, the
  // 386 of the DOS build included, which has no division of 64 bits.
  std::uint32_t divide_whole_by_10000() {
    std::uint32_t remainder = 0;
    for (unsigned i = kLimbs; i-- > kPoint;) {
      if ((remainder | limb_[i]) == 0) continue;  // a zero in front, which stays one
      const std::uint32_t high = remainder << 16 | limb_[i] >> 16;
      const std::uint32_t low = (high % kTenThousand) << 16 | (limb_[i] & 0xffff);
      limb_[i] = (high / kTenThousand) << 16 | low / kTenThousand;
      remainder = low % kTenThousand;
    }
    return remainder;
  }

  [[nodiscard]] bool whole_is_zero() const { return !any_bit(kPoint, kLimbs); }

  // Adds `n` to the integer part: a digit that a product carried across the point, or the one a
  // rounding carried out of the decimals. Either is added to an integer part below 2^24 (only a
  // magnitude with a fraction rounds, and that is below 2^24), so it stays in the lowest limb.
  void add_to_whole(std::uint32_t n) { limb_[kPoint] += n; }

  // Whether the digits taken so far, the last of them `last_digit`, round up: adding 5 units of
  // the next decimal carries into them when the fraction left is at least one half. When it is
  // exactly one half (a magnitude that is an odd multiple of 1/128, at the sixth decimal of
  // fixed notation) they go to the even neighbour, as the C++ library's conversion does.
  [[nodiscard]] bool rounds_up(std::uint32_t last_digit) const {
    constexpr std::uint32_t kHalf = 0x80000000u;
    if (limb_[kPoint - 1] != kHalf) return limb_[kPoint - 1] > kHalf;
    return any_bit(0, kPoint - 1) || last_digit % 2 != 0;  // beyond one half, or a tie
  }

 private:
  // Whether a limb from `first` up to `last` (excluded) holds a bit. (A loop, where the
  // library's search would be unrolled: this is no inner loop, and the code stays small.)
  [[nodiscard]] bool any_bit(unsigned first, unsigned last) const {
    std::uint32_t bits = 0;
    for (unsigned i = first; i < last; ++i) bits |= limb_[i];
    return bits != 0;
  }

  static constexpr unsigned kPoint = 5;
  static constexpr unsigned kLimbs = 2 * kPoint;
  std::uint32_t limb_[kLimbs] = {};
  // The lowest limb of the fraction that may hold a bit, or kPoint when none does. The limbs
  // below it are zero and stay so, as a product carries only upwards: leaving them out of the
  // products only saves time.
  unsigned low_;
};

// Writes n in decimal backwards, its last digit just before `end`, with zeros in front of it up
// to `width` digits, and gives where its first digit went.
char* digits_ending_at(std::uint32_t n, unsigned width, char* end) {
  char* first = end;
  do {
    *--first = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 || end - first < static_cast<std::ptrdiff_t>(width));
  return first;
}

// Writes n in decimal, with zeros in front of it up to `width` digits.
char* write_digits(std::uint32_t n, unsigned width, char* out) {
  char digits[10];  // 2^32 has ten
  char* const end = digits + sizeof digits;
  for (const char* d = digits_ending_at(n, width, end); d != end; ++d) *out++ = *d;
  return out;
}

// Writes "." and the six decimals of `millionths` less their trailing zeros; nothing when all
// six are zero.
char* write_decimals(std::uint32_t millionths, char* out) {
  if (millionths == 0) return out;
  unsigned width = 6;
  for (; millionths % 10 == 0; --width) millionths /= 10;
  *out++ = '.';
  return write_digits(millionths, width, out);
}

// Fixed notation: the integer part, and six decimals rounded.
char* write_fixed(ExactMagnitude& magnitude, char* out) {
  std::uint32_t millionths = magnitude.times(kMillion);
  if (magnitude.rounds_up(millionths % 10) && ++millionths == kMillion) {
    millionths = 0;
    magnitude.add_to_whole(1);
  }
  // The integer part in groups of four digits, from the end: below 2^128 < 10^40, it has at
  // most ten of them.
  std::uint32_t groups[10];
  unsigned count = 0;
  do {
    groups[count++] = magnitude.divide_whole_by_10000();
  } while (!magnitude.whole_is_zero());
  out = write_digits(groups[--count], 1, out);
  while (count > 0) out = write_digits(groups[--count], 4, out);
  return write_decimals(millionths, out);
}

// Scientific notation, for a magnitude below 0.0001 (so its integer part is zero): the magnitude
// is multiplied by a power of ten that brings its first digit that is not zero, the XX-th after
// the point, before the point; then it is written as in fixed notation, d.dddddd, and e-XX after
// it. XX lies between 45 (the smallest float, 1.4e-45) and 4: a d.dddddd that rounds up to 10
// (9.99999974e-05, the float nearest to 0.0001, does) is written 1, and the exponent made one
// less. The exponent is therefore always negative, of two digits.
char* write_scientific(ExactMagnitude& magnitude, char* out) {
  // The zeros in front: nine at a time as long as nine follow, then those in front of the first
  // digit of the next nine, which are not all zero.
  unsigned exponent = 1;
  std::uint32_t next_nine = 0;
  for (ExactMagnitude ahead = magnitude; (next_nine = ahead.times(kBillion)) == 0;
       magnitude = ahead) {
    exponent += 9;
  }
  std::uint32_t scale = 10;
  for (std::uint32_t below = kBillion / 10; next_nine < below; below /= 10) {
    scale *= 10;
    ++exponent;
  }
  magnitude.add_to_whole(magnitude.times(scale));
  char* const first = out;
  out = write_fixed(magnitude, out);
  if (out - first == 2) {  // "10"
    out = first + 1;
    --exponent;
  }
  *out++ = 'e';
  *out++ = '-';
  return write_digits(exponent, 2, out);
}

}  // namespace

// Only decimal is ever written, and this is all of it: a library conversion brings every base
// along, with its tables. The digits are written backwards, from the end of `room`.
std::string_view int16_text(std::int16_t value, char (&room)[kNumberTextSize]) {
  char* const end = room + kNumberTextSize;
  const auto bits = static_cast<std::uint16_t>(value);
  char* first = digits_ending_at(static_cast<std::uint16_t>(value < 0 ? 0u - bits : bits), 1, end);
  if (value < 0) *--first = '-';
  return {first, static_cast<std::size_t>(end - first)};
}

// Everything is decided from the float's bits, and the digits are worked out with integers
// alone: the same text on every system, whether or not it has floating-point conversions.
std::string_view float_text(float value, char (&room)[kNumberTextSize]) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t magnitude = bits & ~kSignBit;
  char* last = room;
  if (magnitude > kInfinityBits) {
    last = std::copy_n("nan", 3, last);
  } else if (magnitude == 0) {
    *last++ = '0';
  } else {
    if ((bits & kSignBit) != 0) *last++ = '-';
    if (magnitude == kInfinityBits) {
      last = std::copy_n("inf", 3, last);
    } else {
      // A normal float is (2^23 + fraction) * 2^(biased - 150); a subnormal one, with a biased
      // exponent of 0, is fraction * 2^-149, as if it were 1. The lowest bit of m therefore lies
      // at place biased + 10 (at least 1 + 10) of the fixed-point number, whose point is at 160.
      const std::uint32_t biased = magnitude >> kFractionBits;
      const std::uint32_t fraction = magnitude & ((1u << kFractionBits) - 1);
      const std::uint32_t m = biased != 0 ? fraction | 1u << kFractionBits : fraction;
      ExactMagnitude exact(m, std::max<std::uint32_t>(biased, 1) + 10);
      last = magnitude >= kSmallestFixedBits ? write_fixed(exact, last)
                                             : write_scientific(exact, last);
    }
  }
  return {room, static_cast<std::size_t>(last - room)};
}

}  // namespace console
