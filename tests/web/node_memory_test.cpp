// The node build's memory does not grow with its input. Node's own runtime takes some 45 MiB
// before the program reads a byte, so the native program's bound on its peak size does not
// apply; what must hold is that a 64 MiB line, read through, costs next to nothing more than a
// short dialogue does.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "posix/child_process.h"
#include "support/dialogue_text.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

long peak_kib(const std::vector<std::string_view>& parts) {
  Child child(Input::kPipe, Output::kPipe);
  std::size_t next = 0;
  child.feed([&]() { return next < parts.size() ? parts[next++] : std::string_view{}; });
  child.close_input();
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(1, "5"));
  return child.usage().ru_maxrss;
}

TEST(node, LongLineIsReadWithoutGrowing) {
  const long short_run = peak_kib({"1 5"});
  // "1", 64 MiB of blanks, "5": one grade after a line far larger than any buffer.
  const std::string blanks = repeated(" \t  ", 16 * 1024);
  std::vector<std::string_view> parts{"1"};
  parts.insert(parts.end(), (64u << 20) / blanks.size(), blanks);
  parts.push_back("5");
  const long long_run = peak_kib(parts);
  EXPECT_LT(long_run - short_run, 16 * 1024)
      << "peak resident size in KiB: " << short_run << " for a short run, " << long_run
      << " for the long line";
}

}  // namespace
}  // namespace e2e
