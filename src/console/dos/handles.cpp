// The standard handles through DOS (int 21h): AH=3Fh reads, AH=40h writes, AX=4400h tells a
// device from a file. The carry flag set means that DOS refused the call.

#include <algorithm>
#include <cstdint>

#include "console/dos/handles.h"

namespace console::dos {
namespace {

// The most one call moves: DOS counts in 16 bits, and the buffers are far smaller anyway.
constexpr std::size_t kMostPerCall = 0x8000;

struct Outcome {
  std::uint16_t ax;
  bool failed;
};

Outcome transfer(std::uint16_t function, std::uint16_t handle, const void* buffer,
                 std::size_t size) {
  auto ax = static_cast<std::uint16_t>(function << 8);
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(carry)
               : "b"(handle), "c"(static_cast<std::uint16_t>(size)), "d"(buffer)
               : "memory", "cc");
  return {ax, carry != 0};
}

}  // namespace

std::size_t HandleReader::read(std::span<char> into) {
  const Outcome got = transfer(0x3f, handle_, into.data(), std::min(into.size(), kMostPerCall));
  return got.failed ? 0 : got.ax;
}

bool HandleWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const Outcome put = transfer(0x40, handle_, bytes.data(), std::min(bytes.size(), kMostPerCall));
    if (put.failed || put.ax == 0) return false;
    bytes.remove_prefix(std::min<std::size_t>(put.ax, bytes.size()));
  }
  return true;
}

std::uint16_t device_information(std::uint16_t handle) {
  std::uint16_t ax = 0x4400;
  std::uint16_t dx = 0;
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %2" : "+a"(ax), "=d"(dx), "=qm"(carry) : "b"(handle) : "cc");
  return carry != 0 ? 0 : dx;
}

}  // namespace console::dos
