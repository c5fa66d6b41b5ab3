// SREDNIA.COM in DOSBox: with its standard streams redirected to files, at the keyboard and
// screen of DOS (through KEYS.COM), and its averaging over a large sample (through MEANS.COM),
// compared with what the host computes. Each test is one run of DOSBox, with many cases in it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_text.h"
#include "dosbox_run.h"
#include "pipe_cases.h"

namespace dos {
namespace {

// What the program writes to a redirected output under DOS: the dialogue, each line in CR LF.
std::string dialogue(int prompts, std::string_view mean) {
  std::string text =
      "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\nVvedite kolichestvo examenov:";
  for (int i = 1; i <= prompts; ++i) text += "Ocenka examena" + std::to_string(i) + ":";
  return text + "Vasha srednia ocenka:" + std::string{mean};
}

TEST(dos, RedirectedRunsWriteExactlyTheDialogue) {
  const std::vector<PipeCase> cases = pipe_cases();
  DosBoxRun dosbox("pipe");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string n = std::to_string(i);
    dosbox.put("I" + n + ".TXT", cases[i].input);
    dosbox.line("SREDNIA <I" + n + ".TXT >O" + n + ".TXT");
    dosbox.keep_errorlevel("R" + n + ".TXT");
  }
  // NUL as the input has ended at once; NUL as the output takes everything.
  dosbox.line("SREDNIA <NUL >ONUL.TXT");
  dosbox.keep_errorlevel("RNUL.TXT");
  dosbox.line("SREDNIA <I0.TXT >NUL");
  dosbox.keep_errorlevel("RTONUL.TXT");
  ASSERT_TRUE(dosbox.run(120)) << "DOSBox did not end: a run hangs";

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string n = std::to_string(i);
    EXPECT_EQ(dosbox.get("O" + n + ".TXT"), dialogue(cases[i].prompts, cases[i].mean));
    EXPECT_EQ(dosbox.errorlevel("R" + n + ".TXT"), 0);
  }
  EXPECT_EQ(dosbox.get("ONUL.TXT"), dialogue(0, "nan"));
  EXPECT_EQ(dosbox.errorlevel("RNUL.TXT"), 0);
  EXPECT_EQ(dosbox.errorlevel("RTONUL.TXT"), 0);
}

// --- At the keyboard and the screen, through KEYS.COM.

constexpr std::uint16_t kSnapshot = 0xffff;
constexpr std::uint16_t kEnter = 0x1c0d;
constexpr std::uint16_t kCtrlZ = 0x2c1a;
constexpr std::uint16_t kCtrlC = 0x2e03;
constexpr std::uint16_t kF1 = 0x3b00;
constexpr std::uint16_t kGreyUp = 0x48e0;  // the cursor key, not the keypad's 8

// A key of the PC keyboard as the BIOS gives it for the character `c` (US layout).
std::uint16_t key(char c) {
  constexpr std::string_view kRows[] = {"1234567890-", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr unsigned kFirst[] = {0x02, 0x10, 0x1e, 0x2c};
  if (c == '\r') return kEnter;
  if (c == ' ') return 0x3920;
  for (std::size_t r = 0; r < 4; ++r) {
    const std::size_t at = kRows[r].find(c);
    if (at != std::string_view::npos) {
      return static_cast<std::uint16_t>((kFirst[r] + at) << 8 | static_cast<unsigned char>(c));
    }
  }
  ADD_FAILURE() << "no key for " << c;
  return 0;
}

struct Script {
  std::vector<std::uint16_t> words;
  Script& type(std::string_view text) {
    for (const char c : text) words.push_back(key(c));
    return *this;
  }
  Script& press(std::uint16_t k) {
    words.push_back(k);
    return *this;
  }
  Script& snapshot() { return press(kSnapshot); }
  [[nodiscard]] std::string bytes() const {
    std::string b;
    for (const std::uint16_t w : words) {
      b += static_cast<char>(w & 0xff);
      b += static_cast<char>(w >> 8);
    }
    return b;
  }
};

struct Screen {
  int row = 0;
  int column = 0;
  std::string cells;  // 80x25 pairs of character and attribute

  [[nodiscard]] std::string text(int r) const {
    std::string line;
    for (int c = 0; c < 80; ++c) line += cells[static_cast<std::size_t>((r * 80 + c) * 2)];
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  [[nodiscard]] unsigned attribute(int r, int c) const {
    return static_cast<unsigned char>(cells[static_cast<std::size_t>((r * 80 + c) * 2 + 1)]);
  }
};

struct KeysResult {
  bool valid = false;
  unsigned exit_code = 0;  // the code low, how the program ended high (0: normally)
  unsigned keys_read = 0;  // script words taken, snapshot marks included
  bool ran_out = false;
  bool bios_buffer_empty = false;
  bool nothing_pending = false;
  std::vector<Screen> screens;  // the last one after the run
};

KeysResult decode(const std::string& file) {
  KeysResult r;
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(file[at]) |
                                 static_cast<unsigned char>(file[at + 1]) << 8);
  };
  if (file.size() < 14 || word(0) != ('K' | 'S' << 8)) return r;
  r.exit_code = word(2);
  r.keys_read = word(4);
  r.ran_out = word(6) != 0;
  r.bios_buffer_empty = word(8) != 0;
  r.nothing_pending = word(10) != 0;
  const unsigned count = word(12);
  constexpr std::size_t kSize = 4 + 4000;
  if (file.size() != 14 + count * kSize) return r;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = 14 + i * kSize;
    r.screens.push_back(
        {static_cast<int>(word(at)), static_cast<int>(word(at + 2)), file.substr(at + 4, 4000)});
  }
  r.valid = true;
  return r;
}

struct ScreenCase {
  const char* name;
  Script script;
  std::string options;            // for KEYS.COM
  bool output_to_file;            // standard output redirected to a file
  std::vector<std::string> rows;  // the screen at the first snapshot; the rest blank
  int row, column;                // the cursor there
  unsigned attribute;             // of every cell
  unsigned exit_code;
  unsigned keys_read;
};

const std::vector<std::string> kTable = {"Vasha perv programma",
                                         "visiliaet srednuu ocenku",
                                         "Vvedite kolichestvo examenov:3",
                                         "Ocenka examena1:5",
                                         "Ocenka examena2:4",
                                         "Ocenka examena3:4",
                                         "Vasha srednia ocenka:4.333333"};

std::vector<std::string> title_and(std::vector<std::string> rest) {
  std::vector<std::string> rows{"Vasha perv programma", "visiliaet srednuu ocenku"};
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

std::vector<ScreenCase> screen_cases() {
  const Script three = Script{}.type("3\r5\r4\r4\r");
  return {
      {"Table", Script{three}.snapshot().type("k"), "", false, kTable, 6, 29, 0x07, 0, 10},
      {"OneLineTypedAhead", Script{}.type("3 5 4 4\r").snapshot().type("k"), "", false,
       title_and({"Vvedite kolichestvo examenov:3 5 4 4",
                  "Ocenka examena1:Ocenka examena2:Ocenka examena3:Vasha srednia ocenka:4.333333"}),
       3, 77, 0x07, 0, 10},
      {"NegativeCount", Script{}.type("-2\r").snapshot().type("k"), "", false,
       title_and({"Vvedite kolichestvo examenov:-2", "Vasha srednia ocenka:0"}), 3, 22, 0x07, 0, 5},
      {"LetterForAGrade", Script{}.type("3\r5\rx\r").snapshot().type("k"), "", false,
       title_and({"Vvedite kolichestvo examenov:3", "Ocenka examena1:5", "Ocenka examena2:x",
                  "Ocenka examena3:Vasha srednia ocenka:5"}),
       5, 38, 0x07, 0, 8},
      // DOSBox's line input shows the Ctrl+Z as its character; it ends the input all the same.
      {"CtrlZAndEnterAtAPrompt",
       Script{}.type("2\r").press(kCtrlZ).press(kEnter).snapshot().type("k"), "", false,
       title_and({"Vvedite kolichestvo examenov:2", "Ocenka examena1:\x1a",
                  "Ocenka examena2:Vasha srednia ocenka:0"}),
       4, 38, 0x07, 0, 6},
      // Ctrl+C while a line is typed: the program installs no handler, so it is DOS's to act
      // on. DOSBox's line input takes it as the character 3, which then fails the read.
      {"CtrlCWhileALineIsTyped",
       Script{}.type("3\r").press(kCtrlC).type("5\r").snapshot().type("k"), "", false,
       title_and({"Vvedite kolichestvo examenov:3",
                  "Ocenka examena1:\x03"
                  "5",
                  "Ocenka examena2:Ocenka examena3:Vasha srednia ocenka:0"}),
       4, 54, 0x07, 0, 7},
      // A key without a character ends the wait; its second code is not left for the next
      // program (checked below for every case), nor is the key after it read.
      {"F1AtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kF1).type("x"), "", false,
       title_and({"Vvedite kolichestvo examenov:1", "Ocenka examena1:5", "Vasha srednia ocenka:5"}),
       4, 22, 0x07, 0, 6},
      {"UpAtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kGreyUp).type("x"), "", false,
       title_and({"Vvedite kolichestvo examenov:1", "Ocenka examena1:5", "Vasha srednia ocenka:5"}),
       4, 22, 0x07, 0, 6},
      // Ctrl+C at the key wait is a key: the program ends normally.
      {"CtrlCAtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kCtrlC).type("x"), "", false,
       title_and({"Vvedite kolichestvo examenov:1", "Ocenka examena1:5", "Vasha srednia ocenka:5"}),
       4, 22, 0x07, 0, 6},
      // The cell under the cursor at the start is yellow on blue, blinking: the screen is
      // cleared yellow on blue, not blinking.
      {"ClearInTheAttributeFoundAtTheStart", Script{three}.snapshot().type("k"), "/A9E", false,
       kTable, 6, 29, 0x1e, 0, 10},
      // The screen shows only what DOS's line input echoes; the file gets the dialogue.
      {"OutputRedirected",
       Script{three}.snapshot().type("k"),
       "",
       true,
       {"3", "5", "4", "4"},
       4,
       0,
       0x07,
       0,
       10},
      // Output lost: the dialogue runs to its end, and the exit status is 1.
      {"OutputClosed",
       Script{three}.snapshot().type("k"),
       "/C",
       false,
       {"3", "5", "4", "4"},
       4,
       0,
       0x07,
       1,
       10},
  };
}

TEST(dos, AtTheKeyboardAndScreen) {
  const std::vector<ScreenCase> cases = screen_cases();
  DosBoxRun dosbox("screen");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string n = std::to_string(i);
    dosbox.put("K" + n + ".KEY", cases[i].script.bytes());
    dosbox.line("KEYS " + cases[i].options + " K" + n + ".KEY K" + n + ".RES" +
                (cases[i].output_to_file ? " >K" + n + ".OUT" : ""));
  }
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ScreenCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const KeysResult r = decode(dosbox.get("K" + n + ".RES"));
    ASSERT_TRUE(r.valid) << "KEYS.COM wrote no result";
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.keys_read, c.keys_read) << "the program read other keys than its dialogue's";
    EXPECT_FALSE(r.ran_out) << "the program waited for more keys than the script has";
    EXPECT_TRUE(r.bios_buffer_empty);
    EXPECT_TRUE(r.nothing_pending) << "a code of a key was left for the next program";
    const Screen& s = r.screens[0];
    for (int row = 0; row < 25; ++row) {
      const std::string expected =
          row < static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(row)] : "";
      EXPECT_EQ(s.text(row), expected) << "row " << row;
      for (int column = 0; column < 80; ++column) {
        if (s.attribute(row, column) != c.attribute) {
          ADD_FAILURE() << "attribute " << std::hex << s.attribute(row, column) << " at row "
                        << std::dec << row << ", column " << column;
          row = 25;
          break;
        }
      }
    }
    EXPECT_EQ(s.row, c.row);
    EXPECT_EQ(s.column, c.column);
    // Nothing is written after the key.
    EXPECT_EQ(r.screens[1].cells, s.cells);
    if (c.output_to_file) {
      EXPECT_EQ(dosbox.get("K" + n + ".OUT"), dialogue(3, "4.333333"));
    }
  }
}

// The same keys through the BIOS itself, typed ahead into its buffer before the program starts:
// the keyboard as DOS and the BIOS have it, without the hook. Every key is taken, the half of F1
// that DOS holds included.
TEST(dos, KeysTypedAheadIntoTheBiosBuffer) {
  DosBoxRun dosbox("bios");
  dosbox.put("KEY.KEY", Script{}.type("3\r5\r4\r4\rk").bytes());
  dosbox.put("F1.KEY", Script{}.type("1\r5\r").press(kF1).bytes());
  dosbox.line("KEYS /B KEY.KEY KEY.RES");
  dosbox.line("KEYS /B F1.KEY F1.RES");
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";

  const KeysResult key = decode(dosbox.get("KEY.RES"));
  ASSERT_TRUE(key.valid);
  EXPECT_EQ(key.exit_code, 0u);
  EXPECT_TRUE(key.bios_buffer_empty);
  EXPECT_TRUE(key.nothing_pending);
  ASSERT_EQ(key.screens.size(), 1u);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(key.screens[0].text(row),
              row < 7 ? kTable[static_cast<std::size_t>(row)] : std::string{});
  }
  EXPECT_EQ(key.screens[0].row, 6);
  EXPECT_EQ(key.screens[0].column, 29);

  const KeysResult f1 = decode(dosbox.get("F1.RES"));
  ASSERT_TRUE(f1.valid);
  EXPECT_EQ(f1.exit_code, 0u);
  EXPECT_TRUE(f1.bios_buffer_empty);
  EXPECT_TRUE(f1.nothing_pending) << "the second code of F1 was left for the next program";
  ASSERT_EQ(f1.screens.size(), 1u);
  EXPECT_EQ(f1.screens[0].text(4), "Vasha srednia ocenka:5");
}

// With less memory than its segment, the program starts only if the stack keeps 4 KiB above its
// data; else DOS's message, status 1, and nothing else is done.
TEST(dos, StartsOnlyWithMemoryEnoughForItsStack) {
  DosBoxRun dosbox("memory");
  dosbox.put("K.KEY", Script{}.type("3\r5\r4\r4\r").snapshot().type("k").bytes());
  dosbox.line("KEYS /M400 K.KEY LITTLE.RES");
  dosbox.line("KEYS /M800 K.KEY ENOUGH.RES");
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";

  const KeysResult little = decode(dosbox.get("LITTLE.RES"));
  ASSERT_TRUE(little.valid);
  EXPECT_EQ(little.exit_code, 1u);
  EXPECT_EQ(little.keys_read, 0u);
  ASSERT_EQ(little.screens.size(), 1u);
  EXPECT_EQ(little.screens[0].text(10).substr(40, 17), "Not enough memory");
  EXPECT_EQ(little.screens[0].text(11), std::string(80, '#'));  // not cleared

  const KeysResult enough = decode(dosbox.get("ENOUGH.RES"));
  ASSERT_TRUE(enough.valid);
  EXPECT_EQ(enough.exit_code, 0u);
  EXPECT_EQ(enough.keys_read, 10u);
  ASSERT_EQ(enough.screens.size(), 2u);
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(enough.screens[0].text(row), kTable[static_cast<std::size_t>(row)]);
  }
}

// --- The mean, computed by the program's own averaging inside DOS.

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
