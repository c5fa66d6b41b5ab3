#include "console/line_editor/redraw.h"

#include <algorithm>
#include <string_view>

#include "console/line_editor/control_sequence.h"
#include "console/line_editor/text_columns.h"

namespace console {
namespace {

// Compares only what counts for the kind of place and leaves rewrap out, so accounts that foresee
// different terminals still agree when they lead to the same drawing.
bool same_place(const Redraw& a, const Redraw& b) {
  if (a.from != b.from) return false;
  switch (a.from) {
    case Redraw::From::nothing:
      return true;
    case Redraw::From::line:
      return a.up == b.up && a.column == b.column && a.wrapped == b.wrapped;
    case Redraw::From::row:
      return a.up == b.up;
    case Redraw::From::here:
      return a.next_row == b.next_row;
    case Redraw::From::below:
      return a.below == b.below;
  }
  return false;
}

// A cursor waiting to wrap may be reported in the last column or one past it: at width 80, a
// waiting account with column 79 accepts both 79 and 80.
bool puts_cursor_at(const Account& account, std::size_t column) {
  return column == account.column || (account.waits_to_wrap && column == account.column + 1);
}

// Below every row that any account's drawing may take.
Redraw below_all(std::span<const Account> accounts) {
  Redraw redraw;
  redraw.from = Redraw::From::below;
  for (const Account& a : accounts) redraw.below = std::max(redraw.below, a.redraw.below);
  return redraw;
}

// What one kind of account, `kind`, alone among those the answer fits, tells of the terminal.
void learn(std::span<const Account> accounts, const CursorReport& answer, Rewrap& learned) {
  bool kept = false;
  bool rewrapped = false;
  bool other_kept = false;
  bool other_rewrapped = false;
  for (const Account& a : accounts) {
    const bool fits = puts_cursor_at(a, answer.column);
    if (a.redraw.rewrap == Rewrap::kept) (fits ? kept : other_kept) = true;
    if (a.redraw.rewrap == Rewrap::rewrapped) (fits ? rewrapped : other_rewrapped) = true;
  }
  // An answer teaches something only when it fits one kind and rules out an account of the other.
  // Where both fit, or only one kind is present, learned stays as it was.
  if (kept && !rewrapped && other_rewrapped) learned = Rewrap::kept;
  if (rewrapped && !kept && other_kept) learned = Rewrap::rewrapped;
}

// The first account of the kind the terminal is known to be, if there is one.
const Account* of_the_learned_kind(std::span<const Account> accounts, Rewrap learned,
                                   const CursorReport* answer) {
  if (learned == Rewrap::unknown) return nullptr;
  const std::span<const Account>::iterator found =
      std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) {
        return a.redraw.rewrap == learned &&
               (answer == nullptr || puts_cursor_at(a, answer->column));
      });
  return found != accounts.end() ? &*found : nullptr;
}

Redraw chosen(std::span<const Account> accounts, Occasion occasion, const CursorReport* answer,
              Rewrap& learned) {
  Redraw here;
  here.from = Redraw::From::here;
  if (answer == nullptr) {
    if (occasion == Occasion::continued) return here;  // the shell may have written: see the top
    // front() is read here, so accounts must not be empty unless the occasion is continued.
    if (agree(accounts)) return accounts.front().redraw;
    const Account* known = of_the_learned_kind(accounts, learned, nullptr);
    return known != nullptr ? known->redraw : below_all(accounts);
  }
  // Drawing from here erases the cursor's whole row, so a cursor past the first column goes to the
  // next row first and what stands there is kept.
  here.next_row = answer->column != 0;
  const Account* first = nullptr;
  bool one_place = true;
  for (const Account& a : accounts) {
    if (!puts_cursor_at(a, answer->column)) continue;
    if (first == nullptr) {
      first = &a;
    } else if (!same_place(first->redraw, a.redraw)) {
      one_place = false;
    }
  }
  if (first == nullptr) return here;  // the cursor is where no account puts it: others wrote
  // Done before the return below, so the kind is learned even when the places agree and the choice
  // does not need it.
  learn(accounts, *answer, learned);
  if (one_place) return first->redraw;
  const Account* known = of_the_learned_kind(accounts, learned, answer);
  return known != nullptr ? known->redraw : below_all(accounts);
}

}  // namespace

// True for no accounts as well, since front() is then never reached.
bool agree(std::span<const Account> accounts) {
  return std::all_of(accounts.begin(), accounts.end(), [&](const Account& a) {
    return same_place(a.redraw, accounts.front().redraw);
  });
}

Redraw choose(std::span<const Account> accounts, Occasion occasion, const CursorReport* answer,
              Rewrap& learned) {
  Redraw redraw = chosen(accounts, occasion, answer, learned);
  // A place above the screen's first row cannot be reached: the whole row is drawn again from
  // that first row, as if the rows above had scrolled off.
  const bool upwards = redraw.from == Redraw::From::line || redraw.from == Redraw::From::row;
  // Rows count from 0, so up may equal the reported row. With the cursor on row 1, an up of 3
  // becomes 1.
  if (answer != nullptr && upwards && redraw.up > answer->row) {
    redraw.from = Redraw::From::row;
    redraw.up = answer->row;
  }
  return redraw;
}

bool ask_cursor(Writer& out, KeyReader& keys, CursorReport& answer) {
  if (keys.unanswered()) return false;
  if (!out.write(kAskCursor)) return false;
  return keys.read_report(answer);
}

void write_row(const PromptRow& row, std::size_t width, Writer& out) {
  const std::string_view kept = row.bytes();
  const std::size_t dropped = row.dropped_columns();
  if (dropped == 0 || width == 0) {
    if (!kept.empty()) out.write(kept);
    return;
  }
  // The first row that begins among the bytes kept.
  const std::size_t row_start = (dropped + width - 1) / width * width;
  // Columns count from the start of the whole row. With 100 let go at width 80, row_start is 160:
  // characters before it are skipped, and if a wide one straddles it, writing starts at 161 after
  // one step right.
  std::size_t column = dropped;
  for (std::size_t at = 0; at < kept.size(); at += character_length(kept, at)) {
    if (column >= row_start) {
      if (column > row_start) control_sequence(column - row_start, 'C', out);
      out.write(piece_of(kept, at, kept.size() - at));
      return;
    }
    column += columns_of(piece_of(kept, at, character_length(kept, at)));
  }
  // No screen row begins among the kept bytes, so all are shown at the column they had: 20 for 100
  // let go at width 80.
  if (dropped % width > 0) control_sequence(dropped % width, 'C', out);
  if (!kept.empty()) out.write(kept);
}

void go_to(const Redraw& redraw, Writer& out) {
  switch (redraw.from) {
    case Redraw::From::nothing:
      return;
    case Redraw::From::line:
      if (redraw.up > 0) control_sequence(redraw.up, 'A', out);
      out.write("\r");
      if (redraw.column > 0) control_sequence(redraw.column, 'C', out);
      out.write(kEraseBelow);
      return;
    case Redraw::From::row:
      if (redraw.up > 0) control_sequence(redraw.up, 'A', out);
      out.write("\r");
      out.write(kEraseBelow);
      return;
    case Redraw::From::here:
      if (redraw.next_row) out.write("\r\n");
      out.write("\r");
      out.write(kEraseBelow);
      return;
    case Redraw::From::below:
      for (std::size_t i = 0; i <= redraw.below; ++i) out.write("\r\n");
      out.write(kEraseBelow);
      return;
  }
}

namespace {

// The gathered echo, each write sent on at once: for the question, whose answer is waited for.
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

const PromptRow& LineRedrawing::drawn_row(const LineReader& reader) const {
  return drawn_ != nullptr ? *drawn_ : reader.row_before();
}

std::size_t LineRedrawing::row_columns(const LineReader& reader) const {
  return own_row_ ? 0 : drawn_row(reader).column();
}

bool LineRedrawing::ask(LineReader& reader, CursorReport& answer) {
  AtOnce at_once{reader.gathered_};
  return ask_cursor(at_once, *reader.keys_, answer);
}

bool LineRedrawing::begin_line(LineReader& reader, std::size_t width) {
  own_row_ = false;
  drawn_ = nullptr;
  if (!reader.echoing_ || reader.reach_ != OutputReach::maybe) return false;
  reader.terminal_->settle();
  columns_ = {reader.echo_row_.column(), reader.output_row_->column()};
  if (columns_[0] == columns_[1]) return false;
  LineView& view = reader.view_;
  if (columns_[1] > 0 && columns_[1] % width == 0) {
    // The output may have filled its row, the terminal waiting to wrap, or not: after CR LF,
    // either way, the line begins a row of its own, as after a row filled to the margin.
    reader.echo_.write("\r\n");
    own_row_ = true;
    reader.rows_ended();
    view.resume(width, 0, true);
  } else {
    view.begin_at_most(
        width,
        std::max(column_on_the_row(columns_[0], width), column_on_the_row(columns_[1], width)),
        reader.echo_);
  }
  return true;
}

void LineRedrawing::show_unplaced(LineReader& reader, std::size_t cursor, std::size_t same_before) {
  LineView& view = reader.view_;
  const std::string_view text = reader.editor_.text();
  if (!view.fits(text)) {
    // Too long for its row: where the terminal tells the column, the line goes on from there; else
    // it is taken to a row of its own, whose first column is known.
    learn_start(reader);
    if (!view.start_known()) {
      view.erase(reader.echo_);
      reader.echo_.write("\r\n");
      view.resume(view.width(), 0, false);
      own_row_ = true;
      reader.rows_ended();
      same_before = 0;
    }
  }
  view.show(text, cursor, reader.echo_, same_before);
}

void LineRedrawing::learn_start(LineReader& reader) {
  LineView& view = reader.view_;
  CursorReport answer{};
  if (!ask(reader, answer)) return;
  const std::size_t width = view.width();
  const std::size_t along = view.cursor_spot().column - view.start();
  if (answer.column < along) return;
  const std::size_t start = answer.column - along;
  const bool after_output = column_on_the_row(columns_[1], width) == start;
  const bool after_echo = column_on_the_row(columns_[0], width) == start;
  if (after_output == after_echo) return;  // neither column, or both: not told apart
  drawn_ = after_output ? reader.output_row_ : &reader.echo_row_;
  view.start_at(start);
}

void LineRedrawing::act_on(LineReader& reader, LineEvents events) {
  const std::size_t width = known_width(reader.terminal_->width());
  const Occasion occasion = events.continued ? Occasion::continued : Occasion::resized;
  if (occasion == Occasion::resized && width == reader.view_.width()) return;  // nothing moved
  if (reader.view_.start_known()) {
    redraw(reader, occasion, width);
  } else {
    redraw_at_most(reader, occasion, width);
  }
}

void LineRedrawing::redraw(LineReader& reader, Occasion occasion, std::size_t width) {
  const LineView& view = reader.view_;
  const std::size_t old_width = view.width();
  const std::size_t columns = row_columns(reader);
  const LineView::Spot cursor = view.cursor_spot();
  const LineView::Spot end = view.end_spot();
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
      kept.column = view.start();
      kept.wrapped = view.start_wrapped();
    } else {
      kept.from = Redraw::From::row;
      // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): a view's width is never 0 (begin)
      kept.up = columns / old_width + cursor.row;
    }
    const bool cut = width < old_width && cursor.column >= width;
    accounts[count++] = {cut ? width - 1 : cursor.column, false, kept};
  }
  if (width != old_width) {  // The rows wrapped again, from the prompt's first column.
    const LineView::Spot at = view.rewrapped(columns, width, false);
    const LineView::Spot last = view.rewrapped(columns, width, true);
    const std::size_t first = columns / width;  // the row the line begins on, wrapped again
    Redraw again;
    again.from = Redraw::From::line;
    again.up = at.row - first;
    again.column = columns % width;
    again.wrapped = columns > 0 && columns % width == 0;
    again.below = last.row - at.row;
    again.rewrap = Rewrap::rewrapped;
    accounts[count++] = {at.column, false, again};
    if (view.cursor_past_shown() && at.column == 0 && at.row > first) {
      // Past what is written, at the first column of a row, the cursor may be left waiting to
      // wrap at the end of the row before.
      again.up -= 1;
      again.below += 1;
      accounts[count++] = {width - 1, true, again};
    }
  }
  CursorReport answer{};
  const std::span<const Account> all{accounts, count};
  const bool answered = (occasion == Occasion::continued || !agree(all)) && ask(reader, answer);
  draw_again(reader, choose(all, occasion, answered ? &answer : nullptr, rewrap_), width);
}

void LineRedrawing::redraw_at_most(LineReader& reader, Occasion occasion, std::size_t width) {
  LineView& view = reader.view_;
  Writer& echo = reader.echo_;
  const std::string_view text = reader.editor_.text();
  const bool same_width_after_a_stop = occasion == Occasion::continued && width == view.width();
  if (same_width_after_a_stop && drawn_below_others(reader, width)) return;
  if (same_width_after_a_stop || view.fits(width)) {
    // On its row, where it fits from any column it may begin at: the line is shown again by
    // its own columns, right from wherever on the row the cursor now is (a motion left stops at
    // the first column).
    view.erase(echo);
    view.begin_at_most(width, view.start(), echo);
    view.show(text, reader.editor_.cursor(), echo);
    return;
  }
  // The row may have been cut or wrapped again, from either column the line may begin at: the
  // line is taken to a row of its own, from where the account the answer fits puts its start.
  std::array<Account, 4> accounts{};
  const std::size_t count = accounts_at_most(reader, width, accounts);
  CursorReport answer{};
  const bool answered = ask(reader, answer);
  const Redraw chosen =
      choose({accounts.data(), count}, occasion, answered ? &answer : nullptr, rewrap_);
  if (chosen.from == Redraw::From::line || chosen.from == Redraw::From::below) {
    go_to(chosen, echo);
    if (chosen.from == Redraw::From::line) {  // the line on the next row, a row of its own
      echo.write("\r\n");
      echo.write(kEraseBelow);
    }
    own_row_ = true;
    reader.rows_ended();
    view.begin(width, 0, echo);
    view.show(text, reader.editor_.cursor(), echo);
    return;
  }
  draw_again_after_the_echo(reader, chosen, width);
}

bool LineRedrawing::drawn_below_others(LineReader& reader, std::size_t width) {
  const LineView& view = reader.view_;
  // Where the cursor is, told apart from where the shell may have left it.
  CursorReport answer{};
  const std::size_t along = view.cursor_spot().column - view.start();
  if (!ask(reader, answer)) return false;
  const std::size_t start = answer.column >= along ? answer.column - along : width;
  if (start == column_on_the_row(columns_[0], width) ||
      start == column_on_the_row(columns_[1], width)) {
    return false;  // as the line was left
  }
  Redraw here;
  here.from = Redraw::From::here;
  here.next_row = answer.column != 0;
  draw_again_after_the_echo(reader, here, width);
  return true;
}

std::size_t LineRedrawing::accounts_at_most(const LineReader& reader, std::size_t width,
                                            std::span<Account, 4> accounts) const {
  const LineView& view = reader.view_;
  const std::size_t highest = view.start();
  const std::size_t cursor = view.cursor_spot().column - highest;
  const std::size_t end = view.end_spot().column - highest;
  std::size_t count = 0;
  for (const std::size_t start : columns_) {
    const std::size_t from = column_on_the_row(start, view.width());
    Redraw kept;
    kept.rewrap = Rewrap::kept;
    if (from < width) {
      kept.from = Redraw::From::line;
      kept.column = from;
    } else {
      kept.from = Redraw::From::below;  // cut off whole: the next row is the line's own
    }
    const bool cut = width < view.width() && from + cursor >= width;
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

void LineRedrawing::draw_again_after_the_echo(LineReader& reader, const Redraw& redraw,
                                              std::size_t width) {
  // What the program showed of the row is the echo's: the output's, where it reached the
  // terminal, is not drawn again, and the row now holds the echo's alone.
  drawn_ = &reader.echo_row_;
  if (reader.output_row_ != nullptr) {
    reader.output_row_->row_ended();
    reader.output_row_->echoed(reader.echo_row_.bytes());
  }
  draw_again(reader, redraw, width);
}

void LineRedrawing::draw_again(LineReader& reader, const Redraw& redraw, std::size_t width) {
  LineView& view = reader.view_;
  Writer& echo = reader.echo_;
  if (redraw.from == Redraw::From::nothing) return;
  go_to(redraw, echo);
  if (redraw.from == Redraw::From::line) {  // the row before the line stands as it was
    view.resume(width, redraw.column, redraw.wrapped);
    view.show(reader.editor_.text(), reader.editor_.cursor(), echo);
    return;
  }
  if (!own_row_) write_row(drawn_row(reader), width, echo);
  view.redraw(width, row_columns(reader), reader.editor_.text(), reader.editor_.cursor(), echo);
}

void LineRedrawing::show_row_again(const PromptRow& row, std::size_t old_width, std::size_t width,
                                   KeyReader& keys, Writer& out) {
  const std::size_t columns = row.column();
  if (columns == 0 || old_width == 0 || width == 0) return;
  // Where the cursor stood, behind the row: waiting to wrap where the row filled its last row.
  const bool waited = columns % old_width == 0;
  const std::size_t rows_up = waited ? columns / old_width - 1 : columns / old_width;
  const std::size_t column = waited ? old_width - 1 : columns % old_width;
  Account accounts[2];
  std::size_t count = 0;
  Redraw again;
  again.from = Redraw::From::row;
  again.up = rows_up;
  again.rewrap = Rewrap::kept;
  if (width == old_width) {
    accounts[count++] = {column, waited, Redraw{}};
  } else {
    const bool cut = column >= width;
    accounts[count++] = {cut ? width - 1 : column, waited && !cut && width > old_width, again};
    // Wrapped again, the row stands whole, the cursor behind it.
    Redraw nothing;
    nothing.rewrap = Rewrap::rewrapped;
    const bool waits = columns % width == 0;
    accounts[count++] = {waits ? width - 1 : columns % width, waits, nothing};
  }
  CursorReport answer{};
  const bool answered = ask_cursor(out, keys, answer);
  const Redraw drawing =
      choose({accounts, count}, Occasion::continued, answered ? &answer : nullptr, rewrap_);
  if (drawing.from == Redraw::From::nothing || drawing.from == Redraw::From::line) return;
  go_to(drawing, out);
  write_row(row, width, out);
}

}  // namespace console
