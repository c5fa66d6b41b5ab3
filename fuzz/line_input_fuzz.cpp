// The line input at a terminal over any bytes typed: the key scanner, the line editor and its
// view together, as the line reader (console/line_editor/line_reader.h) runs them. The echo goes
// to a model of the screen (tests/support/screen_model.h), which stops at any byte or sequence
// the view does not say it sends, and at any motion or erase while the terminal waits to wrap.
// At every frame, each time the reader has taken the keys that came at once and waits for more,
// the screen must show the line being typed and nothing else, laid out from where it began, with
// the cursor where the editor has it; the rows before the line are left as they were; the line is
// within its bound; and each line given ends where the screen shows it end. When a signal key
// is raised, the cursor is at the end of the line, and the line goes on after it.
//
// Standard output may be this terminal, or a pipe whose bytes reach the screen or not: the line
// then begins at a column the reader does not know, and is shown in the form that is right from
// either (console/line_editor/line_view.h, begin_at_most), on the row it began on, or once it
// grows too long for that, on the next, a row of its own, unless the terminal has answered where
// its cursor is: the frames are checked against the line laid out from where it began, or from
// the first column of the next row once it is there. The terminal answers the question ESC [ 6 n
// as the screen model has its cursor.
//
// Input: byte 0 chooses the terminal: its low 3 bits the width (one of kWidths), bit 3 turns its
// echo off, bit 4 has it turn LF into CR LF, bits 5 and 6 choose its own characters (one of
// kCharacterSets), bit 7 has it answer questions. Byte 1: the prompt's length (low 5 bits); bit
// 5 makes standard output a pipe, and bit 6 has that pipe's bytes reach the screen. Bytes 2 and
// 3 seed the draw that cuts the typed bytes into deliveries, each there at once after a wait. The
// rest is typed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_reader.h"
#include "console/line_editor/line_editor.h"
#include "console/line_editor/line_keys.h"
#include "console/line_editor/line_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/line_editor/redraw.h"
#include "console/line_editor/text_columns.h"
#include "fuzz_devices.h"
#include "support/screen_model.h"

namespace {

constexpr std::size_t kWidths[] = {80, 0, 10, 7, 3, 2, 1, 24};  // 0: the terminal tells none

console::TerminalCharacters character_set(unsigned which) {
  console::TerminalCharacters set;
  if (which == 1) {  // as stty sets a terminal by default
    set.erase = 0x7F;
    set.kill = 0x15;
    set.word_erase = 0x17;
    set.end_of_file = 0x04;
    set.literal_next = 0x16;
  } else if (which == 2) {  // the user's own, on keys the editor has meanings of its own for
    set.erase = '#';
    set.kill = '@';
    set.word_erase = 0x01;
    set.end_of_file = 0x0D;
    set.literal_next = 0x1B;
  } else if (which == 3) {  // the signal keys the editor takes, and the end-of-line characters
    set.interrupt = 0x03;
    set.quit = 0x1C;
    set.suspend = 0x1A;
    set.end_of_line = 0x0E;
    set.end_of_line_2 = '@';
    set.literal_next = 0x16;
  }
  return set;
}

// The columns a character beyond ASCII takes on this screen: as the program's own table says,
// for one the view may send.
int width_of(std::string_view character) {
  if (console::character_length(character, 0) != character.size()) return 0;
  const console::Glyph glyph = console::glyph_of(character);
  return console::shown(glyph) == character ? static_cast<int>(glyph.columns) : 0;
}

// Where the line's glyphs put the cursor and where they end, as rows and columns from the line's
// first row.
struct Spots {
  std::size_t cursor_row = 0;
  std::size_t cursor_column = 0;
  std::size_t end_row = 0;
  std::size_t end_column = 0;
};

// Walks the line as the screen must show it from column `start` at `width`, telling `cell` what
// each cell from there to the end of the line's last row must show: a character, " ", or "" for
// the second half of one two columns wide. Gives where the glyph of byte `cursor` begins (or
// where the next would go, past the last), and where the glyphs end.
template <class Cell>
Spots walk(std::string_view text, std::size_t cursor, std::size_t start, std::size_t width,
           Cell cell) {
  Spots spots;
  std::size_t row = 0;
  std::size_t column = start;
  const auto put = [&](std::string_view shows) {
    cell(row, column, shows);
    if (++column == width) {
      ++row;
      column = 0;
    }
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = console::character_length(text, at);
    const console::Glyph glyph = console::glyph_of(console::piece_of(text, at, length));
    if (glyph.wide && width >= 2) {
      if (column + 2 > width) put(" ");  // a blank in the last column, where it does not fit
      if (at == cursor) spots.cursor_row = row, spots.cursor_column = column;
      cell(row, column, console::shown(glyph));
      ++column;
      put("");
    } else if (glyph.wide) {
      if (at == cursor) spots.cursor_row = row, spots.cursor_column = column;
      put("?");  // on a screen one column wide
    } else {
      if (at == cursor) spots.cursor_row = row, spots.cursor_column = column;
      if (glyph.columns == 2) {  // a control byte shown as ^ and a letter, which may wrap apart
        put({glyph.bytes, 1});
        put({glyph.bytes + 1, 1});
      } else {
        put(console::shown(glyph));
      }
    }
    at += length;
  }
  if (cursor >= text.size()) spots.cursor_row = row, spots.cursor_column = column;
  spots.end_row = row;
  spots.end_column = column;
  for (std::size_t rest = column; column > 0 && rest < width; ++rest) cell(row, rest, " ");
  return spots;
}

class Run final : public console::ByteSource, public console::LineTerminal {
 public:
  Run(std::string_view typed, std::size_t width, std::uint32_t seed, bool echo, bool lf_is_crlf,
      console::TerminalCharacters characters, bool answers)
      : typed_(typed),
        width_(width),
        draw_(seed * 2654435761u | 1u),
        screen_(
            width == 0 ? console::kUnknownWidth : width,
            (console::kLongestLine * 2 + 80) / (width == 0 ? console::kUnknownWidth : width) + 8,
            width_of, 0),
        answers_(answers) {
    settings_.characters = characters;
    settings_.echo = echo;
    settings_.lf_is_crlf = lf_is_crlf;
  }

  // The program's part: a prompt before each read, as the dialogue writes one before each
  // number; the lines read, until the input ends.
  void run(std::string_view prompt) {
    std::array<char, console::kLongestLine + 1> into{};
    for (;;) {
      if (!prompt.empty()) row_.write(prompt);
      line_begun_ = false;
      row_before_ = screen_.row();
      scrolled_before_ = screen_.scrolled();
      const std::size_t got = reader_.read(into);
      if (got == 0) break;
      FUZZ_CHECK(got <= console::kLongestLine + 1);
      if (settings_.echo && into[got - 1] == '\n' && !handed_over({into.data(), got}))
        check_line_end(std::string_view{into.data(), got - 1});
    }
    if (line_begun_) check_frame();
  }

  int next_byte(console::Wait wait) override {
    if (begin_pending_) {
      begin_pending_ = false;
      begin_line();
    }
    if (!answer_.empty()) {
      const auto byte = static_cast<unsigned char>(answer_.front());
      answer_.erase(0, 1);
      return byte;
    }
    const bool asked = screen_.questions() > questions_;
    if (asked && wait != console::Wait::answer) return console::kNoByte;  // nothing before it
    if (wait == console::Wait::answer) {
      // The answer at once, or none: keys typed before an answer are the unit tests' (they would
      // be read ahead, past the line they end, before this checks where the next begins).
      questions_ = screen_.questions();
      answer_ = screen_.take_answer();
      if (!asked || !answers_ || answer_.empty()) {
        answer_.clear();
        return console::kNoByte;
      }
      return next_byte(wait);
    }
    if (wait == console::Wait::forever) check_frame();  // all that came at once is shown
    if (at_ == typed_.size()) return -1;
    if (at_ == delivery_end_) {
      if (wait != console::Wait::forever) return -1;  // the next delivery is yet to come
      draw_ ^= draw_ << 13;
      draw_ ^= draw_ >> 17;
      draw_ ^= draw_ << 5;
      delivery_end_ = std::min(typed_.size(), at_ + 1 + draw_ % 64);
    }
    return static_cast<unsigned char>(typed_[at_++]);
  }

  // Asked as a line begins: where it begins is what the screen shows once the reader next reads
  // a byte, or, where a key held from the last line ends it first, now.
  console::LineSettings settings() override {
    if (!line_begun_) {
      begin_line();
      begin_pending_ = true;
    }
    return settings_;
  }
  std::size_t width() override { return width_; }
  void signal_key(console::SignalKey key) override {
    FUZZ_CHECK(key != console::SignalKey::none);
    begin_pending_ = false;
    at_end_ = true;
    check_frame();
    at_end_ = false;
  }
  console::LineEvents events() override { return {}; }  // no stop, no change of size
  void settle() override {}

 private:
  // The terminal: what the program writes reaches the screen, each LF as CR LF where the
  // terminal is set to make it that.
  class ScreenWriter final : public console::Writer {
   public:
    explicit ScreenWriter(Run& run) : run_(&run) {}
    bool write(std::string_view bytes) override {
      FUZZ_CHECK(!bytes.empty());
      for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
           end = bytes.find('\n')) {
        run_->screen_.feed(bytes.substr(0, end));
        run_->screen_.feed(run_->settings_.lf_is_crlf ? "\r\n" : "\n");
        bytes.remove_prefix(end + 1);
      }
      run_->screen_.feed(bytes);
      FUZZ_CHECK(run_->screen_.fault().empty());
      return true;
    }

   private:
    Run* run_;
  };

  // The row the line's first row is on now, the screen having scrolled since it began; and the
  // row and column it is laid out from, the row after that from its first column once it has
  // been taken to a row of its own.
  std::size_t top() const { return start_row_ - (screen_.scrolled() - start_scrolled_); }
  std::size_t line_top() const { return top() + (own_row_ ? 1 : 0); }
  std::size_t line_start() const { return own_row_ ? 0 : start_column_; }

  void check_frame() {
    FUZZ_CHECK(screen_.fault().empty());
    const console::LineEditor& editor = reader_.editor();
    FUZZ_CHECK(editor.text().size() <= console::kLongestLine);
    FUZZ_CHECK(editor.cursor() <= editor.text().size());
    if (!line_begun_) begin_line();
    FUZZ_CHECK(screen_.scrolled() - start_scrolled_ <= start_row_);  // the line is all on it
    for (std::size_t column = 0; column < before_.size(); ++column) {
      FUZZ_CHECK(screen_.cell(top(), column) == before_[column]);
    }
    if (!settings_.echo) {  // nothing of the line shows
      FUZZ_CHECK(screen_.row() == top() && screen_.column() == start_column_);
      return;
    }
    FUZZ_CHECK(!screen_.waiting_to_wrap());
    // Where the column was not known, the line may have been taken to a row of its own since:
    // its first row is then blank from where the line began.
    if (!own_row_ && !laid_out_from(line_top(), line_start(), false) && may_move_) {
      own_row_ = true;
      deepest_ = 0;
      for (std::size_t column = start_column_; column < screen_.width(); ++column) {
        FUZZ_CHECK(screen_.cell(top(), column) == " ");
      }
    }
    FUZZ_CHECK(laid_out_from(line_top(), line_start(), true));
  }

  // Whether the screen shows the line as the editor has it laid out from `row`, `column`, the
  // rows it took before and no longer takes blank, and the cursor on it where the editor has it;
  // with `check`, every difference is a fault.
  bool laid_out_from(std::size_t row0, std::size_t column0, bool check) {
    const console::LineEditor& editor = reader_.editor();
    bool same = true;
    const auto expect = [&](bool holds) {
      if (check) FUZZ_CHECK(holds);
      same = same && holds;
    };
    const std::size_t width = screen_.width();
    const std::size_t cursor = at_end_ ? editor.text().size() : editor.cursor();
    const Spots spots = walk(editor.text(), cursor, column0, width,
                             [&](std::size_t row, std::size_t column, std::string_view shows) {
                               const bool on = row0 + row < screen_.height();
                               expect(on);
                               if (on) expect(screen_.cell(row0 + row, column) == shows);
                             });
    // The rows the line took before and no longer takes are blank.
    const std::size_t rows = spots.end_row + (spots.end_column > 0 ? 1 : 0);
    if (check) deepest_ = std::max(deepest_, rows);
    for (std::size_t r = rows; r <= deepest_ && row0 + r < screen_.height(); ++r) {
      for (std::size_t column = r == 0 ? column0 : 0; column < width; ++column) {
        expect(screen_.cell(row0 + r, column) == " ");
      }
    }
    expect(screen_.row() == row0 + spots.cursor_row);
    expect(screen_.column() == spots.cursor_column);
    return same;
  }

  // As the reader begins a line: where the cursor is, or, where the line is shown, the next row's
  // first column when the terminal waits to wrap (the prompt filled its row).
  void begin_line() {
    line_begun_ = true;
    own_row_ = false;
    const bool next_row = settings_.echo && screen_.waiting_to_wrap();
    start_row_ = screen_.row() + (next_row ? 1 : 0);
    start_column_ = next_row ? 0 : screen_.column();
    start_scrolled_ = screen_.scrolled();
    // The line began on the row after the cursor's: the row before it is over, as after a prompt
    // that filled it to the margin.
    began_below_ = start_row_ + (start_scrolled_ - scrolled_before_) > row_before_;
    deepest_ = 0;
    before_.clear();
    for (std::size_t column = 0; column < start_column_; ++column) {
      before_.push_back(screen_.cell(start_row_, column));
    }
  }

  // Enter has ended `line`: the cursor is at the start of the row after it, or of the row the
  // line's end filled to the margin.
  // A line begun at a column the reader does not know may have been taken to a row of its own by
  // keys read with the last (ahead of an answer), with no frame seen between: its first row is
  // then blank from where the line began, and it is laid out from the next.
  void check_line_end(std::string_view line) {
    FUZZ_CHECK(line_begun_);
    begin_pending_ = false;
    FUZZ_CHECK(screen_.column() == 0 && !screen_.waiting_to_wrap());
    if (ends_where(line)) return;
    FUZZ_CHECK(may_move_ && !own_row_);
    for (std::size_t column = start_column_; column < screen_.width(); ++column) {
      FUZZ_CHECK(screen_.cell(top(), column) == " ");
    }
    own_row_ = true;
    FUZZ_CHECK(ends_where(line));
  }

  // Whether the end-of-file key has handed `text` over, a line that ends in a literal LF: the
  // LF is shown as ^J, and the cursor stands behind it, where after Enter it would stand at the
  // start of a row.
  bool handed_over(std::string_view text) const {
    const auto behind = [&](bool own_row) {
      const Spots spots = walk(text, text.size(), own_row ? 0 : start_column_, screen_.width(),
                               [](std::size_t, std::size_t, std::string_view) {});
      return screen_.row() == top() + (own_row ? 1 : 0) + spots.cursor_row &&
             screen_.column() == spots.cursor_column;
    };
    return behind(own_row_) || (may_move_ && !own_row_ && behind(true));
  }

  bool ends_where(std::string_view line) const {
    const Spots spots = walk(line, line.size(), line_start(), screen_.width(),
                             [](std::size_t, std::size_t, std::string_view) {});
    const bool on_a_new_row =
        spots.end_column == 0 && (!line.empty() || (began_below_ && line_start() == 0));
    return screen_.row() == line_top() + spots.end_row + (on_a_new_row ? 0 : 1);
  }

  std::string_view typed_;
  std::size_t width_;
  std::uint32_t draw_;
  std::size_t at_ = 0;
  std::size_t delivery_end_ = 0;
  console::LineSettings settings_;
  support::ScreenModel screen_;
  ScreenWriter output_{*this};
  // Standard output's bytes: to the screen, or nowhere (a pipe whose reader shows nothing).
  class OutputWriter final : public console::Writer {
   public:
    explicit OutputWriter(Run& run) : run_(&run) {}
    bool write(std::string_view bytes) override {
      return !run_->output_shown_ || run_->output_.write(bytes);
    }

   private:
    Run* run_;
  };
  OutputWriter to_output_{*this};
  console::PromptRow row_{to_output_, true};
  bool answers_;
  bool output_shown_ = true;
  bool may_move_ = false;  // the line begins at a column the reader does not know
  bool own_row_ = false;   // and it has been taken to the next row
  std::string answer_;
  int questions_ = 0;
  console::KeyReader keys_{*this};
  console::LineRedrawing redraw_;
  console::LineReader reader_{keys_, *this, output_, &redraw_};

  bool at_end_ = false;  // a signal key is raised: the cursor at the end of the line
  bool line_begun_ = false;
  bool begin_pending_ = false;
  // The cursor's row before the line began, and how far the screen had scrolled then.
  std::size_t row_before_ = 0;
  std::size_t scrolled_before_ = 0;
  bool began_below_ = false;
  std::size_t start_row_ = 0;
  std::size_t start_column_ = 0;
  std::size_t start_scrolled_ = 0;
  std::size_t deepest_ = 0;          // rows the line has taken, at most
  std::vector<std::string> before_;  // the cells before the line on its first row

 public:
  // Standard output to this terminal, or through a pipe whose bytes reach the screen or not.
  void follow(bool pipe, bool shown) {
    output_shown_ = !pipe || shown;
    may_move_ = pipe;
    reader_.follow(&row_, pipe ? console::OutputReach::maybe : console::OutputReach::here);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned terminal = data[0];
  const std::string prompt =
      std::string("Ocenka examena1:Vvedite kolich:").substr(0, data[1] & 31u);
  const std::string_view typed(reinterpret_cast<const char*>(data) + 4, size - 4);
  Run run(typed, kWidths[terminal & 7u], static_cast<std::uint32_t>(data[2] << 8 | data[3]),
          (terminal & 8u) == 0, (terminal & 16u) != 0, character_set((terminal >> 5) & 3u),
          (terminal & 128u) != 0);
  run.follow((data[1] & 32u) != 0, (data[1] & 64u) != 0);
  run.run(prompt);
  return 0;
}
