#pragma once

// The handles under the Windows console's streams.

#include <span>
#include <string_view>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"
#include "console/windows/win32.h"

namespace console::windows {

// Reads a handle as it comes: a line at a time from the console's line input, a block from a
// pipe or file. A handle that is missing or fails has ended.
class HandleReader final : public Reader {
 public:
  explicit HandleReader(HANDLE handle) noexcept : handle_(handle) {}
  std::size_t read(std::span<char> into) override;

 private:
  HANDLE handle_;
};

// Writes bytes to a handle as they are; the line ends are the caller's.
class HandleWriter final : public Writer {
 public:
  explicit HandleWriter(HANDLE handle) noexcept : handle_(handle) {}
  bool write(std::string_view bytes) override;

 private:
  HANDLE handle_;
};

}  // namespace console::windows
