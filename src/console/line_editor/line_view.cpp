#include "console/line_editor/line_view.h"

#include <algorithm>

#include "console/line_editor/control_sequence.h"
#include "console/line_editor/text_columns.h"

namespace console {
namespace {

using Spot = LineView::Spot;

bool same(Spot a, Spot b) {
  return a.row == b.row && a.column == b.column;
}

bool beyond(Spot a, Spot b) {
  return a.row > b.row || (a.row == b.row && a.column > b.column);
}

class Layout {
 public:
  Layout(std::size_t width, std::size_t start) : width_(width), start_(start) {}

  // How the character at `at` is shown at this width: a two-column character on a screen of one
  // column cannot be, and is shown as ?.
  static Glyph glyph(std::string_view text, std::size_t at, std::size_t width) {
    const Glyph glyph = glyph_of(piece_of(text, at, character_length(text, at)));
    if (glyph.wide && width < 2) return {{'?', 0, 0, 0}, 1, 1, false};
    return glyph;
  }

  // Where a glyph shown after `flow` begins: a wide one that would not fit begins the next row.
  [[nodiscard]] Spot place(Spot flow, const Glyph& glyph) const {
    if (glyph.wide && flow.column + 2 > width_) return {flow.row + 1, 0};
    return flow;
  }

  // Where the next glyph may go, once `glyph` is shown at `spot`.
  [[nodiscard]] Spot after(Spot spot, const Glyph& glyph) const {
    spot.column += glyph.columns;
    while (spot.column >= width_) {
      spot.column -= width_;
      ++spot.row;
    }
    return spot;
  }

  // Where the glyphs of text[0, at) end: where the next would go, before any filling blank.
  [[nodiscard]] Spot flow_of(std::string_view text, std::size_t at) const {
    Spot flow{0, start_};
    for (std::size_t i = 0; i < at;) {
      const Glyph g = glyph(text, i, width_);
      flow = after(place(flow, g), g);
      i += character_length(text, i);
    }
    return flow;
  }

  // The glyphs of `text` as they stand on the screen from the line's start: each, and a blank
  // before one that does not fit in the last column; no motion, no line end.
  void laid_out(std::string_view text, Writer& out) const {
    Spot flow{0, start_};
    for (std::size_t i = 0; i < text.size();) {
      const Glyph g = glyph(text, i, width_);
      const Spot spot = place(flow, g);
      if (!same(spot, flow)) out.write(" ");
      out.write(shown(g));
      flow = after(spot, g);
      i += character_length(text, i);
    }
  }

 private:
  std::size_t width_;
  std::size_t start_;
};

void move(Spot from, Spot to, Writer& out) {
  if (to.row < from.row) control_sequence(from.row - to.row, 'A', out);
  if (to.row > from.row) control_sequence(to.row - from.row, 'B', out);
  if (to.column == from.column) return;
  if (to.column == 0) {
    out.write("\r");
  } else if (to.column > from.column) {
    control_sequence(to.column - from.column, 'C', out);
  } else {
    control_sequence(from.column - to.column, 'D', out);
  }
}

}  // namespace

void LineView::begin(std::size_t width, std::size_t column, Writer& out) {
  const std::size_t w = known_width(width);
  const bool wrapped = column > 0 && column % w == 0;
  if (wrapped) out.write(" \r");
  resume(w, column, wrapped);
}

void LineView::begin_at_most(std::size_t width, std::size_t highest, Writer& out) {
  begin(width, 0, out);
  start_ = std::min(highest, width_ - 1);
  start_known_ = start_ == 0;
  nothing_shown();
}

void LineView::mark(std::size_t at, Spot flow) {
  if (marks_size_ < marks_.size() && at >= marks_size_ * kMarkEvery)
    marks_[marks_size_++] = {at, flow};
}

LineView::Spot LineView::walk_to(std::size_t at) {
  const Layout layout{width_, start_};
  std::size_t from = 0;
  Spot flow{0, start_};
  if (marks_size_ > 0) {
    std::size_t k = std::min(at / kMarkEvery + 1, marks_size_);
    while (k > 1 && marks_[k - 1].at > at) --k;
    if (marks_[k - 1].at <= at) {
      from = marks_[k - 1].at;
      flow = marks_[k - 1].flow;
    }
  }
  const std::string_view text = shown_text();
  while (from < at) {
    mark(from, flow);
    const Glyph g = Layout::glyph(text, from, width_);
    flow = layout.after(layout.place(flow, g), g);
    from += character_length(text, from);
  }
  mark(from, flow);
  return flow;
}

LineView::Spot LineView::spot_at(std::size_t at) {
  if (at >= shown_size_) return end_spot_;
  const Spot flow = walk_to(at);
  return Layout{width_, start_}.place(flow, Layout::glyph(shown_text(), at, width_));
}

void LineView::show(std::string_view text, std::size_t cursor, Writer& out,
                    std::size_t same_before) {
  const Layout layout{width_, start_};
  cursor = std::min(cursor, text.size());
  std::size_t same = std::min({same_before, text.size(), shown_size_});
  if (same == text.size() && same == shown_size_) {  // only the cursor moves, if it does
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    const Spot spot = spot_at(cursor_);
    move(cursor_spot_, spot, out);
    cursor_spot_ = spot;
    return;
  }
  // A character may take up to three bytes before the first that changed: the comparison begins
  // at one before them. The characters both begin with stay as they are; the rest is shown again.
  std::size_t at = boundary_at_or_before(shown_text(), same >= 3 ? same - 3 : 0);
  while (marks_size_ > 0 && marks_[marks_size_ - 1].at > at) --marks_size_;
  Spot flow = walk_to(at);
  while (at < text.size() && at < shown_size_) {
    const std::size_t length = character_length(text, at);
    if (character_length(shown_text(), at) != length ||
        piece_of(text, at, length) != piece_of(shown_text(), at, length)) {
      break;
    }
    mark(at, flow);
    const Glyph g = Layout::glyph(text, at, width_);
    flow = layout.after(layout.place(flow, g), g);
    at += length;
  }
  cursor_ = cursor;
  move(cursor_spot_, flow, out);
  const Spot end = write(text, at, flow, out);
  if (beyond(end_spot_, end)) out.write(kEraseBelow);
  shown_size_ = std::min(text.size(), shown_.size());
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
            text.begin() + static_cast<std::ptrdiff_t>(shown_size_),
            shown_.begin() + static_cast<std::ptrdiff_t>(at));
  end_spot_ = end;
  cursor_spot_ = spot_at(cursor_);
  move(end, cursor_spot_, out);
}

LineView::Spot LineView::write(std::string_view text, std::size_t from, Spot flow, Writer& out) {
  const Layout layout{width_, start_};
  const Spot from_spot = flow;
  for (std::size_t i = from; i < text.size();) {
    mark(i, flow);
    const Glyph g = Layout::glyph(text, i, width_);
    const Spot spot = layout.place(flow, g);
    if (!same(spot, flow)) out.write(" ");  // the last column, which a wide glyph does not fit
    out.write(shown(g));
    flow = layout.after(spot, g);
    i += character_length(text, i);
  }
  mark(text.size(), flow);
  if (!same(flow, from_spot) && flow.column == 0) out.write(" \r");
  return flow;
}

void LineView::redraw(std::size_t width, std::size_t column, std::string_view text,
                      std::size_t cursor, Writer& out) {
  begin(width, column, out);
  out.write(kEraseBelow);
  show(text, cursor, out);
}

void LineView::resume(std::size_t width, std::size_t column, bool wrapped) {
  width_ = known_width(width);
  start_ = column % width_;
  start_wrapped_ = wrapped;
  start_known_ = true;
  nothing_shown();
}

void LineView::erase(Writer& out) {
  move(cursor_spot_, {0, start_}, out);
  out.write(kEraseBelow);
  nothing_shown();
}

void LineView::finish_line(Writer& out) {
  move(cursor_spot_, end_spot_, out);
  // Where the line, or the prompt before it, filled its row, the cursor is on the next already.
  if (!ends_on_a_new_row()) out.write("\r\n");
  start_ = 0;
  start_wrapped_ = false;
  start_known_ = true;
  nothing_shown();
}

bool LineView::finish_text(Writer& out) {
  move(cursor_spot_, end_spot_, out);
  const bool on_a_new_row = ends_on_a_new_row();
  start_wrapped_ = on_a_new_row;
  start_ = end_spot_.column;
  nothing_shown();
  return on_a_new_row;
}

void LineView::laid_out(std::string_view text, Writer& out) const {
  Layout{width_, start_}.laid_out(text, out);
}

bool LineView::cursor_past_shown() const {
  return cursor_ >= shown_size_ && !ends_on_a_new_row();
}

bool LineView::ends_on_a_new_row() const {
  return end_spot_.column == 0 && (shown_size_ > 0 || start_wrapped_);
}

void LineView::nothing_shown() {
  shown_size_ = 0;
  cursor_ = 0;
  cursor_spot_ = end_spot_ = {0, start_};
  marks_size_ = 0;
}

LineView::Spot LineView::rewrapped(std::size_t row_columns, std::size_t width, bool end) const {
  const std::size_t w = known_width(width);
  const Layout before{width_, start_};
  const Layout after{w, 0};
  const std::string_view text = shown_text();
  const std::size_t target = end ? text.size() : cursor_;
  Spot old_flow{0, start_};
  Spot flow{row_columns / w, row_columns % w};
  const auto narrow_cell = [&] { flow = after.after(flow, Glyph{{' ', 0, 0, 0}, 1, 1, false}); };
  for (std::size_t i = 0; i < text.size(); i += character_length(text, i)) {
    const Glyph glyph = Layout::glyph(text, i, width_);
    const Spot placed = before.place(old_flow, glyph);
    if (!same(placed, old_flow)) narrow_cell();  // the blank shown before it
    if (i >= target) return glyph.wide && w < 2 ? flow : after.place(flow, glyph);
    if (glyph.wide && w < 2) {
      narrow_cell();
      narrow_cell();
    } else {
      flow = after.after(after.place(flow, glyph), glyph);
    }
    old_flow = before.after(placed, glyph);
  }
  return flow;
}

bool LineView::fits(std::string_view text) const {
  return Layout{width_, start_}.flow_of(text, text.size()).row == 0;
}

void LineView::start_at(std::size_t column) {
  const std::size_t highest = start_;
  start_ = column;
  start_known_ = true;
  cursor_spot_.column = cursor_spot_.column - highest + column;  // all on row 0, as fits says
  end_spot_.column = end_spot_.column - highest + column;
  marks_size_ = 0;
}

bool LineView::fits(std::size_t width) const {
  const std::size_t w = known_width(width);
  return start_ < w && Layout{w, start_}.flow_of(shown_text(), shown_size_).row == 0;
}

}  // namespace console
