#pragma once

// What the output has left on the terminal's current row: the bytes written since the last line
// end, on their way to the terminal. The line editor begins a line at the column they end in,
// and after a stop shows them again, so that the prompt stands before the line as it did. The
// bytes are kept in a fixed array: past kKeptRowBytes, the oldest are let go and only their
// columns are counted; what is shown again of such a row is then its last rows (redraw.h).

#include <array>
#include <cstddef>
#include <string_view>

#include "console/streams/output_stream.h"

namespace console {

inline constexpr std::size_t kKeptRowBytes = 512;

class PromptRow final : public Writer {
 public:
  // Passes every byte on to `next`; keeps the row's bytes once track(true) has been called, or
  // from the start when `tracking`.
  explicit constexpr PromptRow(Writer& next, bool tracking = false) noexcept
      : next_(&next), tracking_(tracking) {}

  bool write(std::string_view bytes) override;

  // Whether the bytes reach the terminal whose row is followed; off, nothing is kept.
  void track(bool on) {
    tracking_ = on;
    row_ended();
  }
  // The cursor has gone to the first column of a row: after a line end, or a clear of the screen.
  void row_ended();
  // Bytes that stand on the row now, shown there other than by the output: the echo of text that
  // Ctrl+D gave the reader, which the next line follows. Kept as if written.
  void echoed(std::string_view bytes);

  // The columns the row's bytes take (text_columns.h), and the bytes kept, after the columns of
  // those let go.
  [[nodiscard]] std::size_t column() const;
  [[nodiscard]] std::string_view bytes() const { return {kept_.data(), size_}; }
  [[nodiscard]] std::size_t dropped_columns() const { return dropped_columns_; }

 private:
  void keep(char c);

  Writer* next_;
  bool tracking_ = false;
  std::array<char, kKeptRowBytes> kept_{};
  std::size_t size_ = 0;
  std::size_t dropped_columns_ = 0;  // of the bytes let go
};

}  // namespace console
