#pragma once

// Standard input at the page's terminal: a line at a time, typed with the line editor.

#include <array>
#include <cstddef>
#include <span>

#include "console/line_editor/line_editor.h"
#include "console/line_editor/line_history.h"
#include "console/line_editor/line_view.h"
#include "console/streams/input_stream.h"

namespace console::web {

// Each line is echoed as it is typed, and edited with the line editor's keys; Enter or Ctrl+D
// ends it. The interrupt and quit keys end the run there, as they end a program at a POSIX
// terminal.
class LineReader final : public Reader {
 public:
  LineReader() noexcept : editor_(history_) {}
  std::size_t read(std::span<char> into) override;

 private:
  // Reads one line from the keys into line_; false when the input has ended (Ctrl+D on an empty
  // line).
  bool edit_line();

  LineHistory history_;
  LineEditor editor_;
  LineView view_;
  std::array<char, kLongestLine + 1> line_{};  // what the last line gave the reader, "\n" and all
  std::size_t size_ = 0;
  std::size_t taken_ = 0;  // and how much of it the reader has
};

}  // namespace console::web
