// The standard handles through DOS (int 21h): AH=3Fh reads, AH=40h writes, AX=4400h tells a
// device from a file. The carry flag set means that DOS refused the call.

#include <algorithm>
#include <cstdint>

#include "console/dos/handles.h"

namespace console::dos {
namespace {

Transfer transfer(std::uint16_t function, std::uint16_t handle, const void* buffer,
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
  const Transfer got = transfer(0x3f, handle_, into.data(), std::min(into.size(), kMostPerCall));
  return got.refused ? 0 : got.count;
}

bool HandleWriter::write(std::string_view bytes) {
  return write_all(bytes, [this](std::string_view part) {
    return transfer(0x40, handle_, part.data(), part.size());
  });
}

std::uint16_t device_information(std::uint16_t handle) {
  std::uint16_t ax = 0x4400;
  std::uint16_t dx = 0;
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %2" : "+a"(ax), "=d"(dx), "=qm"(carry) : "b"(handle) : "cc");
  return carry != 0 ? 0 : dx;
}

}  // namespace console::dos
