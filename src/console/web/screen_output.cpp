// What is written to the page's terminal.

#include <algorithm>
#include <climits>

#include "console/line_editor/text_columns.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

std::size_t columns_after_line_end = 0;

}  // namespace

void show(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = std::min<std::size_t>(bytes.size(), INT_MAX);
    srednia_screen_write(bytes.data(), static_cast<int>(part));
    bytes.remove_prefix(part);
  }
}

std::size_t column() {
  return columns_after_line_end;
}

void set_column(std::size_t columns) {
  columns_after_line_end = columns;
}

bool ShownKey::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == gathered_.size()) send();
    const std::size_t part = std::min(bytes.size(), gathered_.size() - size_);
    std::copy_n(bytes.begin(), part, gathered_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += part;
    bytes.remove_prefix(part);
  }
  return true;
}

void ShownKey::send() {
  show({gathered_.data(), size_});
  size_ = 0;
}

bool ScreenWriter::write(std::string_view bytes) {
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    show(bytes.substr(0, end));
    show("\r\n");
    columns_after_line_end = 0;
    bytes.remove_prefix(end + 1);
  }
  show(bytes);
  columns_after_line_end += columns_of(bytes);
  return true;  // the screen takes whatever it is sent
}

}  // namespace console::web
