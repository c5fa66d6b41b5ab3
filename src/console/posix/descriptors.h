#pragma once

// The descriptors under the POSIX console's streams.

#include <span>
#include <string_view>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

namespace console::posix {

// Reads a descriptor as it comes: a line at a time from a terminal, a block from a pipe or file.
class DescriptorReader final : public Reader {
 public:
  explicit constexpr DescriptorReader(int fd) noexcept : fd_(fd) {}
  std::size_t read(std::span<char> into) override;

 private:
  int fd_;
};

class DescriptorWriter final : public Writer {
 public:
  explicit constexpr DescriptorWriter(int fd) noexcept : fd_(fd) {}
  bool write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace console::posix
