#pragma once

// The handles under the DOS console's streams, through DOS's own calls (int 21h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

namespace console::dos {

inline constexpr std::uint16_t kStandardInput = 0;
inline constexpr std::uint16_t kStandardOutput = 1;

// Reads a handle as DOS gives it: a line at a time from the console (DOS's line input, with its
// echo and editing, ended by Enter), a block from a file. A handle that fails has ended.
class HandleReader final : public Reader {
 public:
  explicit constexpr HandleReader(std::uint16_t handle) noexcept : handle_(handle) {}
  std::size_t read(std::span<char> into) override;

 private:
  std::uint16_t handle_;
};

// Writes bytes to a handle as they are; the line ends are the caller's. A write that DOS refuses
// or that takes nothing (a full disk) fails.
class HandleWriter final : public Writer {
 public:
  explicit constexpr HandleWriter(std::uint16_t handle) noexcept : handle_(handle) {}
  bool write(std::string_view bytes) override;

 private:
  std::uint16_t handle_;
};

// What DOS says of a handle (int 21h AX=4400h): bit 7 set for a character device, and then bit 0
// for the console's input, bit 1 for its output. 0 when the handle is not open.
std::uint16_t device_information(std::uint16_t handle);
inline constexpr std::uint16_t kCharacterDevice = 0x80;
inline constexpr std::uint16_t kConsoleInput = 0x01;

}  // namespace console::dos
