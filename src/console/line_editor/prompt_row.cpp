/*
 * Passes output on while keeping a copy of what it leaves on the current row, so that column()
 * tells where the cursor stands; written and echoed bytes alike go through keep, which starts
 * afresh at a line end.
 */
#include "console/line_editor/prompt_row.h"

#include <algorithm>

#include "console/line_editor/text_columns.h"

namespace console {

bool PromptRow::write(std::string_view bytes) {
  // Bytes that next_ fails to take leave the kept row unchanged.
  const bool written = next_->write(bytes);
  if (tracking_ && written) {
    for (const char c : bytes) keep(c);
  }
  return written;
}

void PromptRow::echoed(std::string_view bytes) {
  if (!tracking_) return;
  for (const char c : bytes) keep(c);
}

void PromptRow::row_ended() {
  size_ = 0;
  dropped_columns_ = 0;
}

std::size_t PromptRow::column() const {
  return dropped_columns_ + columns_of(bytes());
}

void PromptRow::keep(char c) {
  if (c == '\n' || c == '\r') {
    row_ended();
    return;
  }
  if (size_ == kept_.size()) {
    // The older half goes, cut where a character begins.
    const std::size_t cut = std::max<std::size_t>(1, boundary_at_or_before(bytes(), size_ / 2));
    // Counted before the copy overwrites these bytes, so column() stays the same; cut is at least
    // 1, so there is room for c.
    dropped_columns_ += columns_of(piece_of(bytes(), 0, cut));
    std::copy(kept_.begin() + static_cast<std::ptrdiff_t>(cut), kept_.end(), kept_.begin());
    size_ -= cut;
  }
  kept_[size_++] = c;
}

}  // namespace console
