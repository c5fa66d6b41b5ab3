// The averaging with the standard streams replaced: input from a string, output to a string.

#include "average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "support/dialogue_text.h"
#include "support/string_devices.h"

namespace {
StringReader keyboard("");
StringWriter screen;
}  // namespace

console::output_stream cout{screen, false};
console::input_stream cin{keyboard, &cout};

namespace {

struct Outcome {
  float mean;
  std::string shown;
};

Outcome average_of(std::int16_t count, const std::string& typed) {
  keyboard = StringReader(typed);
  screen = StringWriter();
  cout = console::output_stream(screen, false);
  cin = console::input_stream(keyboard, &cout);
  const float mean = sr_oc(count);
  cout.flush();
  return {mean, screen.all()};
}

struct MeanCase {
  std::int16_t count;
  const char* grades;
  float mean;
};

TEST(Average, MeanOfTheGradesInSinglePrecision) {
  const MeanCase cases[] = {
      {3, "5 4 4", 13.0f / 3.0f},
      {3, "5 5 4", 14.0f / 3.0f},
      {2, "5 4", 4.5f},
      {4, "5 4 3 3", 3.75f},
      {3, "1 0 0", 1.0f / 3.0f},
      {7, "1 2 2 2 2 2 2", 13.0f / 7.0f},
      {2, "-1 2", 0.5f},
      {2, "100 99", 99.5f},
      {2, "32767 32767", 32767.0f},
      {1, "3", 3.0f},
      {2, "010 0x0A", 9.0f},       // octal 8 and hexadecimal 10
      {3, "5 x", 5.0f},            // the failed read keeps 5, added on every remaining pass
      {3, "5", 5.0f},              // the input ends: the same
      {3, "5 4 +", 13.0f / 3.0f},  // ended after a sign: 4 again
      {2, "x", 0.0f},              // nothing was ever read: the grade starts at 0
  };
  for (const auto& c : cases) {
    const Outcome run = average_of(c.count, c.grades);
    EXPECT_EQ(run.mean, c.mean) << c.count << ": " << c.grades;
    EXPECT_EQ(run.shown, support::grade_prompts(c.count)) << c.count << ": " << c.grades;
  }
}

TEST(Average, SumIsRoundedToSinglePrecisionOnEveryPass) {
  // 513 * 32767 = 16809471 lies halfway between two floats; single precision keeps the even one,
  // 16809472, so the mean is 32767.001953125. A sum held wider would give exactly 32767.
  std::string grades;
  for (int i = 0; i < 513; ++i) grades += "32767\n";
  EXPECT_EQ(average_of(513, grades).mean, 32767.001953125f);
}

TEST(Average, NoPassForACountOfZeroOrLess) {
  const Outcome negative = average_of(-2, "5 5");
  EXPECT_EQ(negative.mean, 0.0f);
  EXPECT_TRUE(std::signbit(negative.mean));  // 0 / -2: a zero with the sign set
  EXPECT_EQ(negative.shown, "");

  const Outcome none = average_of(0, "5");
  EXPECT_TRUE(std::isnan(none.mean));  // 0 / 0, with no trap
  EXPECT_EQ(none.shown, "");
}

}  // namespace
