// The oracle that the whole-range check of the float text trusts, checked on values whose text is
// known, so that it cannot be wrong in silence.

#include "float_oracle/float_oracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

struct KnownText {
  float value;
  const char* text;
  const char* tie_text;  // the other neighbour of an exact tie, or nullptr
};

TEST(FloatOracle, GivesTheKnownTexts) {
  const KnownText cases[] = {
      {13.0f / 3.0f, "4.333333", nullptr},  // 4.33333349...
      {14.0f / 3.0f, "4.666667", nullptr},  // 4.66666651...
      {13.0f / 7.0f, "1.857143", nullptr},  // 1.85714280...
      {1.0f / 3.0f, "0.333333", nullptr},
      {4.5f, "4.5", nullptr},
      {3.75f, "3.75", nullptr},
      {4.0f, "4", nullptr},
      {0.5f, "0.5", nullptr},
      {0.05f, "0.05", nullptr},  // 0.0500000007...
      {99.5f, "99.5", nullptr},
      {32767.0f, "32767", nullptr},
      {32767.001953125f, "32767.001953", nullptr},
      {0.0001234f, "0.000123", nullptr},  // 0.000123399993...
      {0.9999999f, "1", nullptr},         // the carry reaches the integer part
      {0.0009999999f, "0.001", nullptr},
      {9999999.0f, "9999999", nullptr},  // the largest float below ten million
      {8388607.5f, "8388607.5", nullptr},
      {std::nextafter(1.0e-4f, 1.0f), "0.0001", nullptr},  // 0.000100000005...: fixed
      {9.999e-05f, "9.999e-05", nullptr},                  // 9.99900003...e-05
      {1.0e-4f, "1e-04", nullptr},  // 9.99999974...e-05: scientific, rounded up to 1e-04
      {1.0e-5f, "1e-05", nullptr},  // 9.99999975e-06
      {5.0e-7f, "5e-07", nullptr},  // 4.99999987e-07
      {1.0f / 32767.0f, "3.051851e-05", nullptr},
      {1.5e-38f, "1.5e-38", nullptr},
      {std::numeric_limits<float>::min(), "1.175494e-38", nullptr},  // the smallest normal
      {from_bits(0x007fffffu), "1.175494e-38", nullptr},             // the largest subnormal
      {from_bits(1), "1.401298e-45", nullptr},  // the smallest subnormal, 1.40129846e-45
      {from_bits(2), "2.802597e-45", nullptr},
      {from_bits(7), "9.809089e-45", nullptr},
      {from_bits(8), "1.121039e-44", nullptr},
      {0.0f, "0", nullptr},
      {-0.0f, "0", nullptr},
      {-0.5f, "-0.5", nullptr},
      {-13.0f / 3.0f, "-4.333333", nullptr},
      {-1.0e-4f, "-1e-04", nullptr},
      {std::numeric_limits<float>::quiet_NaN(), "nan", nullptr},
      {-std::numeric_limits<float>::quiet_NaN(), "nan", nullptr},
      {from_bits(0x7f800001u), "nan", nullptr},  // a signalling NaN
      // Exact ties: odd multiples of 1/128 lie halfway between two texts.
      {1.0f / 128, "0.007813", "0.007812"},  // 0.0078125
      {3.0f / 128, "0.023438", "0.023437"},  // 0.0234375
      {1.0f + 5.0f / 128, "1.039063", "1.039062"},
      {-1.0f / 128, "-0.007813", "-0.007812"},
      {65535.0f + 127.0f / 128, "65535.992188", "65535.992187"},
  };
  for (const auto& c : cases) {
    const oracle::ExactText exact = oracle::exact_text(c.value);
    EXPECT_EQ(exact.text(), c.text);
    EXPECT_EQ(exact.tie_text(), c.tie_text != nullptr ? c.tie_text : c.text) << c.text;
  }
}

// Halves of a unit of the sixth decimal come only from odd multiples of 1/128; other fractions
// with a power of two below, such as the odd multiples of 1/256, round one way.
TEST(FloatOracle, TiesAreExactlyTheOddMultiplesOfOneHundredTwentyEighth) {
  int ties = 0;
  for (std::uint32_t k = 1; k < 200000; ++k) {
    const oracle::ExactText by_128 = oracle::exact_text(static_cast<float>(k) / 128);
    EXPECT_EQ(by_128.tie(), k % 2 == 1) << k << "/128";
    ties += by_128.tie() ? 1 : 0;
    EXPECT_FALSE(oracle::exact_text(static_cast<float>(2 * k + 1) / 256).tie()) << 2 * k + 1;
  }
  EXPECT_EQ(ties, 100000);
}

TEST(FloatOracle, RefusesMagnitudesFromTenMillionOn) {
  EXPECT_DEATH(oracle::exact_text(1.0e7f), "");
  EXPECT_DEATH(oracle::exact_text(-std::numeric_limits<float>::infinity()), "");
}

}  // namespace
