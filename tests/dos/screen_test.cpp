// SREDNIA.COM in DOSBox at the keyboard and the screen of DOS, through KEYS.COM: a script of
// keys typed through a hook of int 16h (or into the BIOS's own buffer), and snapshots of the text
// screen, which are read back here.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dosbox_run.h"
#include "support/dialogue_text.h"

namespace dos {
namespace {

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

using support::grade_prompt;

// The dialogue's text, as the screen shows it.
const std::string kCount = support::kCountPrompt;
const std::string kMean = support::kMeanLabel;

// The screen's rows: the title, then `rest`.
std::vector<std::string> title_and(const std::vector<std::string>& rest) {
  std::vector<std::string> rows{support::kTitle1, support::kTitle2};
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

// The Overview's table: three exams, 5, 4 and 4, each answer on its line.
const std::vector<std::string> kTable =
    title_and({kCount + "3", grade_prompt(1) + "5", grade_prompt(2) + "4", grade_prompt(3) + "4",
               kMean + "4.333333"});

std::vector<ScreenCase> screen_cases() {
  const Script three = Script{}.type("3\r5\r4\r4\r");
  return {
      {"Table", Script{three}.snapshot().type("k"), "", false, kTable, 6, 29, 0x07, 0, 10},
      {"OneLineTypedAhead", Script{}.type("3 5 4 4\r").snapshot().type("k"), "", false,
       title_and({kCount + "3 5 4 4",
                  grade_prompt(1) + grade_prompt(2) + grade_prompt(3) + kMean + "4.333333"}),
       3, 77, 0x07, 0, 10},
      {"NegativeCount", Script{}.type("-2\r").snapshot().type("k"), "", false,
       title_and({kCount + "-2", kMean + "0"}), 3, 22, 0x07, 0, 5},
      {"LetterForAGrade", Script{}.type("3\r5\rx\r").snapshot().type("k"), "", false,
       title_and({kCount + "3", grade_prompt(1) + "5", grade_prompt(2) + "x",
                  grade_prompt(3) + kMean + "5"}),
       5, 38, 0x07, 0, 8},
      // DOSBox's line input shows the Ctrl+Z as its character; it ends the input all the same.
      {"CtrlZAndEnterAtAPrompt",
       Script{}.type("2\r").press(kCtrlZ).press(kEnter).snapshot().type("k"), "", false,
       title_and({kCount + "2", grade_prompt(1) + "\x1a", grade_prompt(2) + kMean + "0"}), 4, 38,
       0x07, 0, 6},
      // Ctrl+C while a line is typed: the program installs no handler, so it is DOS's to act
      // on. DOSBox's line input takes it as the character 3, which then fails the read.
      {"CtrlCWhileALineIsTyped",
       Script{}.type("3\r").press(kCtrlC).type("5\r").snapshot().type("k"), "", false,
       title_and({kCount + "3", grade_prompt(1) + "\x03" + "5",
                  grade_prompt(2) + grade_prompt(3) + kMean + "0"}),
       4, 54, 0x07, 0, 7},
      // A key without a character ends the wait; its second code is not left for the next
      // program (checked below for every case), nor is the key after it read.
      {"F1AtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kF1).type("x"), "", false,
       title_and({kCount + "1", grade_prompt(1) + "5", kMean + "5"}), 4, 22, 0x07, 0, 6},
      {"UpAtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kGreyUp).type("x"), "", false,
       title_and({kCount + "1", grade_prompt(1) + "5", kMean + "5"}), 4, 22, 0x07, 0, 6},
      // Ctrl+C at the key wait is a key: the program ends normally.
      {"CtrlCAtTheKeyWait", Script{}.type("1\r5\r").snapshot().press(kCtrlC).type("x"), "", false,
       title_and({kCount + "1", grade_prompt(1) + "5", kMean + "5"}), 4, 22, 0x07, 0, 6},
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
      EXPECT_EQ(dosbox.get("K" + n + ".OUT"), support::dialogue(3, "4.333333", "\r\n"));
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
  EXPECT_EQ(f1.screens[0].text(4), kMean + "5");
}

// The program starts only with what it needs, else it says so on standard error (the screen,
// also when standard output is redirected) and ends with status 1, having done nothing else: no
// clear, no prompt, no key read. Memory: with less than its segment, it needs its data and 4 KiB
// of stack above them, some 16 KiB (/M: 12 KiB are too little, 20 enough). A coprocessor: /E
// sets the emulation bit of the machine status word, as the BIOS of a PC without one leaves it.
TEST(dos, StartsOnlyWithMemoryForItsStackAndACoprocessor) {
  struct StartCase {
    const char* options;
    bool output_to_file;
    const char* message;  // nullptr: the program runs
  };
  const StartCase cases[] = {
      {"/M300", false, "Not enough memory"},
      {"/M500", false, nullptr},
      {"/E", false, "Needs a math coprocessor (387)"},
      {"/E", true, "Needs a math coprocessor (387)"},
      {"", false, nullptr},  // the bit cleared again after the runs with it set
  };
  DosBoxRun dosbox("start");
  dosbox.put("K.KEY", Script{}.type("3\r5\r4\r4\r").snapshot().type("k").bytes());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    dosbox.line(std::string("KEYS ") + cases[i].options + " K.KEY S" + n + ".RES" +
                (cases[i].output_to_file ? " >S" + n + ".OUT" : ""));
  }
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const StartCase& c = cases[i];
    SCOPED_TRACE(std::string(c.options) + (c.output_to_file ? " >FILE" : ""));
    const std::string n = std::to_string(i);
    const KeysResult r = decode(dosbox.get("S" + n + ".RES"));
    ASSERT_TRUE(r.valid);
    if (c.message != nullptr) {
      EXPECT_EQ(r.exit_code, 1u);
      EXPECT_EQ(r.keys_read, 0u);
      ASSERT_EQ(r.screens.size(), 1u);
      const std::string message = c.message;
      EXPECT_EQ(r.screens[0].text(10).substr(40, message.size()), message);
      EXPECT_EQ(r.screens[0].text(9), std::string(80, '#'));  // not cleared
      if (c.output_to_file) {
        EXPECT_EQ(dosbox.get("S" + n + ".OUT"), "");
      }
    } else {
      EXPECT_EQ(r.exit_code, 0u);
      EXPECT_EQ(r.keys_read, 10u);
      ASSERT_EQ(r.screens.size(), 2u);
      for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(r.screens[0].text(row), kTable[static_cast<std::size_t>(row)]);
      }
    }
  }
}

}  // namespace
}  // namespace dos
