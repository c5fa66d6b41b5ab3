#pragma once

// How the line being typed is shown at a terminal that can move its cursor: the bytes to send to
// bring the screen from what it showed to what the line now is. The view is given the screen's
// width and the column where the line begins, after the prompt; a line wider than the screen
// wraps onto the rows below and stays editable. Each character is shown as text_columns.h says,
// in one or two columns; a two-column character that would begin in the last column begins the
// next row instead, and a blank fills the last column (on a screen one column wide, it shows as
// ?).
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
//                                       (begin_at_most)
//   ESC [ n A, ESC [ n B                n rows up, down (to rows the line has already reached)
//   ESC [ n C, ESC [ n D                n columns right, left
//   ESC [ J                             erases from the cursor to the end of the screen
// and the device sends BEL (7), the bell, when the editor refuses a key.
//
// A terminal that has just shown a character in the last column waits to wrap: the cursor stays
// on that character until the next one is shown, and a cursor motion or an erase there would act
// on that column. So whenever what is shown ends exactly at the right margin, SP CR follows at
// once, and no motion or erase is ever sent in that state.
//
// What is sent goes to a Writer, a piece at a time, CR LF always as one piece of its own: the line
// reader collects the pieces of one key into a single write. The view holds the line as shown in
// an array of kLongestLine bytes.
//
// The rows the line takes are assumed to be on the screen: a line taller than the screen has
// its first rows scrolled off, and what is shown of them is not put right.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/line_editor/line_editor.h"
#include "console/streams/output_stream.h"

namespace console {

// The width taken when the terminal does not tell its own (it gives 0).
inline constexpr std::size_t kUnknownWidth = 80;

// A width as the terminal told it, kUnknownWidth where it told none.
constexpr std::size_t known_width(std::size_t width) {
  return width == 0 ? kUnknownWidth : width;
}

class LineView {
 public:
  // A new, empty line begins at the cursor, `column` columns (any number) after the last line
  // end on a screen `width` columns wide (0: kUnknownWidth). When those columns fill their last
  // row exactly, the terminal is waiting to wrap, and the line begins on the next row.
  void begin(std::size_t width, std::size_t column, Writer& out);

  // As begin, where the column the line begins at is not known, only that it is on the cursor's
  // row and at most `highest` (below the width): what is before the line reaches the terminal
  // by another way than the program's, or not at all. The line is then shown on that row while
  // it fits there from any such column, by motions along the row alone, which are right from
  // each; once it would not fit, unless the column has been learned meanwhile (start_at), it is
  // erased there and shown on a row of its own, from that row's first column, whose place is
  // known.
  void begin_at_most(std::size_t width, std::size_t highest, Writer& out);

  // Brings the screen from what was last shown to `text` with its cursor at byte `cursor`.
  void show(std::string_view text, std::size_t cursor, Writer& out);

  // Shows `text` whole, with its cursor at byte `cursor`, on a screen of which nothing is known
  // but that the cursor is `column` columns after the last line end, as for begin: the device
  // has just shown the prompt again. What the screen showed from there on is erased first.
  void redraw(std::size_t width, std::size_t column, std::string_view text, std::size_t cursor,
              Writer& out);

  // The cursor has been brought to where the line begins, column `column` of the row, on a screen
  // `width` columns wide (after a row that what came before filled to the margin: `wrapped`),
  // and what the screen showed from there on has been erased: show() shows the line anew.
  void resume(std::size_t width, std::size_t column, bool wrapped);

  // Erases the line where it is shown, the cursor taken back to where it begins by the line's
  // own rows and columns: show() shows it anew. Right while the screen holds the line as shown,
  // or, for a line begun at an unknown column, wherever on a row the cursor is.
  void erase(Writer& out);

  // The line has ended: the cursor goes past its end and, for Enter, on to the next row, as the
  // terminal echoes a line end.
  void finish_line(Writer& out);

  // Ctrl+D gave the text to the reader: the cursor goes past its end, where the next line begins
  // (begin). True when that is the first column of a row the view has moved on to, the text (or
  // the prompt) having filled the row before it: the row the text was on is over.
  bool finish_text(Writer& out);

  // What the screen shows of `text` when it is shown from where the line begins: each glyph, and
  // a blank where one two columns wide did not fit in the last column; written to `out` with no
  // motion and no line end. What a row keeps of text shown on it (PromptRow).
  void laid_out(std::string_view text, Writer& out) const;

  // A place on the screen: the row counted from the line's first, and the column.
  struct Spot {
    std::size_t row;
    std::size_t column;
  };

  // What is shown, for the redrawing of it after a stop or a change of the terminal's width
  // (line_reader.h): the width it is shown at, where the line begins on its first row (and
  // whether the row before it was filled to the margin, or whether that column is not known but
  // at most this), where the cursor is and where what is shown ends.
  [[nodiscard]] std::size_t width() const { return width_; }
  [[nodiscard]] std::size_t start() const { return start_; }
  [[nodiscard]] bool start_wrapped() const { return start_wrapped_; }
  [[nodiscard]] bool start_known() const { return start_known_; }
  [[nodiscard]] Spot cursor_spot() const { return cursor_spot_; }
  [[nodiscard]] Spot end_spot() const { return end_spot_; }
  // Whether the cursor is on no column the line has written: past its end, where the end is not
  // the first column of a row it has moved on to.
  [[nodiscard]] bool cursor_past_shown() const;
  // Where the cursor (or, with `end`, the end of what is shown) goes when the terminal wraps the
  // row the line is on again at `width`, as one line from its first column: `row_columns`
  // columns of what came before the line (the prompt), then every column the line takes now,
  // its blanks before wide glyphs among them. Counted from the first row of that row.
  [[nodiscard]] Spot rewrapped(std::size_t row_columns, std::size_t width, bool end) const;
  // For a line begun at an unknown column: whether what is shown would fit on its row from any
  // column it may begin at, on a screen `width` columns wide; whether `text` would, at the
  // width shown at.
  [[nodiscard]] bool fits(std::size_t width) const;
  [[nodiscard]] bool fits(std::string_view text) const;
  // The column a line begun at an unknown column begins at has been learned: `column`. What is
  // shown stays where it is.
  void start_at(std::size_t column);

 private:
  std::size_t width_ = kUnknownWidth;
  std::size_t start_ = 0;       // the column where the line begins, on row 0
  bool start_wrapped_ = false;  // row 0 was begun by wrapping at the margin
  bool start_known_ = true;     // else the line begins at start_ at most (begin_at_most)
  [[nodiscard]] std::string_view shown_text() const { return {shown_.data(), shown_size_}; }
  void keep_shown(std::string_view text);
  void take_to_own_row(Writer& out);
  // What is shown (or what came before it) fills its last row to the margin: the cursor has
  // gone on to the next row's first column.
  [[nodiscard]] bool ends_on_a_new_row() const;
  // Nothing of the line is shown yet, from start_: the cursor there.
  void nothing_shown();

  std::array<char, kLongestLine> shown_{};  // the line as shown
  std::size_t shown_size_ = 0;
  std::size_t cursor_ = 0;  // the byte the cursor is at
  Spot cursor_spot_{0, 0};  // where the cursor is
  Spot end_spot_{0, 0};     // where what is shown ends
};

}  // namespace console
