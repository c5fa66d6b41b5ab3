// What is written to the page's terminal.

#include "console/web/screen_output.h"

#include <algorithm>
#include <climits>

#include "console/streams/crlf_writer.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

// Constant initialisation has all three ready before cout and cin bind to them during dynamic
// initialisation in another file, whatever the order.
constinit Screen screen;
constinit CrLfWriter line_ends{screen};
constinit PromptRow row{line_ends, true};

}  // namespace

void show(std::string_view bytes) {
  while (!bytes.empty()) {
    // The import takes an int length, so longer text goes in several calls.
    const std::size_t part = std::min<std::size_t>(bytes.size(), INT_MAX);
    srednia_screen_write(bytes.data(), static_cast<int>(part));
    bytes.remove_prefix(part);
  }
}

PromptRow& screen_output() {
  return row;
}

}  // namespace console::web
