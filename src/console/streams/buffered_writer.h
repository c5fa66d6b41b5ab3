#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/streams/output_stream.h"

namespace console {

// Gathers what is written to it, in a fixed buffer, and sends it on to `sink` in one write when
// flushed, or sooner when the buffer fills: so that a terminal draws what one key changed at
// once. A piece written that fits in the buffer is never cut between two writes to the sink.
// It takes every byte: where the sink fails, what it was given is dropped, as a terminal
// that takes no more shows no more.
class BufferedWriter final : public Writer {
 public:
  explicit constexpr BufferedWriter(Writer& sink) noexcept : sink_(&sink) {}

  bool write(std::string_view bytes) override;
  void flush();

 private:
  Writer* sink_;
  std::array<char, 1024> gathered_{};
  std::size_t size_ = 0;
};

}  // namespace console
