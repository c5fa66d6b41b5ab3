// Standard input and output redirected: a file, a pipe, the page's text box.

#include <algorithm>
#include <climits>

#include "console/web/redirected_streams.h"
#include "console/web/web_imports.h"

namespace console::web {

std::size_t InputReader::read(std::span<char> into) {
  const auto size = static_cast<int>(std::min<std::size_t>(into.size(), INT_MAX));
  const int got = srednia_read(into.data(), size);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool OutputWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = std::min<std::size_t>(bytes.size(), INT_MAX);
    if (srednia_write(bytes.data(), static_cast<int>(part)) == 0) return false;
    bytes.remove_prefix(part);
  }
  return true;
}

}  // namespace console::web
