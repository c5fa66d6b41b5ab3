#include "console/dos/runtime/soft_float.h"

#include <bit>
#include <utility>

namespace console::dos {
namespace {

constexpr std::uint32_t kSign = 0x80000000u;
constexpr std::uint32_t kMagnitude = 0x7fffffffu;
constexpr std::uint32_t kInfinity = 0x7f800000u;
constexpr std::uint32_t kQuiet = 0x00400000u;
constexpr std::uint32_t kDefaultNan = 0xffc00000u;
constexpr std::uint32_t kHidden = 0x00800000u;  // the significand's leading 1 of a normal number

bool is_nan(std::uint32_t a) {
  return (a & kMagnitude) > kInfinity;
}
int exponent_of(std::uint32_t a) {
  return static_cast<int>((a >> 23) & 0xff);
}

// Shifts right, keeping a 1 in the lowest bit if any 1 was shifted out.
std::uint32_t shift_right_sticky(std::uint32_t x, int count) {
  if (count <= 0) return x;
  if (count >= 32) return x != 0 ? 1 : 0;
  return (x >> count) | ((x << (32 - count)) != 0 ? 1 : 0);
}

// The float nearest to sig * 2^(exponent - 157), ties to even: a normal result has its leading
// 1 at bit 30 of `sig` and `exponent` as its biased exponent; seven bits below the 24 kept ones
// decide the rounding, the lowest of them sticky. `sig` must lie in [2^30, 2^31).
std::uint32_t round_and_pack(std::uint32_t sign, int exponent, std::uint32_t sig) {
  if (exponent >= 0xff) return sign | kInfinity;
  bool subnormal = false;
  if (exponent <= 0) {
    sig = shift_right_sticky(sig, 1 - exponent);
    exponent = 0;
    subnormal = true;
  }
  std::uint32_t kept = sig >> 7;
  const std::uint32_t rest = sig & 0x7f;
  if (rest > 0x40 || (rest == 0x40 && (kept & 1) != 0)) ++kept;
  if (subnormal) return sign | kept;  // a carry into bit 23 makes it the smallest normal
  if (kept == (kHidden << 1)) {
    kept >>= 1;
    ++exponent;
    if (exponent >= 0xff) return sign | kInfinity;
  }
  return sign | static_cast<std::uint32_t>(exponent) << 23 | (kept & ~kHidden);
}

// The significand with its leading 1 (none for a subnormal number) and the exponent that goes
// with it (1 for a subnormal number, as for the smallest normal ones).
struct Unpacked {
  std::uint32_t sig;
  int exponent;
};

Unpacked unpack(std::uint32_t a) {
  const int e = exponent_of(a);
  const std::uint32_t fraction = a & (kHidden - 1);
  return e == 0 ? Unpacked{fraction, 1} : Unpacked{fraction | kHidden, e};
}

// The same, a subnormal number's significand moved up until its leading 1 is at bit 23.
Unpacked unpack_normalized(std::uint32_t a) {
  Unpacked u = unpack(a);
  const int shift = std::countl_zero(u.sig) - 8;
  u.sig <<= shift;
  u.exponent -= shift;
  return u;
}

std::uint32_t quieted(std::uint32_t a) {
  return a | kQuiet;
}

// The significand moved until its leading 1 is at bit 30, the exponent kept in step.
void normalize(std::uint32_t& sig, int& exponent) {
  const int shift = std::countl_zero(sig) - 1;
  if (shift > 0) {
    sig <<= shift;
  } else if (shift < 0) {
    sig = shift_right_sticky(sig, -shift);
  }
  exponent -= shift;
}

}  // namespace

std::uint32_t float_add(std::uint32_t a, std::uint32_t b) {
  if (is_nan(a)) return quieted(a);
  if (is_nan(b)) return quieted(b);
  if ((a & kMagnitude) == kInfinity) {
    return (b & kMagnitude) == kInfinity && ((a ^ b) & kSign) != 0 ? kDefaultNan : a;
  }
  if ((b & kMagnitude) == kInfinity) return b;
  if ((a & kMagnitude) == 0) return (b & kMagnitude) == 0 ? (a & b) : b;  // -0 only from -0 + -0
  if ((b & kMagnitude) == 0) return a;

  if ((a & kMagnitude) < (b & kMagnitude)) std::swap(a, b);  // a has the larger magnitude
  const std::uint32_t sign = a & kSign;
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  std::uint32_t sig = x.sig << 7;
  const std::uint32_t other = shift_right_sticky(y.sig << 7, x.exponent - y.exponent);
  int exponent = x.exponent;
  if (((a ^ b) & kSign) == 0) {
    sig += other;
  } else {
    sig -= other;
    if (sig == 0) return 0;  // an exact zero difference is +0
  }
  normalize(sig, exponent);
  return round_and_pack(sign, exponent, sig);
}

std::uint32_t float_divide(std::uint32_t a, std::uint32_t b) {
  if (is_nan(a)) return quieted(a);
  if (is_nan(b)) return quieted(b);
  const std::uint32_t sign = (a ^ b) & kSign;
  const bool a_infinite = (a & kMagnitude) == kInfinity;
  const bool b_infinite = (b & kMagnitude) == kInfinity;
  const bool a_zero = (a & kMagnitude) == 0;
  const bool b_zero = (b & kMagnitude) == 0;
  if (a_infinite) return b_infinite ? kDefaultNan : sign | kInfinity;
  if (b_infinite) return sign;
  if (b_zero) return a_zero ? kDefaultNan : sign | kInfinity;
  if (a_zero) return sign;
  Unpacked x = unpack_normalized(a);
  const Unpacked y = unpack_normalized(b);
  int exponent = x.exponent - y.exponent + 127;
  if (x.sig < y.sig) {  // a quotient in [1, 2)
    x.sig <<= 1;
    --exponent;
  }
  // 31 bits of the quotient, one at a time; the remainder stays below 2^25.
  std::uint32_t remainder = x.sig;
  std::uint32_t quotient = 0;
  for (int i = 0; i < 31; ++i) {
    quotient <<= 1;
    if (remainder >= y.sig) {
      remainder -= y.sig;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  return round_and_pack(sign, exponent, quotient | (remainder != 0 ? 1 : 0));
}

std::uint32_t float_from_unsigned(std::uint32_t value) {
  if (value == 0) return 0;
  std::uint32_t sig = value;
  int exponent = 157;
  normalize(sig, exponent);
  return round_and_pack(0, exponent, sig);
}

std::uint32_t float_from_int(std::int32_t value) {
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0 - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  return float_from_unsigned(magnitude) | (negative ? kSign : 0);
}

}  // namespace console::dos
