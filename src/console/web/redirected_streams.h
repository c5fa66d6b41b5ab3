#pragma once

// Standard input and output redirected: a file, a pipe, the page's text box.

#include <cstddef>
#include <span>
#include <string_view>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

namespace console::web {

// The bytes of the file, the pipe or the text box, as they come.
class InputReader final : public Reader {
 public:
  std::size_t read(std::span<char> into) override;
};

// Every byte as it stands, "\n" as the line end.
class OutputWriter final : public Writer {
 public:
  bool write(std::string_view bytes) override;
};

}  // namespace console::web
