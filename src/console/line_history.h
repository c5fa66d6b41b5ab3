#pragma once

// The lines typed earlier in a run, which Up and Down bring back: the newest last. An empty line,
// and a line equal to the newest, are not stored again. The memory is bounded: at most
// kHistoryLines lines of kHistoryBytes bytes together; the oldest go to make room.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr std::size_t kHistoryLines = 32;
inline constexpr std::size_t kHistoryBytes = 8192;

class LineHistory {
 public:
  void add(std::string_view line);
  [[nodiscard]] std::size_t size() const { return lines_.size(); }
  [[nodiscard]] std::string_view at(std::size_t index) const {
    return lines_[index];
  }  // 0 is the oldest

 private:
  std::vector<std::string> lines_;
  std::size_t bytes_ = 0;
};

}  // namespace console
