#pragma once

// The lines typed earlier in a run, which Up and Down bring back: the newest last. An empty line,
// and a line equal to the newest, are not stored again. The memory is fixed: at most
// kHistoryLines lines of kHistoryBytes bytes together, held in one array of bytes, oldest first;
// the oldest go to make room.

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

inline constexpr std::size_t kHistoryLines = 32;
inline constexpr std::size_t kHistoryBytes = 8192;

class LineHistory {
 public:
  void add(std::string_view line);
  [[nodiscard]] constexpr std::size_t size() const { return count_; }
  // 0 is the oldest.
  [[nodiscard]] std::string_view at(std::size_t index) const {
    return {bytes_.data() + starts_[index], starts_[index + 1] - starts_[index]};
  }

 private:
  void drop_oldest(std::size_t count);

  std::array<char, kHistoryBytes> bytes_{};
  std::array<std::size_t, kHistoryLines + 1> starts_{};  // where each line begins, and the end
  std::size_t count_ = 0;
};

}  // namespace console
