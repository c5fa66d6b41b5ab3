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

  // Where the cursor stands when it is at byte `at`: on the glyph of the character there, or past
  // the last.
  [[nodiscard]] Spot spot_of(std::string_view text, std::size_t at) const {
    const Spot flow = flow_of(text, at);
    return at < text.size() ? place(flow, glyph(text, at, width_)) : flow;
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

  // Shows text[from, end) from `flow`, where the cursor is; gives where it ends. Never leaves the
  // terminal waiting to wrap.
  Spot write(std::string_view text, std::size_t from, Spot flow, Writer& out) const {
    const Spot from_spot = flow;
    for (std::size_t i = from; i < text.size();) {
      const Glyph g = glyph(text, i, width_);
      const Spot spot = place(flow, g);
      if (!same(spot, flow)) out.write(" ");  // the last column, which a wide glyph does not fit
      out.write(shown(g));
      flow = after(spot, g);
      i += character_length(text, i);
    }
    if (!same(flow, from_spot) && flow.column == 0) out.write(" \r");
    return flow;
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

void LineView::take_to_own_row(Writer& out) {
  move(cursor_spot_, {0, start_}, out);  // along the row: the line is all on it
  out.write("\x1b[J");
  out.write("\r\n");
  resume(width_, 0, false);
}

void LineView::show(std::string_view text, std::size_t cursor, Writer& out) {
  if (!start_known_ && Layout{width_, start_}.flow_of(text, text.size()).row > 0) {
    take_to_own_row(out);
  }
  const Layout layout{width_, start_};
  cursor_ = std::min(cursor, text.size());
  if (text == shown_text()) {
    const Spot spot = layout.spot_of(text, cursor);
    move(cursor_spot_, spot, out);
    cursor_spot_ = spot;
    return;
  }
  // The characters both begin with stay as they are; the rest is shown again.
  std::size_t same = 0;
  Spot flow{0, start_};
  while (same < text.size() && same < shown_size_) {
    const std::size_t length = character_length(text, same);
    if (character_length(shown_text(), same) != length ||
        piece_of(text, same, length) != piece_of(shown_text(), same, length)) {
      break;
    }
    const Glyph g = Layout::glyph(text, same, width_);
    flow = layout.after(layout.place(flow, g), g);
    same += length;
  }
  move(cursor_spot_, flow, out);
  const Spot end = layout.write(text, same, flow, out);
  if (beyond(end_spot_, end)) out.write("\x1b[J");
  cursor_spot_ = cursor >= text.size() ? end : layout.spot_of(text, cursor);
  move(end, cursor_spot_, out);
  end_spot_ = end;
  keep_shown(text);
}

void LineView::redraw(std::size_t width, std::size_t column, std::string_view text,
                      std::size_t cursor, Writer& out) {
  begin(width, column, out);
  out.write("\x1b[J");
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
  out.write("\x1b[J");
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
}

bool LineView::fits(std::size_t width) const {
  const std::size_t w = known_width(width);
  return start_ < w && Layout{w, start_}.flow_of(shown_text(), shown_size_).row == 0;
}

void LineView::keep_shown(std::string_view text) {
  shown_size_ = std::min(text.size(), shown_.size());
  std::copy_n(text.begin(), shown_size_, shown_.begin());
}

}  // namespace console
