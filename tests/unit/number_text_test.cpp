#include "console/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "float_oracle/float_oracle.h"

namespace {

std::string text_of(float value) {
  char room[console::kNumberTextSize];
  return std::string(console::float_text(value, room));
}

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

struct FloatCase {
  float value;
  const char* text;
};

TEST(FloatText, WritesSixDecimalsWithTrailingZerosDropped) {
  const FloatCase cases[] = {
      {13.0f / 3.0f, "4.333333"},  // 4.33333349...: six decimals, not six significant digits
      {14.0f / 3.0f, "4.666667"},
      {13.0f / 7.0f, "1.857143"},
      {4.5f, "4.5"},
      {4.0f, "4"},  // no decimal left, no "." either
      {0.5f, "0.5"},
      {0.05f, "0.05"},  // 0.0500000007...
      {1.0f / 3.0f, "0.333333"},
      {99.5f, "99.5"},
      {32767.0f, "32767"},
      {32767.001953125f, "32767.001953"},
      {0.0001234f, "0.000123"},       // 0.000123399993...
      {0.1f, "0.1"},                  // 0.100000001...: the digits beyond the sixth go
      {0.9999999f, "1"},              // rounding carries into the integer part
      {999999.9375f, "999999.9375"},  // the largest float below 10^6
      {9999999.0f, "9999999"},        // the largest float below 10^7
      {0.0000005f, "5e-07"},          // scientific: below 0.0001
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

TEST(FloatText, ChoosesScientificBelowTenToTheMinusFourBeforeRounding) {
  const FloatCase cases[] = {
      {9.999e-05f, "9.999e-05"},                // 9.99900003...e-05
      {1.0e-4f, "1e-04"},                       // 9.99999974...e-05, nearest to 0.0001 but below it
      {from_bits(0x38d1b716), "9.999999e-05"},  // 9.99999902e-05, the float below it: no carry
      {1.0f / 32767.0f, "3.051851e-05"},
      {1.0e-5f, "1e-05"},  // 9.99999975e-06: rounding carries d to 10, e grows
      {5.0e-5f, "5e-05"},  // 4.99999987e-05
      {1.5e-38f, "1.5e-38"},
      {from_bits(0x00800000), "1.175494e-38"},  // the smallest normal float
      {from_bits(0x007fffff), "1.175494e-38"},  // the largest subnormal one
      {from_bits(1), "1.401298e-45"},  // the smallest subnormal: the exponent still has 2 digits
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

// A value exactly halfway between two texts is an odd multiple of 1/128, such as the mean of 128
// grades that add up to one more than a multiple of 128. Either text would do; the one nearer
// to an even last digit is written, as the C++ library's conversion wrote it before.
TEST(FloatText, RoundsExactTiesToTheEvenNeighbour) {
  const FloatCase cases[] = {
      {0.0078125f, "0.007812"},          // 1/128
      {0.0234375f, "0.023438"},          // 3/128
      {0.9921875f, "0.992188"},          // 127/128
      {32767.0078125f, "32767.007812"},  // 32767 + 1/128
      {-0.0078125f, "-0.007812"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

// Beyond what the dialogue can write: every digit of the integer, as far as the largest float.
TEST(FloatText, WritesLargeMagnitudesWithAllTheirDigits) {
  const FloatCase cases[] = {
      {1.0e7f, "10000000"},
      {4294967296.0f, "4294967296"},                      // 2^32
      {18446744073709551616.0f, "18446744073709551616"},  // 2^64
      {1.0e30f, "1000000015047466219876688855040"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

// The boundary the notation turns on, checked against the exact decimal expansion that the C
// library prints for the two floats around 0.0001.
TEST(FloatText, NotationBoundaryIsExactlyOneTenThousandth) {
  const float below = 1.0e-4f;
  const float above = std::nextafter(below, 1.0f);
  char exact[128];
  std::snprintf(exact, sizeof exact, "%.60f", static_cast<double>(below));
  EXPECT_LT(std::strcmp(exact, "0.000100"), 0) << exact;
  std::snprintf(exact, sizeof exact, "%.60f", static_cast<double>(above));
  EXPECT_GT(std::strcmp(exact, "0.000100"), 0) << exact;

  EXPECT_EQ(text_of(below), "1e-04");
  EXPECT_EQ(text_of(above), "0.0001");
}

TEST(FloatText, SignsZerosAndValuesThatAreNotNumbers) {
  const FloatCase cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},  // 0 divided by a negative count
      {-0.5f, "-0.5"},
      {-13.0f / 3.0f, "-4.333333"},
      {-1.0e-4f, "-1e-04"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "nan"},  // 0/0 on most machines has the sign set
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440"},
      {from_bits(0xffc00001), "nan"},  // a NaN with a payload and the sign set
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

// Against the exact digits worked out from the float's bits (float_oracle/). An exact tie (an
// odd multiple of 1/128 at the sixth decimal) may be written either way; the oracle accepts both.
TEST(FloatText, AgreesWithTheExactOracleOverASpreadOfFloats) {
  int ties = 0;
  // Every 4099th float below ten million, positive and negative.
  for (std::uint32_t bits = 1; bits < oracle::kTenMillionBits; bits += 4099) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float value = from_bits(bits | sign);
      const oracle::ExactText exact = oracle::exact_text(value);
      const std::string got = text_of(value);
      EXPECT_TRUE(exact.accepts(got))
          << "bits " << std::hex << (bits | sign) << ": got " << got << ", want " << exact.text();
      if (exact.tie()) ++ties;
    }
  }
  EXPECT_GT(ties, 0);  // the spread reaches the ties too
}

TEST(Int16Text, WritesDecimalWithMinusOnly) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "0"}, {1, "1"}, {-1, "-1"}, {513, "513"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [value, text] : cases) {
    char room[console::kNumberTextSize];
    EXPECT_EQ(console::int16_text(value, room), text);
  }
}

// Every 16-bit integer, against the library's decimal conversion.
TEST(Int16Text, WritesEveryValueAsTheLibraryDoes) {
  for (int i = -32768; i <= 32767; ++i) {
    const auto value = static_cast<std::int16_t>(i);
    char library[8];
    const auto converted = std::to_chars(library, library + sizeof library, value);
    char room[console::kNumberTextSize];
    ASSERT_EQ(console::int16_text(value, room),
              std::string_view(library, static_cast<std::size_t>(converted.ptr - library)))
        << i;
  }
}

}  // namespace
