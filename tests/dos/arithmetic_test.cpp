// The DOS build's float operations, the same coprocessor instructions (console/dos/runtime/x87.h)
// run on the host's x87 in its initial state, against the host's own binary32 arithmetic: every
// 16-bit integer and a wide sample of 32-bit ones converted, millions of sums and quotients of
// random and chosen operands (zeros, subnormal numbers, ties, overflow, infinities, NaNs). That
// the x87's wider result, stored as a float, is the exact one rounded once is what this shows. A
// NaN result must be a NaN; every other result must be the same bits.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "console/dos/runtime/x87.h"

namespace {

using namespace console::dos;

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
float value(std::uint32_t b) {
  return std::bit_cast<float>(b);
}

// Operands worth meeting: the edges of every range, and values a rounding turns on.
std::vector<std::uint32_t> chosen_operands() {
  std::vector<std::uint32_t> v = {
      0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x007fffff, 0x007ffffe, 0x00400000,
      0x00800000, 0x00800001, 0x00ffffff, 0x01000000, 0x33800000, 0x33800001, 0x337fffff,
      0x34000000, 0x3f800000, 0x3f800001, 0x3f7fffff, 0x3fc00000, 0x40000000, 0x4b000000,
      0x4b7fffff, 0x4b800000, 0x46fffe00, 0x7f000000, 0x7f7fffff, 0x7f7ffffe, 0x7f800000,
      0x7f800001, 0x7fc00000, 0x7fffffff, 0x3eaaaaab, 0x40490fdb, 0x47000000, 0x46fffe00};
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(v[i] | 0x80000000u);
  return v;
}

// A random float: any bits, or a narrow range of exponents where additions cancel and
// quotients stay normal, or a subnormal one.
std::uint32_t random_operand(std::mt19937& random, std::uint32_t near) {
  switch (random() % 4) {
    case 0:
      return static_cast<std::uint32_t>(random());
    case 1: {  // within a few binades of `near`, either sign
      const int shift = static_cast<int>(random() % 60) - 30;
      const std::uint32_t exponent = (near >> 23) & 0xff;
      const auto e =
          static_cast<std::uint32_t>(std::clamp(static_cast<int>(exponent) + shift / 10, 0, 254));
      return (static_cast<std::uint32_t>(random()) & 0x807fffffu) | e << 23;
    }
    case 2:
      return static_cast<std::uint32_t>(random()) & 0x807fffffu;  // subnormal
    default:  // a small integer's float, with the low bits that make ties
      return bits(static_cast<float>(static_cast<int>(random() % 65536) - 32768)) ^
             (static_cast<std::uint32_t>(random()) & 3);
  }
}

void expect_same(std::uint32_t got, float expected, std::uint32_t a, std::uint32_t b,
                 const char* what, int& failures) {
  const bool same = std::isnan(expected) ? std::isnan(value(got)) : got == bits(expected);
  if (!same && ++failures <= 10) {
    ADD_FAILURE() << what << std::hex << " of 0x" << a << " and 0x" << b << ": 0x" << got
                  << ", the processor's 0x" << bits(expected);
  }
}

template <class Ours, class Theirs>
void check_operation(const char* what, Ours ours, Theirs theirs) {
  int failures = 0;
  const std::vector<std::uint32_t> chosen = chosen_operands();
  for (const std::uint32_t a : chosen) {
    for (const std::uint32_t b : chosen) {
      expect_same(ours(a, b), theirs(value(a), value(b)), a, b, what, failures);
    }
  }
  std::mt19937 random(12345);
  for (int i = 0; i < 4'000'000; ++i) {
    const auto a = random_operand(random, 0x3f800000u);
    const auto b = random_operand(random, a);
    expect_same(ours(a, b), theirs(value(a), value(b)), a, b, what, failures);
  }
  EXPECT_EQ(failures, 0);
}

// The coprocessor as the DOS program's start-up leaves it (FNINIT): rounding to nearest, 64-bit
// precision, every exception masked.
class dos_float : public ::testing::Test {
 protected:
  void SetUp() override { asm volatile("fninit"); }
};

TEST_F(dos_float, AddIsRoundedToNearestEven) {
  check_operation("sum", x87_add, [](float a, float b) { return a + b; });
}

TEST_F(dos_float, DivideIsRoundedToNearestEven) {
  check_operation("quotient", x87_divide, [](float a, float b) { return a / b; });
}

TEST_F(dos_float, DividingSmallSumsByEveryCountGivesTheProcessorsQuotient) {
  // The divisions the dialogue makes: a sum of grades by a 16-bit count.
  int failures = 0;
  for (int n = -32768; n <= 32767; ++n) {
    for (const float s : {1.0f, 5.0f, 7.0f, -13.0f, 32767.0f, 16777216.0f, 1.0e9f}) {
      const float d = static_cast<float>(n);
      expect_same(x87_divide(bits(s), bits(d)), s / d, bits(s), bits(d), "quotient", failures);
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(dos_float, EverySixteenBitIntegerConvertsExactly) {
  for (int i = -32768; i <= 32767; ++i) {
    ASSERT_EQ(x87_from_int(i), bits(static_cast<float>(i))) << i;
  }
}

TEST_F(dos_float, ThirtyTwoBitIntegersRoundToNearestEven) {
  std::vector<std::uint32_t> samples;
  for (std::uint64_t u = 0; u <= 0xffffffffu; u += 4099)
    samples.push_back(static_cast<std::uint32_t>(u));
  for (int p = 0; p < 32; ++p) {
    for (int d = -300; d <= 300; ++d) samples.push_back((1u << p) + static_cast<std::uint32_t>(d));
  }
  for (std::uint32_t top = 1u << 24; top != 0; top <<= 1) {  // the ties, just above 2^24
    for (std::uint32_t k = 0; k < 64; ++k) samples.push_back(top + k * (top >> 24) / 2);
  }
  for (const std::uint32_t u : samples) {
    const auto i = static_cast<std::int32_t>(u);
    ASSERT_EQ(x87_from_int(i), bits(static_cast<float>(i))) << i;
  }
}

}  // namespace
