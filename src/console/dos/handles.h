#pragma once

// The handles under the DOS console's streams, through DOS's own calls (int 21h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/input_stream.h"
#include "console/output_stream.h"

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

// What one call of DOS's read or write did: how many bytes it moved, or that DOS refused it.
struct Transfer {
  std::uint16_t count;
  bool refused;
};

// The most one call moves: DOS counts in 16 bits.
inline constexpr std::size_t kMostPerCall = 0x8000;

// Writes all of `bytes` with `write_once`, a call of DOS's write (int 21h AH=40h) for the part it
// is given, at most kMostPerCall bytes. DOS may take only some of a part: the rest goes on in the
// next call. A call that DOS refuses, or that takes nothing, as it does on a full disk, fails the
// whole: nothing would make the next call take more.
template <class WriteOnce>
bool write_all(std::string_view bytes, WriteOnce write_once) {
  while (!bytes.empty()) {
    const Transfer put = write_once(bytes.substr(0, kMostPerCall));
    if (put.refused || put.count == 0) return false;
    bytes.remove_prefix(put.count < bytes.size() ? put.count : bytes.size());
  }
  return true;
}

// Writes bytes to a handle as they are (write_all); the line ends are the caller's.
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
