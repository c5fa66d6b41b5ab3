#include "console/streams/buffered_writer.h"

#include <algorithm>

namespace console {

bool BufferedWriter::write(std::string_view bytes) {
  // A piece that fits in the buffer is sent whole, in one write, never cut in two: a control
  // sequence reaches the terminal in one piece.
  if (bytes.size() > gathered_.size() - size_ && bytes.size() <= gathered_.size()) flush();
  while (!bytes.empty()) {
    if (size_ == gathered_.size()) flush();
    const std::size_t part = std::min(bytes.size(), gathered_.size() - size_);
    std::copy_n(bytes.begin(), part, gathered_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += part;
    bytes.remove_prefix(part);
  }
  return true;
}

void BufferedWriter::flush() {
  if (size_ > 0) static_cast<void>(sink_->write({gathered_.data(), size_}));
  size_ = 0;
}

}  // namespace console
