#pragma once

// How the line being typed is shown at a terminal that can move its cursor: the bytes that bring
// the screen from what it showed to what the line now is. The view is given the screen's width
// and the column where the line begins, after the prompt; a line wider than the screen wraps onto
// the rows below and stays editable. Each character is shown as text_columns.h says, in one or
// two columns; a two-column character that would begin in the last column begins the next row
// instead, and a blank fills the last column (on a screen one column wide, it shows as ?).
//
// What is sent, and what each does:
//   the characters' glyphs and blanks   shown at the cursor, which moves right past them; past
//                                       the last column the terminal goes on to the next row
//   SP CR                               once what is shown fills a row to the margin: the blank
//                                       takes the terminal on to the next row as a character
//                                       there would, the screen scrolling up from the bottom
//                                       row, and CR brings the cursor back over it to that row's
//                                       first column. All the rows of the line stay so one line
//                                       to the terminal, as the rows of text it wraps itself
//                                       are, which a terminal that wraps its rows again at a
//                                       new width keeps together
//   CR                                  to the first column of the row
//   CR LF                               to the first column of the next row, scrolling the screen
//                                       up from the bottom row: for Enter, as the terminal echoes
//                                       it; and to take the line to a row of its own
//   ESC [ n A, ESC [ n B                n rows up, down (to rows the line has already reached)
//   ESC [ n C, ESC [ n D                n columns right, left
//   ESC [ J                             erases from the cursor to the end of the screen
//
// A terminal that has just shown a character in the last column waits to wrap: a cursor motion
// or an erase there would act on that column. So what is shown is never left ending exactly at
// the margin: SP CR follows at once, and no motion or erase is ever sent in that state.
//
// What is sent goes to a Writer a piece at a time, CR LF always as one piece of its own. The rows
// the line takes are assumed to be on the screen: a line taller than the screen has its first
// rows scrolled off, and what is shown of them is not put right. The work for a key is what it
// changed, however long the line: where each 64th byte is shown is kept.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/line_editor/line_editor.h"
#include "console/streams/output_stream.h"

namespace console {

// The width taken when the terminal does not tell its own (it gives 0).
inline constexpr std::size_t kUnknownWidth = 80;

constexpr std::size_t known_width(std::size_t width) {
  return width == 0 ? kUnknownWidth : width;
}

class LineView {
 public:
  // A new, empty line begins at the cursor, `column` columns (any number) after the last line end
  // on a screen `width` columns wide. When those columns fill their last row exactly, the terminal
  // is waiting to wrap, and the line begins on the next row.
  void begin(std::size_t width, std::size_t column, Writer& out);

  // As begin, where the column is not known, only that it is on the cursor's row and at most
  // `highest`: the line is shown by motions along the row alone, right from any such column,
  // while it fits there (fits); once it does not, it is to be taken to a row of its own, or its
  // column learned (start_at).
  void begin_at_most(std::size_t width, std::size_t highest, Writer& out);

  // Brings the screen from what was last shown to `text`, its cursor at byte `cursor`; the bytes
  // before `same_before` are as shown (LineEditor::change).
  void show(std::string_view text, std::size_t cursor, Writer& out, std::size_t same_before = 0);

  // Shows `text` whole on a screen of which nothing is known but that the cursor is `column`
  // columns after the last line end, as for begin; what the screen showed from there is erased.
  void redraw(std::size_t width, std::size_t column, std::string_view text, std::size_t cursor,
              Writer& out);

  // The cursor has been brought to where the line begins, column `column` of a screen `width`
  // wide (after a row filled to the margin: `wrapped`), and the rest erased: show() shows anew.
  void resume(std::size_t width, std::size_t column, bool wrapped);

  // Erases the line, the cursor taken back to where it begins by the line's own rows and columns.
  void erase(Writer& out);

  // Enter: the cursor goes past the line's end and on to the next row, as the terminal echoes it.
  void finish_line(Writer& out);

  // Ctrl+D gave the text to the reader: the cursor goes past its end, where the next line begins.
  // True when that is the first column of a row the text (or the prompt) filled the row before.
  bool finish_text(Writer& out);

  // The glyphs of `text` as they stand from where the line begins, and a blank where a wide one
  // did not fit in the last column, with no motion: what a row keeps of it (PromptRow).
  void laid_out(std::string_view text, Writer& out) const;

  // A place on the screen: the row counted from the line's first, and the column.
  struct Spot {
    std::size_t row;
    std::size_t column;
  };

  // What is shown, for the drawing again (redraw.h).
  [[nodiscard]] std::size_t width() const { return width_; }
  [[nodiscard]] std::size_t start() const { return start_; }
  [[nodiscard]] bool start_wrapped() const { return start_wrapped_; }
  [[nodiscard]] bool start_known() const { return start_known_; }
  [[nodiscard]] Spot cursor_spot() const { return cursor_spot_; }
  [[nodiscard]] Spot end_spot() const { return end_spot_; }
  // Whether the cursor is past what is shown, not at the first column of a row it moved on to.
  [[nodiscard]] bool cursor_past_shown() const;
  // Where the cursor (or with `end`, the end of what is shown) goes when the terminal wraps the
  // line's rows again at `width`, as one line after `row_columns` columns of what came before it.
  [[nodiscard]] Spot rewrapped(std::size_t row_columns, std::size_t width, bool end) const;
  // For a line begun at an unknown column: whether what is shown would fit on its row at `width`,
  // from any column it may begin at; whether `text` would, at the width shown at.
  [[nodiscard]] bool fits(std::size_t width) const;
  [[nodiscard]] bool fits(std::string_view text) const;
  // The column the line begins at has been learned; what is shown stays where it is.
  void start_at(std::size_t column);

 private:
  // Where a byte of what is shown stands, at a character boundary.
  struct Mark {
    std::size_t at;
    Spot flow;
  };
  static constexpr std::size_t kMarkEvery = 64;

  [[nodiscard]] std::string_view shown_text() const { return {shown_.data(), shown_size_}; }
  // Where the glyphs of what is shown end before byte `at`, a boundary; where the cursor stands
  // at it, on the glyph there.
  Spot walk_to(std::size_t at);
  Spot spot_at(std::size_t at);
  // Shows text[from, ...) from `flow`, where the cursor is; gives where it ends, never leaving the
  // terminal waiting to wrap.
  Spot write(std::string_view text, std::size_t from, Spot flow, Writer& out);
  void mark(std::size_t at, Spot flow);
  [[nodiscard]] bool ends_on_a_new_row() const;
  void nothing_shown();

  std::size_t width_ = kUnknownWidth;
  std::size_t start_ = 0;       // the column where the line begins, on row 0
  bool start_wrapped_ = false;  // row 0 was begun by wrapping at the margin
  bool start_known_ = true;     // else start_ is the highest it may be (begin_at_most)
  std::array<char, kLongestLine> shown_{};
  std::size_t shown_size_ = 0;
  std::size_t cursor_ = 0;
  Spot cursor_spot_{0, 0};
  Spot end_spot_{0, 0};
  std::array<Mark, kLongestLine / kMarkEvery + 1> marks_{};  // marks_[i] at the first boundary
  std::size_t marks_size_ = 0;                               // from i * kMarkEvery
};

}  // namespace console
