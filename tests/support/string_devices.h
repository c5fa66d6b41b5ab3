#pragma once

// Stand-ins for the console's devices: input from a string, cut into reads of a chosen size, and
// output collected as the writes that reached the device.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

class StringReader final : public console::Reader {
 public:
  explicit StringReader(std::string text, std::size_t most_per_read = SIZE_MAX)
      : text_(std::move(text)), most_per_read_(most_per_read) {}

  std::size_t read(std::span<char> into) override {
    ++reads;
    const std::size_t size = std::min({into.size(), text_.size() - at_, most_per_read_});
    std::copy_n(text_.data() + at_, size, into.data());
    at_ += size;
    return size;
  }

  int reads = 0;

 private:
  std::string text_;
  std::size_t at_ = 0;
  std::size_t most_per_read_;
};

class StringWriter final : public console::Writer {
 public:
  // Accepts `capacity` bytes in all, then fails, as a full disk does.
  explicit StringWriter(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}

  bool write(std::string_view bytes) override {
    if (bytes.size() > capacity_) {
      ++failures;
      return false;
    }
    capacity_ -= bytes.size();
    writes.emplace_back(bytes);
    return true;
  }

  std::string all() const {
    std::string joined;
    for (const auto& w : writes) joined += w;
    return joined;
  }

  std::vector<std::string> writes;
  int failures = 0;

 private:
  std::size_t capacity_;
};
