#pragma once

// A terminal's screen as the line editor may use it: a grid of cells, a cursor, and the state of
// waiting to wrap after the last column has been written. It interprets exactly the bytes the
// editor says it sends (console/line_editor/line_view.h, line_reader.h): characters, CR, LF, BEL,
// and ESC [ n A, B, C, D and ESC [ J; it takes anything else (or a motion past an edge of the
// screen, or one made while it waits to wrap) as a fault, which it keeps: the first one. How many
// columns a character beyond ASCII takes, the one who makes the screen says: 0 for one the editor
// must not send.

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
        row_(row < height ? row : height - 1) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && fault_.empty();) i = take(bytes, i);
  }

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
    } else if (final_byte == 'D' && n <= column_) {
      column_ -= n;
    } else if (final_byte == 'J' && !number) {
      for (std::size_t col = column_; col < width_; ++col) blank(row_, col);
      for (std::size_t r = row_ + 1; r < height; ++r) cells_[r].assign(width_, " ");
    } else {
      fault_ = "the control sequence " + std::string(bytes.substr(i + 1, at - i)) + " at row " +
               std::to_string(row_) + " column " + std::to_string(column_);
    }
    return at + 1;
  }

  // A cell written over: a wide character that had a half in it goes whole, as terminals do it.
  void blank(std::size_t row, std::size_t col) {
    std::vector<std::string>& cells = cells_[row];
    if (cells[col].empty()) cells[col - 1] = " ";
    if (col + 1 < width_ && cells[col + 1].empty()) cells[col + 1] = " ";
    cells[col] = " ";
  }

  void put(const std::string& character, std::size_t width) {
    if (pending_) {
      pending_ = false;
      column_ = 0;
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
    ++scrolled_;
  }

  std::size_t width_;
  WidthOf width_of_;
  std::vector<std::vector<std::string>> cells_;
  std::size_t row_;
  std::size_t column_ = 0;
  bool pending_ = false;
  std::size_t scrolled_ = 0;
  std::string fault_;
};

}  // namespace support
