#pragma once

// What is written to the page's terminal.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/streams/output_stream.h"

namespace console::web {

// The page's terminal is 80 columns wide.
inline constexpr std::size_t kWidth = 80;

// Standard output at the page's terminal, written to as a POSIX terminal is, through its
// driver's output processing: the terminal moves down a row on LF alone and back to the first
// column on CR, so each "\n" goes out as CR LF. The columns written since the last line end are
// kept, for the line input, which begins its line where the prompt left the cursor.
class ScreenWriter final : public Writer {
 public:
  bool write(std::string_view bytes) override;
};

// Sends `bytes` to the terminal as they stand, past the output processing: what the line input
// shows of the line, and the screen clear. Where the run has no terminal, nothing is sent.
void show(std::string_view bytes);

// What the line input shows for one key, gathered: the pieces the line view writes are kept, in
// a fixed buffer, and sent with `show` in one piece by send(), or sooner when the buffer fills,
// so that the terminal draws the line's change at once.
class ShownKey final : public Writer {
 public:
  bool write(std::string_view bytes) override;  // true: the screen takes whatever it is sent
  void send();

 private:
  std::array<char, 1024> gathered_{};
  std::size_t size_ = 0;
};

// The columns after the last line end, where the cursor stands once all written has been shown.
std::size_t column();
void set_column(std::size_t columns);

}  // namespace console::web
