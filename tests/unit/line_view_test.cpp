#include "console/line_editor/line_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor/line_editor.h"
#include "console/line_editor/line_history.h"
#include "support/keys_of.h"
#include "support/named_cases.h"
#include "support/screen_model.h"

namespace {

using support::PrintTo;  // so that a case of this file prints by its name

// Gives the editor one key, written as the bytes of a string.
console::KeyResult give_key(console::LineEditor& editor, std::string_view key) {
  const std::vector<console::Key> keys = support::keys_of(key);
  return keys.empty() ? console::KeyResult{} : editor.press(keys.front());
}

// The characters beyond ASCII the tests have the editor show, and their widths.
int test_width(std::string_view character) {
  for (const std::string_view narrow : {"\xc3\xa9", "\xe2\x82\xac", "\xef\xbd\xb1"}) {
    if (character == narrow) return 1;
  }
  for (const std::string_view wide : {"\xe6\xbc\xa2", "\xea\xb0\x80", "\xf0\x9f\x98\x80"}) {
    if (character == wide) return 2;
  }
  return 0;
}

class Screen final : public support::ScreenModel {
 public:
  Screen(std::size_t width, std::size_t height) : ScreenModel(width, height, test_width) {}
};

// The characters the tests type, and the cells the screen must show for each.
struct Character {
  std::string typed;
  std::vector<std::string> cells;
  bool wide;
};

const std::vector<Character>& alphabet() {
  static const std::vector<Character> characters = {
      {"a", {"a"}, false},
      {"7", {"7"}, false},
      {" ", {" "}, false},
      {"\xc3\xa9", {"\xc3\xa9"}, false},          // e acute
      {"\xe2\x82\xac", {"\xe2\x82\xac"}, false},  // euro sign
      {"\xef\xbd\xb1", {"\xef\xbd\xb1"}, false},  // halfwidth katakana
      {"\xe6\xbc\xa2", {"\xe6\xbc\xa2"}, true},   // a CJK ideograph
      {"\xea\xb0\x80", {"\xea\xb0\x80"}, true},   // a Hangul syllable
      {"\xf0\x9f\x98\x80", {"\xf0\x9f\x98\x80"}, true},
      {"\t", {" "}, false},
      {"\x1a", {"^", "Z"}, false},
      {"\x07", {"^", "G"}, false},
      {"\xcc\x81", {"?"}, false},      // a combining mark
      {"\xe2\x80\x8b", {"?"}, false},  // zero-width space
      {"\xc2\x85", {"?"}, false},      // a C1 control
      {"\xff", {"?"}, false},          // an invalid byte
  };
  return characters;
}

// The characters of `text`, as the test typed them: those of the alphabet, and printable ASCII.
std::vector<Character> characters_of(std::string_view text) {
  std::vector<Character> found;
  while (!text.empty()) {
    const Character* longest = nullptr;
    for (const Character& c : alphabet()) {
      if (text.starts_with(c.typed) && (!longest || c.typed.size() > longest->typed.size())) {
        longest = &c;
      }
    }
    if (longest) {
      found.push_back(*longest);
      text.remove_prefix(longest->typed.size());
    } else if (text[0] >= 0x20 && text[0] < 0x7F) {
      found.push_back({std::string(1, text[0]), {std::string(1, text[0])}, false});
      text.remove_prefix(1);
    } else {
      ADD_FAILURE() << "the line holds bytes no key typed";
      text.remove_prefix(1);  // taken as a character of one byte, to go on
      found.push_back({"?", {"?"}, false});
    }
  }
  return found;
}

std::vector<Character> characters_of_prompt(std::string_view prompt) {
  std::vector<Character> found;
  for (const char c : prompt) found.push_back({std::string(1, c), {std::string(1, c)}, false});
  return found;
}

// The screen as it must be: the characters side by side from the prompt's first column,
// wrapped at the width, a wide character that does not fit in the last column on the next row
// (or, on a screen one column wide, a ?), and the cursor on character `cursor` or past the last.
struct Layout {
  std::vector<std::string> rows;
  std::size_t cursor_row = 0;
  std::size_t cursor_column = 0;
  std::size_t end_row = 0;
  std::size_t end_column = 0;
};

Layout lay_out(const std::vector<Character>& characters, std::size_t cursor, std::size_t width) {
  std::vector<std::vector<std::string>> grid(1, std::vector<std::string>(width, " "));
  std::size_t row = 0;
  std::size_t col = 0;
  Layout layout;
  auto next_row = [&] {
    ++row;
    col = 0;
    if (grid.size() <= row) grid.emplace_back(width, " ");
  };
  for (std::size_t i = 0; i <= characters.size(); ++i) {
    if (i == characters.size()) {
      if (i == cursor) layout.cursor_row = row, layout.cursor_column = col;
      break;
    }
    const Character& c = characters[i];
    std::vector<std::string> cells = c.cells;
    const bool wide = c.wide && width >= 2;
    if (c.wide && !wide) cells = {"?"};
    if (wide && col + 2 > width) next_row();
    if (i == cursor) layout.cursor_row = row, layout.cursor_column = col;
    for (const std::string& cell : cells) {
      grid[row][col] = cell;
      if (wide) grid[row][col + 1] = "";
      col += wide ? 2 : 1;
      if (col == width) next_row();
    }
  }
  layout.end_row = row;
  layout.end_column = col;
  for (const auto& cells : grid) {
    std::string shown;
    for (const std::string& cell : cells) shown += cell;
    layout.rows.push_back(shown.substr(0, shown.find_last_not_of(' ') + 1));
  }
  return layout;
}

// What the view sends, collected.
struct Sent final : console::Writer {
  bool write(std::string_view piece) override {
    bytes += piece;
    return true;
  }
  std::string bytes;
};

// The device's part, as the test plays it: it writes the prompt, gives the editor each key,
// sends what the view says to the screen model, and starts a new line after a line end.
class Terminal {
 public:
  Terminal(std::size_t width, std::size_t height, std::string prompt)
      : width_(width), screen_(width, height), prompt_(std::move(prompt)), editor_(history_) {
    begin_line();
  }

  void press(const std::string& key) {
    const console::KeyResult result = give_key(editor_, key);
    out_.bytes.clear();
    switch (result.end) {
      case console::LineEnd::none:
        view_.show(editor_.text(), editor_.cursor(), out_, editor_.change());
        screen_.feed(out_.bytes);
        break;
      case console::LineEnd::line:
        view_.finish_line(out_);
        screen_.feed(out_.bytes);
        check_line_end();
        delivered_ += std::string(editor_.text()) + "\n";
        editor_.new_line();
        begin_line();
        break;
      case console::LineEnd::text: {
        view_.finish_text(out_);
        screen_.feed(out_.bytes);
        delivered_ += editor_.text();
        const std::vector<Character> text = characters_of(editor_.text());
        before_.insert(before_.end(), text.begin(), text.end());
        editor_.new_line();
        break;
      }
      case console::LineEnd::end_of_input:
        delivered_ += "<end>";
        editor_.new_line();
        break;
    }
    bell_ = bell_ || result.bell;
  }

  // The program is stopped and continued: the shell has written over the screen, and the device
  // writes the prompt again over rows that show something else, and has the line redrawn.
  void stop_and_continue(std::string_view shell_output) {
    screen_.feed(shell_output);
    screen_.feed(std::string(3 * width_, 'S') + "\r\x1b[2A");  // rows the line must not show
    mark_prompt_row();
    screen_.feed(prompt_);
    redraw();
  }

  // The screen is made `width` columns wide (and cleared): the line is redrawn at the new width.
  void resize(std::size_t width) {
    width_ = width;
    screen_ = Screen(width, screen_.height());
    mark_prompt_row();
    screen_.feed(prompt_);
    redraw();
  }

  // Whether the screen shows the prompt and the line, wrapped at the width, and the cursor where
  // the editor's is.
  testing::AssertionResult shows_the_line() const {
    if (!screen_.fault().empty()) return testing::AssertionFailure() << screen_.fault();
    std::vector<Character> shown = before_;
    const std::vector<Character> line = characters_of(editor_.text());
    shown.insert(shown.end(), line.begin(), line.end());
    std::size_t cursor = before_.size();
    for (std::size_t at = 0, i = 0; at < editor_.cursor() && i < line.size(); ++i) {
      at += line[i].typed.size();
      ++cursor;
    }
    const Layout layout = lay_out(shown, cursor, width_);
    if (screen_.scrolled() - scrolled_at_prompt_ > prompt_row_) {
      return testing::AssertionFailure() << "the line is taller than the screen";
    }
    const std::size_t top = prompt_row_ - (screen_.scrolled() - scrolled_at_prompt_);
    for (std::size_t r = top; r < screen_.height(); ++r) {
      const std::size_t i = r - top;
      const std::string expected = i < layout.rows.size() ? layout.rows[i] : "";
      if (screen_.text(r) != expected) {
        return testing::AssertionFailure()
               << "row " << i << " shows \"" << screen_.text(r) << "\", not \"" << expected << "\"";
      }
    }
    if (screen_.row() != top + layout.cursor_row || screen_.column() != layout.cursor_column ||
        screen_.waiting_to_wrap()) {
      return testing::AssertionFailure()
             << "the cursor is at row " << screen_.row() - top << " column " << screen_.column()
             << (screen_.waiting_to_wrap() ? " waiting to wrap" : "") << ", not at row "
             << layout.cursor_row << " column " << layout.cursor_column;
    }
    return testing::AssertionSuccess();
  }

  const std::string& sent() const { return out_.bytes; }
  const std::string& delivered() const { return delivered_; }
  bool bell() const { return bell_; }
  std::string_view line() const { return editor_.text(); }

 private:
  void mark_prompt_row() {
    prompt_row_ = screen_.row();
    scrolled_at_prompt_ = screen_.scrolled();
  }

  void begin_line() {
    mark_prompt_row();
    screen_.feed(prompt_);
    before_ = characters_of_prompt(prompt_);
    out_.bytes.clear();
    view_.begin(width_, prompt_.size(), out_);
    screen_.feed(out_.bytes);
  }

  void redraw() {
    out_.bytes.clear();
    view_.redraw(width_, before_.size(), editor_.text(), editor_.cursor(), out_);
    screen_.feed(out_.bytes);
  }

  // After a line end, the cursor is at the start of the row after the line, which the line
  // reached already if it filled its last row.
  void check_line_end() {
    const Layout layout = lay_out(before_, before_.size(), width_);
    // The line's own characters are checked by shows_the_line before the Enter.
    const std::vector<Character> line = characters_of(editor_.text());
    std::vector<Character> all = before_;
    all.insert(all.end(), line.begin(), line.end());
    const Layout whole = lay_out(all, all.size(), width_);
    const bool filled = whole.end_column == 0 && !all.empty();
    const std::size_t top = prompt_row_ - (screen_.scrolled() - scrolled_at_prompt_);
    EXPECT_EQ(screen_.row(), top + whole.end_row + (filled ? 0 : 1));
    EXPECT_EQ(screen_.column(), 0u);
    EXPECT_FALSE(screen_.waiting_to_wrap());
    EXPECT_EQ(screen_.fault(), "");
    (void)layout;
  }

  std::size_t width_;
  Screen screen_;
  std::string prompt_;
  console::LineHistory history_;
  console::LineEditor editor_;
  console::LineView view_;
  std::vector<Character> before_;  // what the row shows before the line: the prompt, and text
                                   // given by Ctrl+D
  std::size_t prompt_row_ = 0;
  std::size_t scrolled_at_prompt_ = 0;
  Sent out_;
  std::string delivered_;
  bool bell_ = false;
};

const std::string Left = "\x1b[D", Right = "\x1b[C", Up = "\x1b[A", Down = "\x1b[B";
const std::string Home = "\x1b[H", End = "\x1b[F", Delete = "\x1b[3~", Esc = "\x1b";
const std::string Backspace = "\x7f", Enter = "\r", CtrlD = "\x04";
const std::string Wide = "\xe6\xbc\xa2";

std::vector<std::string> repeat(const std::string& key, std::size_t times) {
  return std::vector<std::string>(times, key);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ScreenCase {
  const char* name;
  std::size_t width;
  std::string prompt;
  std::vector<std::string> keys;
};

class LineOnScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(LineOnScreen, ShowsThePromptAndTheLineAfterEachKey) {
  const ScreenCase& c = GetParam();
  Terminal terminal(c.width, 40, c.prompt);
  ASSERT_TRUE(terminal.shows_the_line()) << "before any key";
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    terminal.press(c.keys[i]);
    ASSERT_TRUE(terminal.shows_the_line()) << "after key " << i;
  }
}

const std::string kCount = "Vvedite kolichestvo examenov:";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineOnScreen,
    testing::Values(
        ScreenCase{"TypingAndEditingAShortLine",
                   80,
                   kCount,
                   {"1", "2", Left, "3", Home, Delete, End, Backspace, "\xc3\xa9", Wide, Left,
                    "\x1a", Enter}},
        ScreenCase{"ALineWiderThanTheScreenWraps", 10, "Ocenka:",
                   repeat("7", 25) + repeat(Left, 12) + std::vector<std::string>{"1", "2"} +
                       repeat(Backspace, 5) + std::vector<std::string>{Home, "x", End, Enter}},
        ScreenCase{"ALineEndingExactlyAtTheMargin", 10, "ab",
                   repeat("5", 8) + std::vector<std::string>{Left, Right, Backspace, "6", "7",
                                                             Backspace, Home, "8", End, Enter}},
        ScreenCase{"ALineFillingTwoRowsThenEnter", 10, "ab", repeat("5", 18) + repeat(Enter, 2)},
        ScreenCase{"APromptFillingItsRow", 10, "0123456789", {Enter, "1", Left, "2", Enter}},
        ScreenCase{"APromptWiderThanTheScreen", 10, "012345678901234",
                   repeat("9", 7) + repeat(Enter, 1)},
        ScreenCase{"AWideCharacterThatDoesNotFitInTheLastColumn",
                   10,
                   "abcdefghi",
                   {Wide, Wide, Left, "x", Home, "y", Delete, Delete, Wide, Backspace, Enter}},
        ScreenCase{"WideCharactersOnAScreenTwoColumnsWide",
                   2,
                   "a",
                   {Wide, "b", Wide, Home, Wide, "c", "\x1a", End, Backspace, Enter}},
        ScreenCase{"AScreenOneColumnWide",
                   1,
                   "",
                   {"1", Wide, "\x1a", Left, Left, "2", Home, Backspace, Delete, Enter}},
        ScreenCase{"CharactersShownInTwoColumnsOrAsAQuestionMark",
                   10,
                   "?",
                   {"\x1a", "\t", "\x07", "\xcc\x81", "\xff", "\xc2\x85", "\xe2\x80\x8b", Home,
                    Delete, Right, Backspace, End, "\xef\xbd\xb1", Enter}},
        ScreenCase{"RecallingLongerAndShorterLines", 10, "> ",
                   repeat("1", 15) + std::vector<std::string>{Enter, "2", Enter, Up, Up, Down, Up,
                                                              Left, "3", Down, Down, Enter}},
        ScreenCase{"EscapeClearsAWrappedLine", 10, "> ",
                   repeat("4", 25) + repeat(Esc, 1) + repeat("5", 3)},
        ScreenCase{"CtrlUCtrlKAndCtrlWAcrossRows", 10, "> ",
                   repeat("6", 12) + repeat(" ", 1) + repeat(Wide, 6) + repeat(Left, 3) +
                       std::vector<std::string>{"\x17", "\x0b", "\x15", Enter}},
        ScreenCase{"CtrlDGoesOnWhereTheTextEnded", 10, "> ",
                   repeat("1", 8) + std::vector<std::string>{CtrlD, "2", "3", Left, Backspace,
                                                             Backspace, CtrlD, Wide, Enter}},
        ScreenCase{"TheScreenScrollsAtTheBottom", 10, "", repeat("8", 100) + repeat(Enter, 3)}),
    support::ByName());

TEST(LineOnScreen, TypingAtTheEndSendsTheCharacterAlone) {
  Terminal terminal(10, 5, "ab");
  terminal.press("1");
  EXPECT_EQ(terminal.sent(), "1");
  terminal.press(Wide);
  EXPECT_EQ(terminal.sent(), Wide);
  terminal.press(Left);
  EXPECT_EQ(terminal.sent(), "\x1b[2D");
  terminal.press(End);
  EXPECT_EQ(terminal.sent(), "\x1b[2C");
  for (int i = 0; i < 4; ++i) terminal.press("2");
  terminal.press("3");  // the tenth column: the row is full, and the cursor goes on to the next,
                        // wrapped there by a blank it then goes back over
  EXPECT_EQ(terminal.sent(), "3 \r");
  terminal.press(Backspace);
  EXPECT_EQ(terminal.sent(), "\x1b[1A\x1b[9C\x1b[J");
  terminal.press(Wide);  // does not fit in the last column
  EXPECT_EQ(terminal.sent(), " " + Wide);
  EXPECT_TRUE(terminal.shows_the_line());
}

TEST(LineOnScreen, AScreenOfUnknownWidthIsTakenAsEightyColumns) {
  console::LineView view;
  Sent out;
  view.begin(0, 0, out);
  view.show(std::string(79, '1'), 79, out);
  EXPECT_EQ(out.bytes, std::string(79, '1'));
  view.show(std::string(80, '1'), 80, out);
  EXPECT_EQ(out.bytes, std::string(80, '1') + " \r");
}

TEST(LineOnScreen, ARefusedKeyRingsTheBellAndShowsNothing) {
  Terminal terminal(80, 80, kCount);
  for (std::size_t i = 0; i < console::kLongestLine; ++i) terminal.press("9");
  EXPECT_FALSE(terminal.bell());
  terminal.press("0");
  EXPECT_TRUE(terminal.bell());
  EXPECT_EQ(terminal.sent(), "");
  EXPECT_TRUE(terminal.shows_the_line());
  terminal.press(Enter);
  EXPECT_EQ(terminal.delivered(), std::string(console::kLongestLine, '9') + "\n");
}

struct RedrawCase {
  const char* name;
  std::size_t width;
  std::size_t new_width;  // 0: continued after a stop
};

class LineRedrawn : public testing::TestWithParam<RedrawCase> {};

TEST_P(LineRedrawn, WholeWhereThePromptIsShownAgain) {
  const RedrawCase& c = GetParam();
  Terminal terminal(c.width, 40, "Ocenka examena1:");
  for (const std::string& key :
       repeat("1", 20) + std::vector<std::string>{Wide, "2", Wide, Left, Left, Left}) {
    terminal.press(key);
  }
  ASSERT_TRUE(terminal.shows_the_line());
  if (c.new_width == 0) {
    terminal.stop_and_continue("\r\n[1]+  Stopped    ./srednia\r\n$ fg\r\n./srednia\r\n");
  } else {
    terminal.resize(c.new_width);
  }
  ASSERT_TRUE(terminal.shows_the_line());
  for (const std::string& key : {std::string("3"), Home, End, Backspace, std::string(Wide)}) {
    terminal.press(key);
    ASSERT_TRUE(terminal.shows_the_line()) << key;
  }
  terminal.press(Enter);
  EXPECT_EQ(terminal.delivered(), std::string(20, '1') + "3" + Wide + "2" + Wide + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRedrawn,
                         testing::Values(RedrawCase{"AfterAStop", 80, 0},
                                         RedrawCase{"AfterAStopOnANarrowScreen", 10, 0},
                                         RedrawCase{"AtANarrowerWidth", 80, 7},
                                         RedrawCase{"AtAWiderWidth", 10, 80},
                                         RedrawCase{"AtAWidthThePromptFills", 10, 16}),
                         support::ByName());

// Random keys, from a fixed seed so that a failure is found again: after each one the screen must
// show the prompt and the line, with the cursor where the editor's is.
TEST(LineOnScreen, RandomKeysKeepTheScreenRight) {
  std::vector<std::string> keys;
  for (const Character& c : alphabet()) keys.insert(keys.end(), 3, c.typed);
  for (const std::string& key :
       {Left, Right, Home, End, Backspace, Delete, Up, Down, Esc, std::string("\x01"),
        std::string("\x05"), std::string("\x02"), std::string("\x06"), std::string("\x15"),
        std::string("\x0b"), std::string("\x17"), std::string("\x1b[15~"), std::string("\x1b[1;5C"),
        std::string("\x1b"
                    "a")}) {
    keys.insert(keys.end(), 2, key);
  }
  keys.push_back(Enter);
  keys.push_back(CtrlD);
  std::mt19937 random(20261222);
  for (const std::size_t width :
       {std::size_t{80}, std::size_t{10}, std::size_t{3}, std::size_t{2}, std::size_t{1}}) {
    for (const std::size_t prompt :
         {std::size_t{0}, std::size_t{3}, width - 1, width, width + 1, 2 * width}) {
      Terminal terminal(width, 400, std::string(prompt, '>'));
      std::vector<std::string> typed;
      for (int i = 0; i < 1500; ++i) {
        typed.push_back(keys[random() % keys.size()]);
        terminal.press(typed.back());
        const testing::AssertionResult right = terminal.shows_the_line();
        if (!right) {
          std::string last;
          for (std::size_t k = typed.size() > 12 ? typed.size() - 12 : 0; k < typed.size(); ++k) {
            for (const char b : typed[k])
              last += std::to_string(static_cast<unsigned char>(b)) + ' ';
            last += "| ";
          }
          FAIL() << "width " << width << ", prompt " << prompt << ", key " << i << ": " << right
                 << "\nthe last keys (bytes): " << last;
        }
      }
    }
  }
}

}  // namespace
