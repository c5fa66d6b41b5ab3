/*
 * Keeps the newest lines within both bounds by counting how many of the oldest must go, then
 * erasing them together.
 */
#include "console/line_history.h"

namespace console {

void LineHistory::add(std::string_view line) {
  if (line.empty() || line.size() > kHistoryBytes) return;
  if (!lines_.empty() && lines_.back() == line) return;
  std::size_t dropped = 0;
  // With every line dropped bytes_ is 0, so the line fits.
  while (lines_.size() - dropped >= kHistoryLines || bytes_ + line.size() > kHistoryBytes) {
    bytes_ -= lines_[dropped].size();
    ++dropped;
  }
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
  lines_.emplace_back(line);
  bytes_ += line.size();
}

}  // namespace console
