// The line drawn again once the program has been stopped and continued, or the terminal made
// another width (console/line_editor/redraw.h), at a model of a terminal's screen: one that keeps
// its rows at a new width or one that wraps them again, one that answers the question where its
// cursor is or one that does not, with lines a shell wrote meanwhile or none. Each case types a
// line at a prompt below an earlier row, then the terminal is stopped and continued or made
// another width, and the screen must show the earlier row, the prompt and the line laid out at
// the width, and nothing else: no copy and no piece of what was drawn before.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_reader.h"
#include "console/line_editor/line_reader.h"
#include "console/line_editor/line_view.h"
#include "console/line_editor/prompt_row.h"
#include "console/line_editor/redraw.h"
#include "support/named_cases.h"
#include "support/screen_model.h"

namespace {

using support::PrintTo;  // so that a case of this file prints by its name

int ascii_only(std::string_view /*character*/) {
  return 0;
}

// What happens between two deliveries of keys.
struct Happening {
  enum class Kind { none, continued, resized };
  Kind kind = Kind::none;
  std::size_t width = 0;     // the terminal's width from then on
  std::string shell;         // written to the screen while the program was stopped
  std::string typed_before;  // typed before the terminal answers its next question
};

Happening continued(std::string shell = "", std::size_t width = 0) {
  return {Happening::Kind::continued, width, std::move(shell), ""};
}

Happening resized(std::size_t width) {
  return {Happening::Kind::resized, width, "", ""};
}

// One step of a run: keys typed, in one delivery, then what happens.
struct Step {
  std::string keys;
  Happening then;
};

// The terminal, the keyboard and the program around the line reader: what is written reaches the
// screen model; a question is answered from it, after whatever is typed before the answer.
class Terminal final : public console::ByteSource, public console::LineTerminal {
 public:
  // Standard output is this terminal; or, with `reach` maybe, a pipe whose bytes reach the
  // screen (`output_shown`) or not.
  Terminal(std::size_t width, bool rewraps, bool answers, std::vector<Step> steps,
           console::OutputReach reach = console::OutputReach::here, bool output_shown = true)
      : screen_(width, 12, ascii_only, 0),
        output_(*this, output_shown),
        answers_(answers),
        steps_(steps.begin(), steps.end()) {
    screen_.set_rewraps(rewraps);
    reader_.follow(&row_, reach);
  }

  // The earlier row, the prompt, and the line read until the input ends.
  std::string run(std::string_view prompt) {
    screen_.feed("earlier\r\n");
    row_.write(prompt);
    std::array<char, 256> into{};
    std::string read;
    for (std::size_t got = 0; (got = reader_.read(into)) > 0;) read.append(into.data(), got);
    return read;
  }

  int next_byte(console::Wait wait) override {
    if (!answer_.empty()) return take(answer_);
    if (wait == console::Wait::answer) {
      if (answers_ && screen_.questions() > questions_) {
        questions_ = screen_.questions();
        answer_ = typed_before_ + screen_.take_answer();
        typed_before_.clear();
        return take(answer_);
      }
      return console::kNoByte;
    }
    if (!keys_.empty()) return take(keys_);
    if (wait != console::Wait::forever) return console::kNoByte;
    if (pending_.kind != Happening::Kind::none) {
      happen();
      return console::kEvent;
    }
    if (steps_.empty()) return console::kNoByte;
    keys_ = steps_.front().keys;
    pending_ = steps_.front().then;
    steps_.pop_front();
    return keys_.empty() ? next_byte(wait) : take(keys_);
  }

  console::LineSettings settings() override { return {}; }
  std::size_t width() override { return screen_.width(); }
  void signal_key(console::SignalKey /*key*/) override {}
  console::LineEvents events() override {
    const console::LineEvents taken = events_;
    events_ = {};
    return taken;
  }
  void settle() override {}

  const support::ScreenModel& screen() const { return screen_; }
  std::string shown() const {
    std::string rows;
    for (std::size_t r = 0; r < screen_.height(); ++r) {
      rows += '|';  // (appended piece by piece: "|" + text + "\n" has GCC 12 at -O3 warn wrongly)
      rows += screen_.text(r);
      rows += '\n';
    }
    return rows + "cursor at row " + std::to_string(screen_.row()) + ", column " +
           std::to_string(screen_.column()) + (screen_.fault().empty() ? "" : ", ") +
           screen_.fault();
  }
  void stops_at_the_first_column() { screen_.set_stops_at_the_first_column(true); }
  // The bytes written to the screen so far.
  std::size_t written() const { return written_; }

 private:
  class ScreenWriter final : public console::Writer {
   public:
    explicit ScreenWriter(Terminal& terminal, bool shown = true)
        : terminal_(&terminal), shown_(shown) {}
    bool write(std::string_view bytes) override {
      if (!shown_) return true;
      terminal_->screen_.feed(bytes);
      terminal_->written_ += bytes.size();
      return true;
    }

   private:
    Terminal* terminal_;
    bool shown_;
  };

  static int take(std::string& bytes) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    bytes.erase(0, 1);
    return byte;
  }

  void happen() {
    const Happening happening = pending_;
    pending_ = {};
    screen_.feed(happening.shell);
    if (happening.width != 0 && happening.width != screen_.width()) {
      screen_.resize(happening.width);
    }
    typed_before_ = happening.typed_before;
    events_.continued = happening.kind == Happening::Kind::continued;
    events_.resized = happening.kind == Happening::Kind::resized;
  }

  support::ScreenModel screen_;
  ScreenWriter writer_{*this};
  ScreenWriter output_;
  console::PromptRow row_{output_, true};
  console::KeyReader keys{*this};
  console::LineRedrawing redraw_;
  console::LineReader reader_{keys, *this, writer_, &redraw_};
  bool answers_;
  std::deque<Step> steps_;
  std::string keys_;
  std::string answer_;
  std::string typed_before_;
  int questions_ = 0;
  Happening pending_;
  console::LineEvents events_;
  std::size_t written_ = 0;
};

// The rows `text` takes from the first column of a screen `width` columns wide, each without its
// trailing blanks.
std::vector<std::string> rows_of(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += width) {
    const std::string piece = text.substr(at, width);
    rows.push_back(piece.substr(0, piece.find_last_not_of(' ') + 1));
  }
  return rows;
}

struct RedrawCase {
  const char* name;
  std::size_t width;
  bool rewraps;
  bool answers;
  std::vector<Step> steps;  // the last one's keys end the line
  // The rows above the prompt as the terminal shows them at the end (the earlier one, or it and
  // the shell's lines), and where the prompt's row is: the drawing below them, laid out whole at
  // the last width.
  std::vector<std::string> above;
};

const std::string kPrompt = "Grade:";
const std::string kDigits = "1234567890123456789012345";  // 25: the prompt and it take 31 columns
const std::string Home = "\x1b[H", End = "\x1b[F", Left = "\x1b[D";

std::string lefts(std::size_t times) {
  std::string keys;
  for (std::size_t i = 0; i < times; ++i) keys += Left;
  return keys;
}

class LineDrawnAgain : public testing::TestWithParam<RedrawCase> {};

// The x typed last goes in where the cursor is: a line drawn again with the cursor anywhere else
// shows it there, or the editing after it puts the line out of step with the screen.
TEST_P(LineDrawnAgain, ShowsThePromptAndTheLineOnceWhereTheyAre) {
  const RedrawCase& c = GetParam();
  Terminal terminal(c.width, c.rewraps, c.answers, c.steps);
  const std::string read = terminal.run(kPrompt);
  ASSERT_EQ(terminal.screen().fault(), "") << terminal.shown();
  ASSERT_TRUE(read.ends_with("\n")) << terminal.shown();
  const std::string text = read.substr(0, read.size() - 1);
  EXPECT_NE(text.find('x'), std::string::npos);
  // The line is done: the rows above, the prompt and the line, then the row Enter went on to, at
  // the bottom where they are more than the screen holds.
  const std::size_t height = terminal.screen().height();
  std::vector<std::string> expected = c.above;
  for (const std::string& r : rows_of(kPrompt + text, terminal.screen().width())) {
    expected.push_back(r);
  }
  expected.emplace_back();
  if (expected.size() > height) {
    expected.erase(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(height));
  }
  const std::size_t cursor_row = expected.size() - 1;
  expected.resize(height);
  EXPECT_EQ(terminal.screen().row(), cursor_row) << terminal.shown();
  EXPECT_EQ(terminal.screen().column(), 0u) << terminal.shown();
  std::vector<std::string> shown;
  for (std::size_t r = 0; r < terminal.screen().height(); ++r) {
    shown.push_back(terminal.screen().text(r));
  }
  EXPECT_EQ(shown, expected) << terminal.shown();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDrawnAgain,
    testing::Values(
        // Stopped and continued with nothing written meanwhile, the cursor on any row of a
        // wrapped line, at a terminal that answers: drawn again in place.
        RedrawCase{"ContinuedTheCursorOnTheFirstRow",
                   20,
                   false,
                   true,
                   {{kDigits + Home, continued()}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"ContinuedTheCursorOnTheSecondRow",
                   20,
                   false,
                   true,
                   {{kDigits, continued()}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"ContinuedTheCursorOnTheThirdRow",
                   20,
                   false,
                   true,
                   {{kDigits + "12345678901234567890", continued()}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"ContinuedTheCursorAtTheFirstColumnOfARow",
                   20,
                   false,
                   true,
                   {{kDigits + lefts(11), continued()}, {"x\r", {}}},
                   {"earlier"}},
        // Continued after the shell wrote lines of its own: drawn again below them, whole.
        RedrawCase{"ContinuedAfterTheShellWrote",
                   20,
                   false,
                   true,
                   {{kDigits, continued("\r\n[1]+ Stopped\r\n$ fg\r\n")}, {"x\r", {}}},
                   {"earlier", "Grade:12345678901234", "56789012345", "[1]+ Stopped", "$ fg"}},
        RedrawCase{"ContinuedAfterTheShellWroteTheCursorOnTheFirstRow",
                   20,
                   false,
                   true,
                   {{kDigits + Home, continued("\r\n[1]+ Stopped\r\n$ fg\r\n")}, {"x\r", {}}},
                   {"earlier", "Grade:12345678901234", "[1]+ Stopped", "$ fg"}},
        // A terminal that answers nothing: from the cursor's row, right where the line has one
        // row, whether the shell wrote or not.
        RedrawCase{"ContinuedAtATerminalThatDoesNotAnswer",
                   40,
                   false,
                   false,
                   {{"123", continued()}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"ContinuedAfterTheShellWroteAtATerminalThatDoesNotAnswer",
                   20,
                   false,
                   false,
                   {{kDigits, continued("\r\n$ fg\r\n")}, {"x\r", {}}},
                   {"earlier", "Grade:12345678901234", "56789012345", "$ fg"}},
        // Keys typed before the answer are taken after it, in order.
        RedrawCase{"KeysTypedBeforeTheAnswer",
                   20,
                   false,
                   true,
                   {{kDigits, {Happening::Kind::continued, 0, "", "ab" + Left + "c"}}, {"x\r", {}}},
                   {"earlier"}},
        // At a new width, each row kept as it was, or wrapped again: drawn again in place.
        RedrawCase{"NarrowerRowsKept",
                   20,
                   false,
                   true,
                   {{kDigits, resized(15)}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{
            "NarrowerRowsWrappedAgain", 20, true, true, {{kDigits, resized(15)}, {"x\r", {}}}, {}},
        RedrawCase{
            "WiderRowsKept", 20, false, true, {{kDigits, resized(30)}, {"x\r", {}}}, {"earlier"}},
        RedrawCase{"WiderRowsWrappedAgain",
                   20,
                   true,
                   true,
                   {{kDigits, resized(30)}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"NarrowerAndBackRowsKept",
                   20,
                   false,
                   true,
                   {{kDigits + Home, resized(12)}, {"", resized(20)}, {End + "x\r", {}}},
                   {"earlier"}},
        RedrawCase{"NarrowerAndBackRowsWrappedAgain",
                   20,
                   true,
                   true,
                   {{kDigits + Home, resized(12)}, {"", resized(20)}, {End + "x\r", {}}},
                   {"earlier"}},
        RedrawCase{
            "NarrowerTwiceThenWiderTheCursorOnTheFirstRow",
            80,
            true,
            true,
            {{kDigits + kDigits + kDigits + kDigits + Home + "\x1b[C\x1b[C\x1b[C", resized(50)},
             {"", resized(30)},
             {"", resized(80)},
             {"x\r", {}}},
            {"earlier"}},
        // Continued at another width than when stopped.
        RedrawCase{"ContinuedAtANewWidthRowsKept",
                   20,
                   false,
                   true,
                   {{kDigits, continued("", 15)}, {"x\r", {}}},
                   {"earlier"}},
        RedrawCase{"ContinuedAtANewWidthRowsWrappedAgain",
                   20,
                   true,
                   true,
                   {{kDigits, continued("", 15)}, {"x\r", {}}},
                   {}},
        // The line's first rows above the screen, wrapped again at a width far narrower: the
        // whole is drawn again from the top row, and the screen shows its last rows.
        RedrawCase{"TheLinesFirstRowsAboveTheScreen",
                   20,
                   true,
                   true,
                   {{kDigits + kDigits + kDigits + kDigits, resized(5)}, {"x\r", {}}},
                   {}},
        // An answer both accounts fit, at a width that divides the old one, where no earlier
        // answer told what the terminal does: drawn again below all the old drawing may take,
        // over nothing that may not be its own.
        RedrawCase{"AnAnswerEitherAccountFitsIsDrawnBelow",
                   20,
                   false,
                   true,
                   {{kDigits + lefts(5), resized(10)}, {"x\r", {}}},
                   {"earlier", "Grade:1234", "5678901234", ""}},
        // What the first change of width told decides the second.
        RedrawCase{"AnEarlierAnswerTellsWhatTheTerminalDoes",
                   20,
                   false,
                   true,
                   {{kDigits + "123456789012345" + lefts(13), resized(15)},
                    {"", resized(30)},
                    {"x\r", {}}},
                   {"earlier"}},
        // No answer, and the accounts differ: drawn below.
        RedrawCase{"ANewWidthAtATerminalThatDoesNotAnswer",
                   20,
                   false,
                   false,
                   {{kDigits, resized(15)}, {"x\r", {}}},
                   {"earlier", "Grade:123456789", "56789012345"}}),
    support::ByName{});

// Standard output a pipe, whose bytes may reach the terminal through the program that reads it, or
// not: the line is shown where the echo's column or the output's would put it, from either, and
// once it grows past what fits on the row from both, the terminal is asked, or it goes on a row
// of its own. 20 columns: the prompt takes 6.
struct UnknownColumnCase {
  const char* name;
  bool output_shown;
  bool answers;
  bool rewraps;
  std::vector<Step> steps;
  std::vector<std::string> rows;  // the screen at the end, the cursor on the row after them
};

class LineAtAnUnknownColumn : public testing::TestWithParam<UnknownColumnCase> {};

TEST_P(LineAtAnUnknownColumn, IsRightFromEitherColumn) {
  const UnknownColumnCase& c = GetParam();
  Terminal terminal(20, c.rewraps, c.answers, c.steps, console::OutputReach::maybe, c.output_shown);
  terminal.stops_at_the_first_column();
  terminal.run(kPrompt);
  ASSERT_EQ(terminal.screen().fault(), "") << terminal.shown();
  std::vector<std::string> expected = c.rows;
  expected.resize(terminal.screen().height());
  std::vector<std::string> shown;
  for (std::size_t r = 0; r < terminal.screen().height(); ++r) {
    shown.push_back(terminal.screen().text(r));
  }
  EXPECT_EQ(shown, expected) << terminal.shown();
  EXPECT_EQ(terminal.screen().row(), c.rows.size()) << terminal.shown();
  EXPECT_EQ(terminal.screen().column(), 0u) << terminal.shown();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineAtAnUnknownColumn,
    testing::Values(
        UnknownColumnCase{"AShortLineAfterTheOutput",
                          true,
                          false,
                          false,
                          {{"12" + Home + "9" + End + "3\r", {}}},
                          {"earlier", "Grade:9123"}},
        UnknownColumnCase{"AShortLineWithoutTheOutput",
                          false,
                          false,
                          false,
                          {{"12" + Home + "9" + End + "3\r", {}}},
                          {"earlier", "9123"}},
        UnknownColumnCase{"ALongLineAfterTheOutputTheTerminalAnswering",
                          true,
                          true,
                          false,
                          {{kDigits + Home + "9\r", {}}},
                          {"earlier", "Grade:91234567890123", "456789012345"}},
        UnknownColumnCase{"ALongLineWithoutTheOutputTheTerminalAnswering",
                          false,
                          true,
                          false,
                          {{kDigits + Home + "9\r", {}}},
                          {"earlier", "91234567890123456789", "012345"}},
        UnknownColumnCase{"ALongLineAfterTheOutputOnARowOfItsOwn",
                          true,
                          false,
                          false,
                          {{kDigits + Home + "9\r", {}}},
                          {"earlier", "Grade:", "91234567890123456789", "012345"}},
        UnknownColumnCase{"ALongLineWithoutTheOutputOnARowOfItsOwn",
                          false,
                          false,
                          false,
                          {{kDigits + Home + "9\r", {}}},
                          {"earlier", "", "91234567890123456789", "012345"}},
        UnknownColumnCase{"ContinuedWithNothingWritten",
                          true,
                          false,
                          false,
                          {{"12" + Left, continued()}, {"3\r", {}}},
                          {"earlier", "Grade:132"}},
        UnknownColumnCase{"ContinuedAfterTheShellWrote",
                          true,
                          true,
                          false,
                          {{"12", continued("\r\n$ fg\r\n")}, {"3\r", {}}},
                          {"earlier", "Grade:12", "$ fg", "123"}},
        // Where the terminal does not answer, the line is shown again along the row, from the
        // cursor's column: right wherever it is, a motion left stopping at the first column.
        UnknownColumnCase{"ContinuedAfterTheShellWroteAtATerminalThatDoesNotAnswer",
                          true,
                          false,
                          false,
                          {{"12", continued("\r\n$ fg\r\n")}, {"3\r", {}}},
                          {"earlier", "Grade:12", "$ fg", "123"}},
        UnknownColumnCase{"ANewWidthItStillFits",
                          true,
                          true,
                          false,
                          {{"123", resized(10)}, {"4\r", {}}},
                          {"earlier", "Grade:1234"}},
        UnknownColumnCase{"ANewWidthItNoLongerFitsRowsKept",
                          true,
                          true,
                          false,
                          {{"1234567890", resized(12)}, {"x\r", {}}},
                          {"earlier", "Grade:", "1234567890x"}},
        UnknownColumnCase{"ANewWidthItNoLongerFitsRowsWrappedAgain",
                          true,
                          true,
                          true,
                          {{"1234567890", resized(12)}, {"x\r", {}}},
                          {"Grade:", "1234567890x"}}),
    support::ByName{});

// A change of size that leaves the width as it was, once or in a burst, draws nothing and asks
// nothing: what is written is what a run without it writes.
TEST(LineDrawnAgain, NothingWhereTheWidthIsTheSame) {
  Terminal resized_thrice(
      20, true, true, {{kDigits, resized(20)}, {"", resized(20)}, {"", resized(20)}, {"x\r", {}}});
  Terminal not_resized(20, true, true, {{kDigits, {}}, {"x\r", {}}});
  EXPECT_EQ(resized_thrice.run(kPrompt), kDigits + "x\n");
  EXPECT_EQ(not_resized.run(kPrompt), kDigits + "x\n");
  EXPECT_EQ(resized_thrice.screen().questions(), 0);
  EXPECT_EQ(resized_thrice.written(), not_resized.written());
}

}  // namespace
