/*
 * Keeps lines end to end in one byte array, with the offset of each start and of the end. add
 * counts the old lines that must go, closes the gap, then appends.
 */
#include "console/line_editor/line_history.h"

#include <algorithm>

namespace console {

void LineHistory::add(std::string_view line) {
  if (line.empty() || line.size() > kHistoryBytes) return;
  if (count_ > 0 && at(count_ - 1) == line) return;
  // The loop stops at count_ at the latest, since the line alone fits.
  std::size_t dropped = count_ == kHistoryLines ? 1 : 0;
  while (starts_[count_] - starts_[dropped] + line.size() > kHistoryBytes) ++dropped;
  drop_oldest(dropped);
  std::copy(line.begin(), line.end(),
            bytes_.begin() + static_cast<std::ptrdiff_t>(starts_[count_]));
  starts_[count_ + 1] = starts_[count_] + line.size();
  ++count_;
}

// The lines kept move to the front of the array.
void LineHistory::drop_oldest(std::size_t count) {
  if (count == 0) return;
  const std::size_t from = starts_[count];
  std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
            bytes_.begin() + static_cast<std::ptrdiff_t>(starts_[count_]), bytes_.begin());
  // Offsets 0, 3, 7 with one line dropped become 0, 4.
  for (std::size_t i = count; i <= count_; ++i) starts_[i - count] = starts_[i] - from;
  count_ -= count;
}

}  // namespace console
