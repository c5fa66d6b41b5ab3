// The mean, computed by the DOS program's own averaging (average.cpp) inside DOSBox, through
// MEANS.COM, over the averaging's table and a sample of over 100,000 cases, compared byte for byte
// with the host's single precision arithmetic and float text.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/streams/number_text.h"
#include "dosbox_run.h"

namespace dos {
namespace {

// The host's own: every step in single precision.
std::string host_mean(const std::vector<std::int16_t>& grades, std::int16_t n) {
  float y = 0;
  for (const std::int16_t x : grades) y = y + x;
  y = y / n;
  char room[console::kNumberTextSize];
  return std::string{console::float_text(y, room)};
}

struct MeanCase {
  std::int16_t n;
  std::vector<std::int16_t> grades;
};

std::string case_text(const MeanCase& c) {
  std::string text = std::to_string(c.n);
  for (const std::int16_t g : c.grades) text += " " + std::to_string(g);
  return text + "\r\n";
}

// At least 100,000 cases: every count from 1 to 200 with grades of every size; means of odd
// multiples of 1/128, the ties of the six decimals; sums past 2^24, where the additions round;
// the smallest means, in scientific notation; and counts of 0 and below.
std::vector<MeanCase> sample() {
  std::mt19937 random(20261222);
  std::vector<MeanCase> cases;
  const auto uniform = [&](int low, int high) {
    return static_cast<std::int16_t>(std::uniform_int_distribution<int>(low, high)(random));
  };
  const int kRanges[][2] = {{0, 5},        {1, 6},         {-5, 5},         {0, 100},
                            {-1000, 1000}, {30000, 32767}, {-32768, 32767}, {-32768, -30000}};
  for (int i = 0; i < 100'000; ++i) {
    MeanCase c;
    c.n = i % 10 == 0 ? uniform(1, 200) : uniform(1, 12);
    const auto& range = kRanges[static_cast<std::size_t>(i) % std::size(kRanges)];
    for (int k = 0; k < c.n; ++k) c.grades.push_back(uniform(range[0], range[1]));
    cases.push_back(std::move(c));
  }
  for (int k = 1; k < 2000; k += 2) {  // k/128
    MeanCase c{128, std::vector<std::int16_t>(128, 0)};
    c.grades[0] = static_cast<std::int16_t>(k);
    cases.push_back(std::move(c));
  }
  for (int i = 0; i < 40; ++i) {  // sums beyond 2^24 of big grades
    MeanCase c;
    c.n = uniform(513, 1500);
    for (int k = 0; k < c.n; ++k) c.grades.push_back(uniform(32000, 32767));
    cases.push_back(std::move(c));
  }
  for (const int n : {10'001, 20'000, 32'767}) {  // 1/n, 7/n and -3/n
    for (const int s : {1, 7, -3}) {
      MeanCase c{static_cast<std::int16_t>(n),
                 std::vector<std::int16_t>(static_cast<std::size_t>(n), 0)};
      c.grades[0] = static_cast<std::int16_t>(s);
      cases.push_back(std::move(c));
    }
  }
  for (const int n : {0, -1, -2, -32768}) cases.push_back({static_cast<std::int16_t>(n), {}});
  return cases;
}

TEST(dos, MeansAreExactSinglePrecision) {
  // The table of the averaging's cases, as literal texts.
  struct Known {
    MeanCase c;
    const char* mean;
  };
  const std::vector<Known> known = {
      {{3, {5, 4, 4}}, "4.333333"},
      {{3, {5, 5, 4}}, "4.666667"},
      {{2, {5, 4}}, "4.5"},
      {{4, {5, 4, 3, 3}}, "3.75"},
      {{3, {1, 0, 0}}, "0.333333"},
      {{7, {1, 2, 2, 2, 2, 2, 2}}, "1.857143"},
      {{2, {-1, 2}}, "0.5"},
      {{2, {100, 99}}, "99.5"},
      {{2, {32767, 32767}}, "32767"},
      {{-2, {}}, "0"},
      {{513, std::vector<std::int16_t>(513, 32767)}, "32767.001953"},
  };
  const std::vector<MeanCase> cases = sample();
  ASSERT_GE(cases.size(), 100'000u);
  std::string input;
  for (const Known& k : known) input += case_text(k.c);
  for (const MeanCase& c : cases) input += case_text(c);

  DosBoxRun dosbox("means");
  dosbox.put("CASES.TXT", input);
  dosbox.line("MEANS <CASES.TXT >MEANS.TXT");
  dosbox.keep_errorlevel("RC.TXT");
  ASSERT_TRUE(dosbox.run(280)) << "DOSBox did not end";
  EXPECT_EQ(dosbox.errorlevel("RC.TXT"), 0);

  const std::string means = dosbox.get("MEANS.TXT");
  std::size_t at = 0;
  const auto next_line = [&]() {
    const std::size_t end = means.find("\r\n", at);
    if (end == std::string::npos) return std::string{"(missing)"};
    std::string line = means.substr(at, end - at);
    at = end + 2;
    return line;
  };
  for (const Known& k : known) {
    const std::string got = next_line();
    EXPECT_EQ(got, k.mean) << case_text(k.c).substr(0, 40);
    EXPECT_EQ(host_mean(k.c.grades, k.c.n), k.mean);
  }
  int wrong = 0;
  for (const MeanCase& c : cases) {
    const std::string got = next_line();
    const std::string expected = host_mean(c.grades, c.n);
    if (got != expected && ++wrong <= 10) {
      ADD_FAILURE() << "DOS gives " << got << ", the host " << expected << " for "
                    << case_text(c).substr(0, 60);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(at, means.size()) << "more lines than cases";
}

}  // namespace
}  // namespace dos
