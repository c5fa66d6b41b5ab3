#include "console/line_editor/line_reader.h"

#include <algorithm>

#include "console/line_editor/text_columns.h"

namespace console {

namespace {

// What stands on the rows, shown other than by the output: on to PromptRow::echoed, for the
// echo's own row and the output's where that is followed.
class RowEcho final : public Writer {
 public:
  RowEcho(PromptRow& row, PromptRow* also) : row_(&row), also_(also) {}
  bool write(std::string_view bytes) override {
    row_->echoed(bytes);
    if (also_ != nullptr) also_->echoed(bytes);
    return true;
  }

 private:
  PromptRow* row_;
  PromptRow* also_;
};

// The gathered echo, each write sent on at once, after what was gathered before it: for the
// question to the terminal, whose answer is waited for.
class AtOnce final : public Writer {
 public:
  explicit AtOnce(BufferedWriter& gathered) : gathered_(&gathered) {}
  bool write(std::string_view bytes) override {
    gathered_->write(bytes);
    gathered_->flush();
    return true;
  }

 private:
  BufferedWriter* gathered_;
};

// The column a line begins in on the cursor's row, `columns` after the last line end: the first
// where those filled their last row, the line then beginning the next.
std::size_t column_on_the_row(std::size_t columns, std::size_t width) {
  return columns % width;
}

}  // namespace

bool LineReader::LineEnds::write(std::string_view bytes) {
  if (lf_is_crlf_ && bytes == "\r\n") bytes = "\n";
  return next_->write(bytes);
}

void LineReader::follow(PromptRow* row, OutputReach reach) {
  output_row_ = reach == OutputReach::elsewhere ? nullptr : row;
  reach_ = output_row_ == nullptr ? OutputReach::elsewhere : reach;
}

std::size_t LineReader::read(std::span<char> into) {
  if (delivered_at_ == delivered_size_) {
    delivered_at_ = delivered_size_ = 0;
    if (!edit_line()) return 0;
  }
  const std::size_t size = std::min(into.size(), delivered_size_ - delivered_at_);
  std::copy_n(delivered_.begin() + static_cast<std::ptrdiff_t>(delivered_at_), size, into.begin());
  delivered_at_ += size;
  return size;
}

void LineReader::cleared() {
  rows_ended();
}

void LineReader::rows_ended() {
  echo_row_.row_ended();
  if (output_row_ != nullptr) output_row_->row_ended();
}

std::size_t LineReader::width_now() {
  return known_width(terminal_->width());
}

const PromptRow& LineReader::drawn_row() const {
  if (drawn_ != nullptr) return *drawn_;
  return reach_ == OutputReach::here ? *output_row_ : echo_row_;
}

std::size_t LineReader::row_columns() const {
  return own_row_ ? 0 : drawn_row().column();
}

void LineReader::take_settings() {
  settings_ = terminal_->settings();
  editor_.set_characters(settings_.characters);
  echo_.take_lf_as_crlf(settings_.lf_is_crlf);
}

void LineReader::begin_line() {
  own_row_ = false;
  drawn_ = nullptr;
  echoing_ = settings_.echo;
  if (!echoing_) return;
  const std::size_t width = width_now();
  if (reach_ == OutputReach::maybe) {
    terminal_->settle();
    columns_[0] = echo_row_.column();
    columns_[1] = output_row_->column();
    if (columns_[0] != columns_[1]) {
      if (columns_[1] > 0 && columns_[1] % width == 0) {
        // The output may have filled its row, the terminal waiting to wrap, or not: after CR LF,
        // either way, the line begins a row of its own, as after a row filled to the margin.
        echo_.write("\r\n");
        own_row_ = true;
        rows_ended();
        view_.resume(width, 0, true);
      } else {
        const std::size_t highest =
            std::max(column_on_the_row(columns_[0], width), column_on_the_row(columns_[1], width));
        view_.begin_at_most(width, highest, echo_);
      }
      gathered_.flush();
      return;
    }
  }
  view_.begin(width, drawn_row().column(), echo_);
  gathered_.flush();
}

bool LineReader::edit_line() {
  take_settings();
  begin_line();
  for (;;) {
    const Key& key = keys_->next_key();
    if (key.event()) {
      act_on_events();
      continue;
    }
    if (key.bytes().empty()) return false;  // a hung-up or failing terminal has ended
    if (key.waited()) bell_rung_ = false;
    const KeyResult result = editor_.press(key.bytes());
    // The line as it stands now, the keys taken with the last (Escape before it) included; the
    // cursor at its end where the line has ended.
    const bool going_on = result.end == LineEnd::none || result.end == LineEnd::end_of_input;
    if (echoing_) {
      if (!view_.start_known() && !view_.fits(editor_.text())) learn_start();
      const bool unknown = !view_.start_known();
      view_.show(editor_.text(), going_on ? editor_.cursor() : editor_.text().size(), echo_);
      if (unknown && view_.start_known()) {  // taken to a row of its own: the rows begin anew
        own_row_ = true;
        rows_ended();
      }
    }
    if (result.end != LineEnd::none) return line_ended(result.end);
    if (result.bell) ring_bell();
    gathered_.flush();
  }
}

bool LineReader::line_ended(LineEnd end) {
  const std::string_view text = editor_.text();
  switch (end) {
    case LineEnd::line:
      if (echoing_) {
        view_.finish_line(echo_);
        rows_ended();
      }
      deliver(text, true);
      break;
    case LineEnd::text:
      if (echoing_) {
        RowEcho on_the_rows{echo_row_, output_row_};
        view_.laid_out(text, on_the_rows);
        if (view_.finish_text(echo_)) rows_ended();
      }
      deliver(text, false);
      break;
    case LineEnd::interrupt:
    case LineEnd::quit:
      echo_signal_key(end == LineEnd::interrupt ? settings_.characters.interrupt
                                                : settings_.characters.quit);
      gathered_.flush();
      terminal_->signal_key(end);
      return false;  // where the device's signal did not end the run: the input has ended
    case LineEnd::none:
    case LineEnd::end_of_input:
      gathered_.flush();
      return false;
  }
  gathered_.flush();
  editor_.new_line();
  return true;
}

void LineReader::ring_bell() {
  if (bell_rung_) return;
  echo_.write("\a");
  bell_rung_ = true;
}

void LineReader::echo_signal_key(int key) {
  if (!echoing_) return;
  const char byte = static_cast<char>(key);
  echo_.write(shown(glyph_of({&byte, 1})));
  echo_.write("\r\n");
  rows_ended();
}

void LineReader::deliver(std::string_view text, bool line_end) {
  std::copy(text.begin(), text.end(), delivered_.begin());
  delivered_size_ = text.size();
  if (line_end) delivered_[delivered_size_++] = '\n';
  delivered_at_ = 0;
}

void LineReader::act_on_events() {
  const LineEvents events = terminal_->events();
  if (!events.continued && !events.resized) return;
  if (events.continued) take_settings();
  if (!echoing_) return;  // nothing of the line is shown
  const std::size_t width = width_now();
  const Occasion occasion = events.continued ? Occasion::continued : Occasion::resized;
  if (occasion == Occasion::resized && width == view_.width()) return;  // nothing has moved
  if (view_.start_known()) {
    redraw(occasion, width);
  } else {
    redraw_at_most(occasion, width);
  }
  gathered_.flush();
}

bool LineReader::ask(CursorReport& answer) {
  AtOnce at_once{gathered_};
  return ask_cursor(at_once, *keys_, answer);
}

void LineReader::learn_start() {
  CursorReport answer{};
  if (!ask(answer)) return;
  const std::size_t width = view_.width();
  const std::size_t along = view_.cursor_spot().column - view_.start();
  if (answer.column < along) return;
  const std::size_t start = answer.column - along;
  const bool after_output = column_on_the_row(columns_[1], width) == start;
  const bool after_echo = column_on_the_row(columns_[0], width) == start;
  if (after_output == after_echo) return;  // neither column, or both: not told apart
  drawn_ = after_output ? output_row_ : &echo_row_;
  view_.start_at(start);
}

void LineReader::redraw(Occasion occasion, std::size_t width) {
  const std::size_t old_width = view_.width();
  const std::size_t columns = row_columns();
  const LineView::Spot cursor = view_.cursor_spot();
  const LineView::Spot end = view_.end_spot();
  Account accounts[3];
  std::size_t count = 0;
  {  // The rows as they were, cut or padded at a new width.
    Redraw kept;
    kept.below = end.row - cursor.row;
    kept.rewrap = width == old_width ? Rewrap::unknown : Rewrap::kept;
    // At the first column, the cursor may as well be below lines others wrote: the prompt is
    // drawn again too, so that the line is right wherever that is.
    const bool in_first_column = cursor.column == 0 && (cursor.row > 0 || columns > 0);
    if ((width == old_width && !in_first_column) ||
        (width != old_width && columns < old_width && columns < width)) {
      kept.from = Redraw::From::line;  // the prompt stands whole, as it was
      kept.up = cursor.row;
      kept.column = view_.start();
      kept.wrapped = view_.start_wrapped();
    } else {
      kept.from = Redraw::From::row;
      // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): a view's width is never 0 (begin)
      kept.up = columns / old_width + cursor.row;
    }
    const bool cut = width < old_width && cursor.column >= width;
    accounts[count++] = {cut ? width - 1 : cursor.column, false, kept};
  }
  if (width != old_width) {  // The rows wrapped again, from the prompt's first column.
    const LineView::Spot at = view_.rewrapped(columns, width, false);
    const LineView::Spot last = view_.rewrapped(columns, width, true);
    const std::size_t first = columns / width;  // the row the line begins on, wrapped again
    Redraw again;
    again.from = Redraw::From::line;
    again.up = at.row - first;
    again.column = columns % width;
    again.wrapped = columns > 0 && columns % width == 0;
    again.below = last.row - at.row;
    again.rewrap = Rewrap::rewrapped;
    accounts[count++] = {at.column, false, again};
    if (view_.cursor_past_shown() && at.column == 0 && at.row > first) {
      // Past what is written, at the first column of a row, the cursor may be left waiting to
      // wrap at the end of the row before.
      again.up -= 1;
      again.below += 1;
      accounts[count++] = {width - 1, true, again};
    }
  }
  CursorReport answer{};
  const std::span<const Account> all{accounts, count};
  const bool answered = (occasion == Occasion::continued || !agree(all)) && ask(answer);
  draw_again(choose(all, occasion, answered ? &answer : nullptr, rewrap_), width);
}

void LineReader::redraw_at_most(Occasion occasion, std::size_t width) {
  const std::string_view text = editor_.text();
  const bool same_width_after_a_stop = occasion == Occasion::continued && width == view_.width();
  if (same_width_after_a_stop && drawn_below_others(width)) return;
  if (same_width_after_a_stop || view_.fits(width)) {
    // On its row, where it fits from any column it may begin at: the line is shown again by
    // its own columns, right from wherever on the row the cursor now is (a motion left stops at
    // the first column).
    view_.erase(echo_);
    view_.begin_at_most(width, view_.start(), echo_);
    view_.show(text, editor_.cursor(), echo_);
    return;
  }
  // The row may have been cut or wrapped again, from either column the line may begin at: the
  // line is taken to a row of its own, from where the account the answer fits puts its start.
  std::array<Account, 4> accounts{};
  const std::size_t count = accounts_at_most(width, accounts);
  CursorReport answer{};
  const bool answered = ask(answer);
  const Redraw chosen =
      choose({accounts.data(), count}, occasion, answered ? &answer : nullptr, rewrap_);
  if (chosen.from == Redraw::From::line || chosen.from == Redraw::From::below) {
    go_to(chosen, echo_);
    if (chosen.from == Redraw::From::line) {  // the line on the next row, a row of its own
      echo_.write("\r\n");
      echo_.write("\x1b[J");
    }
    own_row_ = true;
    rows_ended();
    view_.begin(width, 0, echo_);
    view_.show(text, editor_.cursor(), echo_);
    return;
  }
  draw_again_after_the_echo(chosen, width);
}

bool LineReader::drawn_below_others(std::size_t width) {
  // Where the cursor is, told apart from where the shell may have left it.
  CursorReport answer{};
  const std::size_t along = view_.cursor_spot().column - view_.start();
  if (!ask(answer)) return false;
  const std::size_t start = answer.column >= along ? answer.column - along : width;
  if (start == column_on_the_row(columns_[0], width) ||
      start == column_on_the_row(columns_[1], width)) {
    return false;  // as the line was left
  }
  Redraw here;
  here.from = Redraw::From::here;
  here.next_row = answer.column != 0;
  draw_again_after_the_echo(here, width);
  return true;
}

std::size_t LineReader::accounts_at_most(std::size_t width, std::span<Account, 4> accounts) const {
  const std::size_t highest = view_.start();
  const std::size_t cursor = view_.cursor_spot().column - highest;
  const std::size_t end = view_.end_spot().column - highest;
  std::size_t count = 0;
  for (const std::size_t start : columns_) {
    const std::size_t from = column_on_the_row(start, view_.width());
    Redraw kept;
    kept.rewrap = Rewrap::kept;
    if (from < width) {
      kept.from = Redraw::From::line;
      kept.column = from;
    } else {
      kept.from = Redraw::From::below;  // cut off whole: the next row is the line's own
    }
    const bool cut = width < view_.width() && from + cursor >= width;
    accounts[count++] = {cut ? width - 1 : from + cursor, false, kept};
    Redraw again;
    again.from = Redraw::From::line;
    again.up = (from + cursor) / width - from / width;
    again.column = from % width;
    again.below = (from + end) / width - (from + cursor) / width;
    again.rewrap = Rewrap::rewrapped;
    accounts[count++] = {(from + cursor) % width, false, again};
  }
  return count;
}

void LineReader::draw_again_after_the_echo(const Redraw& redraw, std::size_t width) {
  // What the program showed of the row is the echo's: the output's, where it reached the
  // terminal, is not drawn again, and the row now holds the echo's alone.
  drawn_ = &echo_row_;
  if (output_row_ != nullptr) {
    output_row_->row_ended();
    output_row_->echoed(echo_row_.bytes());
  }
  draw_again(redraw, width);
}

void LineReader::draw_again(const Redraw& redraw, std::size_t width) {
  if (redraw.from == Redraw::From::nothing) return;
  go_to(redraw, echo_);
  if (redraw.from == Redraw::From::line) {  // the row before the line stands as it was
    view_.resume(width, redraw.column, redraw.wrapped);
    view_.show(editor_.text(), editor_.cursor(), echo_);
    return;
  }
  if (!own_row_) write_row(drawn_row(), width, echo_);
  view_.redraw(width, row_columns(), editor_.text(), editor_.cursor(), echo_);
}

}  // namespace console
