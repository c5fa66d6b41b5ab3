// Checks the console's float text against the exact oracle for every float the dialogue can
// write: each magnitude below ten million with both signs (zeros included), and every NaN. Runs
// on every core this process may use; prints the counts and the first mismatches, and exits 1
// if there is any.
//
//   verify_float_text            the whole range
//   verify_float_text --every N  every Nth magnitude only, for a quick look

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/number_text.h"
#include "float_oracle.h"

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kFirstNaN = 0x7f800001u;
constexpr std::uint32_t kBlock = 1u << 20;
constexpr std::size_t kMismatchesShown = 20;

// The magnitudes checked, as bit patterns: [0, 1e7) and the NaNs, taken in blocks.
struct Range {
  std::uint32_t first;
  std::uint32_t last;                 // excluded
  std::uint32_t range_first = first;  // for a block, where its range starts
};
constexpr Range kRanges[] = {{0, oracle::kTenMillionBits}, {kFirstNaN, kSignBit}};

struct Counts {
  std::uint64_t checked = 0;
  std::uint64_t ties_up = 0;
  std::uint64_t ties_down = 0;
  std::uint64_t mismatches = 0;
};

class Check {
 public:
  explicit Check(std::uint32_t every) : every_(every) {}

  void run_on(unsigned threads) {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });
    for (auto& w : workers) w.join();
  }

  Counts total() const {
    std::lock_guard lock(mutex_);
    return total_;
  }
  std::vector<std::string> mismatches() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  // Hands out the next block of bit patterns, or false when all are taken.
  bool next_block(Range& block) {
    const std::uint64_t at = next_.fetch_add(1);
    std::uint64_t skipped = 0;
    for (const Range& r : kRanges) {
      const std::uint64_t blocks = (r.last - r.first + kBlock - 1) / kBlock;
      if (at < skipped + blocks) {
        const auto first = static_cast<std::uint32_t>(r.first + (at - skipped) * kBlock);
        block = {first, static_cast<std::uint32_t>(std::min<std::uint64_t>(first + kBlock, r.last)),
                 r.first};
        return true;
      }
      skipped += blocks;
    }
    return false;
  }

  void work() {
    Counts counts;
    Range block{};
    while (next_block(block)) {
      // Every Nth pattern of the range, counted from its start: with --every 1, all of them.
      const std::uint32_t past = (block.first - block.range_first) % every_;
      const std::uint64_t start = block.first + std::uint64_t{past == 0 ? 0 : every_ - past};
      for (std::uint64_t at = start; at < block.last; at += every_) {
        const auto bits = static_cast<std::uint32_t>(at);
        check(bits, counts);
        check(bits | kSignBit, counts);
      }
    }
    std::lock_guard lock(mutex_);
    total_.checked += counts.checked;
    total_.ties_up += counts.ties_up;
    total_.ties_down += counts.ties_down;
    total_.mismatches += counts.mismatches;
  }

  void check(std::uint32_t bits, Counts& counts) {
    const float value = std::bit_cast<float>(bits);
    char room[console::kNumberTextSize];
    const std::string_view written = console::float_text(value, room);
    const oracle::ExactText exact = oracle::exact_text(value);
    ++counts.checked;
    if (written == exact.text()) {
      if (exact.tie()) ++counts.ties_up;
      return;
    }
    if (exact.tie() && written == exact.tie_text()) {
      ++counts.ties_down;
      return;
    }
    ++counts.mismatches;
    std::lock_guard lock(mutex_);
    if (shown_.size() < kMismatchesShown) {
      char line[256];
      std::snprintf(line, sizeof line,
                    "bits 0x%08x (%.9g): written \"%.*s\", exact \"%.*s\"%s%.*s%s", bits,
                    static_cast<double>(value), static_cast<int>(written.size()), written.data(),
                    static_cast<int>(exact.text().size()), exact.text().data(),
                    exact.tie() ? " or \"" : "", static_cast<int>(exact.tie_text().size()),
                    exact.tie() ? exact.tie_text().data() : "", exact.tie() ? "\"" : "");
      shown_.emplace_back(line);
    }
  }

  const std::uint32_t every_;
  std::atomic<std::uint64_t> next_{0};
  mutable std::mutex mutex_;
  Counts total_;
  std::vector<std::string> shown_;
};

// The cores this process may run on (fewer than the machine has under taskset).
unsigned usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t every = 1;
  if (argc == 3 && std::strcmp(argv[1], "--every") == 0) {
    every = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  }
  if ((argc != 1 && argc != 3) || every == 0) {
    std::fprintf(stderr, "usage: %s [--every N]\n", argv[0]);
    return 2;
  }

  const unsigned cores = usable_cores();
  const auto start = std::chrono::steady_clock::now();
  Check check(every);
  check.run_on(cores);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  const Counts counts = check.total();
  for (const auto& line : check.mismatches()) std::printf("MISMATCH %s\n", line.c_str());
  std::printf(
      "float text: %llu values checked (%s magnitude below 1e7 and NaN, both signs), "
      "%u threads, %.1f s\n",
      static_cast<unsigned long long>(counts.checked),
      every == 1 ? "every" : "a stride through each", cores, took.count());
  std::printf("exact ties, either neighbour accepted: %llu rounded up, %llu rounded down\n",
              static_cast<unsigned long long>(counts.ties_up),
              static_cast<unsigned long long>(counts.ties_down));
  std::printf("mismatches: %llu\n", static_cast<unsigned long long>(counts.mismatches));
  return counts.mismatches == 0 ? 0 : 1;
}
