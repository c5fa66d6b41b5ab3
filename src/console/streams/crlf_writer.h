#pragma once

#include <string_view>

#include "console/streams/output_stream.h"

namespace console {

// Text mode where a line ends in a carriage return and a line feed: each "\n" written goes on to
// `sink` as "\r\n", every other byte as it is. It fails when a write of `sink` fails.
class CrLfWriter final : public Writer {
 public:
  explicit constexpr CrLfWriter(Writer& sink) noexcept : sink_(&sink) {}
  bool write(std::string_view bytes) override;

 private:
  Writer* sink_;
};

}  // namespace console
