/*
 * Works out from where a prompt or line must be drawn again once the screen may have changed, and
 * takes the cursor there. Each account foretells the cursor's column under one way a terminal may
 * behave, with the redraw that suits it; the position the terminal reports, if it does, sorts out
 * which holds. choose picks the redraw, go_to carries it out, and write_row then shows the
 * prompt's bytes. What an answer tells of the terminal stays in the caller's learned, to settle
 * later choices.
 */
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
  // A report does not say which question it answers, so no second one is sent while one is open.
  // The caller may read answer only when this gives true.
  if (keys.unanswered()) return false;
  if (!out.write("\x1b[6n")) return false;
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

void show_row_again(const PromptRow& row, std::size_t old_width, std::size_t width, KeyReader& keys,
                    Rewrap& learned, Writer& out) {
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
    // Where rows are kept, a cursor beyond a narrower screen is held in its last column. For 100
    // columns going from width 80 to 60, this account says column 20 and the rewrapped one 40, so
    // the answer tells them apart.
    accounts[count++] = {cut ? width - 1 : column, waited && !cut && width > old_width, again};
    // Wrapped again, the row stands whole, the cursor behind it.
    Redraw nothing;
    nothing.rewrap = Rewrap::rewrapped;
    const bool waits = columns % width == 0;
    accounts[count++] = {waits ? width - 1 : columns % width, waits, nothing};
  }
  CursorReport answer{};
  const bool answered = ask_cursor(out, keys, answer);
  const Redraw redraw =
      choose({accounts, count}, Occasion::continued, answered ? &answer : nullptr, learned);
  if (redraw.from == Redraw::From::nothing || redraw.from == Redraw::From::line) return;
  go_to(redraw, out);
  write_row(row, width, out);
}

void go_to(const Redraw& redraw, Writer& out) {
  switch (redraw.from) {
    case Redraw::From::nothing:
      return;
    case Redraw::From::line:
      // A count of 0 is not sent, as terminals take it for 1.
      if (redraw.up > 0) control_sequence(redraw.up, 'A', out);
      out.write("\r");
      if (redraw.column > 0) control_sequence(redraw.column, 'C', out);
      out.write("\x1b[J");
      return;
    case Redraw::From::row:
      if (redraw.up > 0) control_sequence(redraw.up, 'A', out);
      out.write("\r\x1b[J");
      return;
    case Redraw::From::here:
      if (redraw.next_row) out.write("\r\n");
      out.write("\r\x1b[J");
      return;
    case Redraw::From::below:
      // One line end more than below, to get under the lowest row. At the bottom of the screen a
      // line end scrolls, where a motion down would stop.
      for (std::size_t i = 0; i <= redraw.below; ++i) out.write("\r\n");
      out.write("\x1b[J");
      return;
  }
}

}  // namespace console
