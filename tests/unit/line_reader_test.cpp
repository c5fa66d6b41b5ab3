// The reader of edited lines over a device's keys, echo and terminal: what it gives its reader,
// what it sends to the echo, and where it begins each line.

#include "console/line_editor/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/line_editor/redraw.h"
#include "support/byte_deliveries.h"
#include "support/named_cases.h"
#include "support/string_devices.h"

namespace {

using support::PrintTo;  // so that a case of this file prints by its name

// A terminal of the settings the test gives, ten columns wide; it records the signal keys, with
// what the screen had shown by then, and tells of an event that it was continued.
class TestTerminal final : public console::LineTerminal {
 public:
  explicit TestTerminal(const StringWriter& screen) : screen_(&screen) {}
  console::LineSettings settings() override { return settings_now; }
  std::size_t width() override { return 10; }
  void signal_key(console::SignalKey key) override {
    signals.push_back(key);
    shown_at_signal = screen_->all();
  }
  console::LineEvents events() override { return {true, false}; }
  void settle() override {}

  console::LineSettings settings_now;
  std::vector<console::SignalKey> signals;
  std::string shown_at_signal;

 private:
  const StringWriter* screen_;
};

// A device with a terminal, whose output goes through `row` as standard output's does; the echo
// and the output both reach `screen`.
struct Device {
  explicit Device(std::vector<std::string> deliveries) : source(std::move(deliveries)) {
    reader.follow(&row);
  }

  // Reads until the input ends: each read's bytes.
  std::vector<std::string> read_all() {
    std::vector<std::string> reads;
    std::array<char, 8192> into{};
    for (std::size_t got = 0; (got = reader.read(into)) > 0;) reads.emplace_back(into.data(), got);
    return reads;
  }

  std::string read_one() {
    std::array<char, 8192> into{};
    const std::size_t got = reader.read(into);
    return {into.data(), got};
  }

  Deliveries source;
  console::KeyReader keys{source};
  StringWriter screen;
  TestTerminal terminal{screen};
  console::PromptRow row{screen, true};
  console::LineRedrawing redraw;
  console::LineReader reader{keys, terminal, screen, &redraw};
};

// The line's bytes, "\n" at Enter, and nothing shown of a key that changes nothing.
TEST(LineReader, GivesEachLineAsTheTerminalWouldAndShowsIt) {
  Device device({"12\x1b[D3\r", "\x1b[15~4\r"});
  device.row.write("P:");
  EXPECT_EQ(device.read_all(), (std::vector<std::string>{"132\n", "4\n"}));
  EXPECT_EQ(device.screen.all(), "P:12\x1b[1D32\x1b[1D\x1b[1C\r\n4\r\n");
}

// Escape and Enter within the wait (Alt+Enter): the line is cleared, on the screen too, and then
// ended, empty.
TEST(LineReader, ShowsTheLineClearedByTheEscapeBeforeAKey) {
  Device device({"12\x1b\r"});
  device.row.write("P:");
  EXPECT_EQ(device.read_all(), (std::vector<std::string>{"\n"}));
  EXPECT_EQ(device.screen.all(), "P:12\x1b[2D\x1b[J\r\n");
}

// Where the terminal makes CR LF of LF, Enter is echoed as LF, as the terminal's own echo is.
TEST(LineReader, EchoesEnterAsTheTerminalWould) {
  Device device({"5\r"});
  device.terminal.settings_now.lf_is_crlf = true;
  EXPECT_EQ(device.read_all(), (std::vector<std::string>{"5\n"}));
  EXPECT_EQ(device.screen.all(), "5\n");
}

// With the terminal's ECHO off, nothing of the line shows, and the output goes on in the same
// row, as after the terminal's own line editing.
TEST(LineReader, ShowsNothingWhereTheTerminalEchoesNothing) {
  Device device(
      {"1\x7f"
       "23\r",
       "4\r"});
  device.terminal.settings_now.echo = false;
  device.row.write("P:");
  EXPECT_EQ(device.read_all(), (std::vector<std::string>{"23\n", "4\n"}));
  EXPECT_EQ(device.screen.all(), "P:");
  EXPECT_EQ(device.row.column(), 2u);
}

// The terminal's own characters, as the device says it has them now.
TEST(LineReader, TakesTheTerminalsCharactersAsTheyAreNow) {
  Device device(
      {"12\x18"
       "3\r"});
  device.terminal.settings_now.characters.kill = 0x18;
  EXPECT_EQ(device.read_all(), (std::vector<std::string>{"3\n"}));
}

// Ctrl+D gives the text typed so far; the echo of that text stays on the row as the screen shows
// it, and the next line begins after it and after what the output writes since ("Q:"). The
// screen is ten columns wide; "P:" is on the row before the text.
struct TextThenLine {
  const char* name;
  std::string text;    // typed, then Ctrl+D
  std::size_t column;  // where the row then ends, on the screen
  std::string line;    // typed after the output, then Enter
  std::string echo;    // what is shown of that line
};

class TextCtrlDGave : public testing::TestWithParam<TextThenLine> {};

TEST_P(TextCtrlDGave, StaysOnTheRowAndTheNextLineFollows) {
  const TextThenLine& c = GetParam();
  Device device({c.text + "\x04", c.line + "\r"});
  device.row.write("P:");
  EXPECT_EQ(device.read_one(), c.text);
  EXPECT_EQ(device.row.column() % 10, c.column);
  device.row.write("Q:");
  device.screen.writes.clear();
  EXPECT_EQ(device.read_one(), c.line + "\n");
  EXPECT_EQ(device.screen.all(), c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCtrlDGave,
    testing::Values(
        // Here the line fills the ten columns at its fifth character and goes on in the next row.
        TextThenLine{"TextOnTheRow", "3", 3, "123456", "12345 \r6\r\n"},
        // A character two columns wide did not fit in the last column, and left a blank there.
        TextThenLine{"TextWithTheBlankOfAWideCharacter", "1234567\xe6\xbc\xa2", 2, "123456",
                     "123456 \r"},
        // Text that fills its row to the margin leaves the row.
        TextThenLine{"TextThatFilledItsRow", "12345678", 0, "9", "9\r\n"}),
    support::ByName{});

// Keys that came at once and that the full line refused ring the bell once; a key refused after
// a wait rings it again.
TEST(LineReader, RingsTheBellOnceForEachBurstThatWasRefused) {
  Device device({std::string(console::kLongestLine + 905, '7'), "8", "9\r"});
  EXPECT_EQ(device.read_one(), std::string(console::kLongestLine, '7') + "\n");
  const std::string shown = device.screen.all();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\a'), 3);
}

// A burst of keys that came at once (a paste) is echoed in few writes, not one for each key.
TEST(LineReader, EchoesABurstOfKeysInFewWrites) {
  Device device({std::string(100'000, '7') + "\r"});
  EXPECT_EQ(device.read_one(), std::string(console::kLongestLine, '7') + "\n");
  EXPECT_LE(device.screen.writes.size(), 10u);
}

// A signal key: the cursor goes to the end of the line, what was shown is sent, and the device
// raises the signal; where that does not end the run, the line goes on as it was.
TEST(LineReader, LetsTheDeviceRaiseASignalKeysSignal) {
  Device device(
      {"12\x1b[D\x03"
       "3\r"});
  device.terminal.settings_now.characters.interrupt = 3;
  device.row.write("P:");
  EXPECT_EQ(device.read_all(), std::vector<std::string>{"132\n"});
  EXPECT_EQ(device.terminal.signals,
            std::vector<console::SignalKey>{console::SignalKey::interrupt});
  EXPECT_EQ(device.terminal.shown_at_signal, "P:12\x1b[1D\x1b[1C");
  EXPECT_EQ(device.screen.all(), "P:12\x1b[1D\x1b[1C\x1b[1D32\x1b[1D\x1b[1C\r\n");
}

// After a stop the terminal is asked where its cursor is; where it does not answer, the row is
// shown again from the first column of the cursor's row: the prompt, then the line, the cursor
// where it was.
TEST(LineReader, ShowsTheRowAgainWhenContinued) {
  Device device({"12\x1b[D", kEventHere});
  device.row.write("P:");
  std::array<char, 16> into{};
  EXPECT_EQ(device.reader.read(into), 0u);  // the input ends within the line
  EXPECT_EQ(device.screen.all(), "P:12\x1b[1D\x1b[6n\r\x1b[JP:\x1b[J12\x1b[1D");
}

// Reading stops at the key that ends a line: what came after it is the next key's, for the next
// line or for getch; nothing is lost.
TEST(LineReader, LeavesWhatFollowsTheLineForTheNextKey) {
  Device device({"5\rk\x1b[1\r7"});
  EXPECT_EQ(device.read_one(), "5\n");
  const auto text = [](const console::Key& key) {
    return std::string(reinterpret_cast<const char*>(key.bytes().data()), key.bytes().size());
  };
  EXPECT_EQ(text(device.keys.next_key()), "k");
  EXPECT_EQ(text(device.keys.next_key()), "\x1b[1");  // broken off by the Enter
  EXPECT_EQ(text(device.keys.next_key()), "\r");
  EXPECT_EQ(text(device.keys.next_key()), "7");
}

}  // namespace
