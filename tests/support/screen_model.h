#pragma once

// A terminal's screen as the line editor may use it: a grid of cells, a cursor, and the state of
// waiting to wrap after the last column has been written. It interprets exactly the bytes the
// editor says it sends (console/line_editor/line_view.h, line_reader.h, redraw.h): characters,
// CR, LF, BEL, ESC [ n A, B, C, D, ESC [ J, and the question ESC [ 6 n, whose answer it keeps
// for whoever plays the keyboard (take_answer); it takes anything else (or a motion past an edge
// of the screen, or one made while it waits to wrap) as a fault, which it keeps: the first one.
// How many columns a character beyond ASCII takes, the one who makes the screen says: 0 for one
// the editor must not send.
//
// It is made another width as terminals do it, one of two ways (resize): each row kept as it
// was, cut or padded with blanks, the cursor where it was or in the last column; or the rows
// wrapped again, the rows it wrapped itself joined into one line first, as one terminal
// multiplexer does: the cursor goes with its cell and keeps its row on the screen, the rows
// above it going off the top (scrolled) or coming down, and where the cursor stood past what a
// line holds, at the first column of a row, it waits to wrap at the end of the row before. Such
// a terminal reports a cursor waiting to wrap in the column past the last; the other, in the
// last.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

class ScreenModel {
 public:
  using WidthOf = int (*)(std::string_view character);

  // A blank screen, the cursor in the first column of row `row` (the bottom row when it is
  // beyond the screen).
  ScreenModel(std::size_t width, std::size_t height, WidthOf width_of,
              std::size_t row = static_cast<std::size_t>(-1))
      : width_(width),
        width_of_(width_of),
        cells_(height, std::vector<std::string>(width, " ")),
        wrapped_(height, false),
        row_(row < height ? row : height - 1) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && fault_.empty();) i = take(bytes, i);
  }

  // Which of the two kinds of terminal this is: one that wraps its rows again at a new width.
  void set_rewraps(bool rewraps) { rewraps_ = rewraps; }
  // A motion left past the first column stops there, as at every terminal, instead of being a
  // fault: for what is sent where the cursor may be anywhere on its row.
  void set_stops_at_the_first_column(bool stops) { stops_left_ = stops; }

  // Makes the screen `width` columns wide, as the terminal's kind does it.
  void resize(std::size_t width) {
    if (rewraps_) {
      rewrap(width);
    } else {
      for (std::vector<std::string>& cells : cells_) {
        const bool split = width < width_ && cells[width].empty();
        cells.resize(width, " ");
        if (split) cells[width - 1] = " ";  // half of a wide character, cut
      }
      column_ = std::min(column_, width - 1);
      pending_ = false;
    }
    width_ = width;
  }

  // The answer to the last question (ESC [ 6 n) not yet taken: the cursor's row and column from
  // 1, as ESC [ row ; column R; "" when there is none.
  std::string take_answer() {
    std::string answer;
    answer.swap(answer_);
    return answer;
  }
  int questions() const { return questions_; }

  const std::string& fault() const { return fault_; }
  std::size_t row() const { return row_; }
  std::size_t column() const { return column_; }
  bool waiting_to_wrap() const { return pending_; }
  std::size_t scrolled() const { return scrolled_; }
  std::size_t width() const { return width_; }
  std::size_t height() const { return cells_.size(); }
  // The character a cell shows; "" for the second cell of a character two columns wide.
  const std::string& cell(std::size_t row, std::size_t column) const { return cells_[row][column]; }

  // What the row shows, its trailing blanks left out.
  std::string text(std::size_t row) const {
    std::string shown;
    for (const std::string& cell : cells_[row]) shown += cell;
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
  }

 private:
  std::size_t take(std::string_view bytes, std::size_t i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      column_ = 0;
      pending_ = false;
      return i + 1;
    }
    if (c == '\n') {
      if (pending_) fault_ = "a line feed while waiting to wrap";
      down();
      return i + 1;
    }
    if (c == '\a') return i + 1;  // the bell: nothing on the screen
    if (c == 0x1b) return control(bytes, i);
    if (c >= 0x20 && c < 0x7F) {
      put(std::string(1, static_cast<char>(c)), 1);
      return i + 1;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::string character(bytes.substr(i, length));
    const int width = length == 1 ? 0 : width_of_(character);
    if (width <= 0) {
      fault_ = "an unexpected byte " + std::to_string(c);
    } else {
      put(character, static_cast<std::size_t>(width));
    }
    return i + length;
  }

  std::size_t control(std::string_view bytes, std::size_t i) {
    if (pending_) fault_ = "a control sequence while waiting to wrap";
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      fault_ = "an ESC that begins no control sequence";
      return bytes.size();
    }
    std::size_t at = i + 2;
    std::size_t n = 0;
    bool number = false;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
      n = n * 10 + static_cast<std::size_t>(bytes[at++] - '0');
      number = true;
    }
    if (at >= bytes.size()) {
      fault_ = "a control sequence cut short";
      return at;
    }
    if (!number) n = 1;
    const char final_byte = bytes[at];
    const std::size_t height = cells_.size();
    if (final_byte == 'A' && n <= row_) {
      row_ -= n;
    } else if (final_byte == 'B' && row_ + n < height) {
      row_ += n;
    } else if (final_byte == 'C' && column_ + n < width_) {
      column_ += n;
    } else if (final_byte == 'D' && (n <= column_ || stops_left_)) {
      column_ -= std::min(n, column_);
    } else if (final_byte == 'J' && !number) {
      for (std::size_t col = column_; col < width_; ++col) blank(row_, col);
      if (column_ == 0) wrapped_[row_] = false;
      for (std::size_t r = row_ + 1; r < height; ++r) {
        cells_[r].assign(width_, " ");
        wrapped_[r] = false;
      }
    } else if (final_byte == 'n' && n == 6) {
      ++questions_;
      answer_ = "\x1b[" + std::to_string(row_ + 1) + ";" +
                std::to_string(column_ + 1 + (pending_ && rewraps_ ? 1 : 0)) + "R";
    } else {
      fault_ = "the control sequence " + std::string(bytes.substr(i + 1, at - i)) + " at row " +
               std::to_string(row_) + " column " + std::to_string(column_);
    }
    return at + 1;
  }

  // A cell written over: a wide character that had a half in it goes whole, as terminals do it.
  void blank(std::size_t row, std::size_t col) {
    std::vector<std::string>& cells = cells_[row];
    // (assign(1, ' '), not = " ", which GCC 12 at -O3 warns of wrongly as an overlapping copy)
    if (col > 0 && cells[col].empty()) cells[col - 1].assign(1, ' ');
    if (col + 1 < width_ && cells[col + 1].empty()) cells[col + 1].assign(1, ' ');
    cells[col].assign(1, ' ');
  }

  void put(const std::string& character, std::size_t width) {
    if (pending_) {
      pending_ = false;
      column_ = 0;
      wrapped_[row_] = true;
      down();
    }
    if (column_ + width > width_) {
      fault_ = "a wide character in the last column";
      return;
    }
    for (std::size_t col = column_; col < column_ + width; ++col) blank(row_, col);
    cells_[row_][column_] = character;
    if (width == 2) cells_[row_][column_ + 1] = "";
    column_ += width;
    if (column_ == width_) {
      column_ = width_ - 1;
      pending_ = true;
    }
  }

  void down() {
    if (row_ + 1 < cells_.size()) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(width_, " ");
    wrapped_.erase(wrapped_.begin());
    wrapped_.push_back(false);
    ++scrolled_;
  }

  // The rows joined where they were wrapped, and each line so made wrapped again at `width`.
  void rewrap(std::size_t width) {
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> wraps;
    std::size_t cursor_row = 0;
    std::size_t cursor_column = 0;
    bool cursor_waits = false;
    for (std::size_t r = 0; r < cells_.size();) {
      // One line: rows r to last, each wrapped into the next.
      std::size_t last = r;
      while (last + 1 < cells_.size() && wrapped_[last]) ++last;
      std::vector<std::string> line;
      for (std::size_t k = r; k <= last; ++k) {
        line.insert(line.end(), cells_[k].begin(), cells_[k].end());
      }
      std::size_t used = line.size();
      while (used > 0 && line[used - 1] == " ") --used;
      const bool has_cursor = row_ >= r && row_ <= last;
      const std::size_t cursor_at = (row_ - r) * width_ + column_ + (pending_ ? 1 : 0);
      rows.emplace_back();
      wraps.push_back(false);
      const auto next_row = [&] {
        rows.back().resize(width, " ");
        wraps.back() = true;
        rows.emplace_back();
        wraps.push_back(false);
      };
      for (std::size_t i = 0; i < std::max(used, has_cursor ? cursor_at + 1 : 0); ++i) {
        const bool wide = i + 1 < line.size() && line[i + 1].empty() && !line[i].empty();
        if (rows.back().size() == width || (wide && rows.back().size() + 2 > width)) {
          if (i >= used && !(has_cursor && i < cursor_at)) {
            // Past what the line holds: the cursor waits to wrap at the end of this row.
            if (has_cursor && i == cursor_at) {
              cursor_row = rows.size() - 1;
              cursor_column = width - 1;
              cursor_waits = true;
            }
            break;
          }
          next_row();
        }
        if (has_cursor && i == cursor_at) {
          cursor_row = rows.size() - 1;
          cursor_column = rows.back().size();
        }
        if (i < used) {
          rows.back().push_back(line[i]);
        } else if (has_cursor && i < cursor_at) {
          rows.back().push_back(" ");
        }
      }
      r = last + 1;
    }
    for (std::vector<std::string>& cells : rows) cells.resize(width, " ");
    // The cursor keeps its row on the screen, or goes up where fewer rows are above it now.
    const std::size_t top = cursor_row >= row_ ? cursor_row - row_ : 0;
    scrolled_ += top;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(top));
    wraps.erase(wraps.begin(), wraps.begin() + static_cast<std::ptrdiff_t>(top));
    rows.resize(cells_.size(), std::vector<std::string>(width, " "));
    wraps.resize(cells_.size(), false);
    cells_ = rows;
    wrapped_ = wraps;
    row_ = cursor_row - top;
    column_ = cursor_column;
    pending_ = cursor_waits;
  }

  std::size_t width_;
  WidthOf width_of_;
  std::vector<std::vector<std::string>> cells_;
  std::vector<bool> wrapped_;  // each row's: it was wrapped into the next, the two one line
  std::size_t row_;
  std::size_t column_ = 0;
  bool pending_ = false;
  std::size_t scrolled_ = 0;
  bool rewraps_ = false;
  bool stops_left_ = false;
  std::string answer_;
  int questions_ = 0;
  std::string fault_;
};

}  // namespace support
