// Checks the console's float text against two references for every float the dialogue can
// write, each magnitude below ten million with both signs (zeros included) and every NaN: the
// exact oracle, and the C++ library's conversion as the console used to write floats with it
// (the widened value through std::to_chars, six decimals, trailing zeros dropped). Every larger
// magnitude and the infinities, which the dialogue never writes, are checked against the
// library's text alone. Runs on every core this process may use; prints the counts and the
// first mismatches, and exits 1 if there is any.
//
//   verify_float_text            the whole range
//   verify_float_text --every N  every Nth magnitude only, for a quick look

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/streams/number_text.h"
#include "float_oracle/float_oracle.h"

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kFirstNaN = 0x7f800001u;
constexpr std::uint32_t kBlock = 1u << 20;
constexpr std::size_t kMismatchesShown = 20;

// The magnitudes checked, as bit patterns: [0, 1e7) and the NaNs against both references,
// [1e7, infinity] against the library's text alone; taken in blocks.
struct Range {
  std::uint32_t first;
  std::uint32_t last;                 // excluded
  bool exact;                         // whether the oracle covers it
  std::uint32_t range_first = first;  // for a block, where its range starts
};
constexpr Range kRanges[] = {{0, oracle::kTenMillionBits, true},
                             {kFirstNaN, kSignBit, true},
                             {oracle::kTenMillionBits, kFirstNaN, false}};

// The console's float text as it was written with the C++ library's conversion: the widened
// magnitude with six decimals, in scientific notation below the smallest float not below 0.0001
// and in fixed notation from it up, and the trailing zeros of the decimals dropped with the "."
// when none is left. The library rounds an exact tie to the even neighbour.
std::string_view library_text(float value, char (&room)[64]) {
  char* last = room;
  if (std::isnan(value)) return "nan";
  if (value == 0) return "0";
  if (std::signbit(value)) *last++ = '-';
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    last = std::copy_n("inf", 3, last);
    return {room, static_cast<std::size_t>(last - room)};
  }
  const bool scientific = magnitude < std::nextafter(1.0e-4f, 1.0f);
  const auto digits =
      std::to_chars(last, room + sizeof room, static_cast<double>(magnitude),
                    scientific ? std::chars_format::scientific : std::chars_format::fixed, 6);
  char* const end = digits.ptr;
  char* const exponent = std::find(last, end, 'e');
  char* kept = exponent;
  while (kept[-1] == '0') --kept;
  if (kept[-1] == '.') --kept;
  last = std::copy(exponent, end, kept);
  return {room, static_cast<std::size_t>(last - room)};
}

struct Counts {
  std::uint64_t checked = 0;
  std::uint64_t exact_checked = 0;  // against the oracle
  std::uint64_t ties_up = 0;
  std::uint64_t ties_down = 0;
  std::uint64_t exact_mismatches = 0;
  std::uint64_t library_mismatches = 0;
  std::uint64_t mismatches = 0;  // values that differ from either

  Counts& operator+=(const Counts& c) {
    checked += c.checked;
    exact_checked += c.exact_checked;
    ties_up += c.ties_up;
    ties_down += c.ties_down;
    exact_mismatches += c.exact_mismatches;
    library_mismatches += c.library_mismatches;
    mismatches += c.mismatches;
    return *this;
  }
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
                 r.exact, r.first};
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
        check(bits, block.exact, counts);
        check(bits | kSignBit, block.exact, counts);
      }
    }
    std::lock_guard lock(mutex_);
    total_ += counts;
  }

  void check(std::uint32_t bits, bool with_oracle, Counts& counts) {
    const float value = std::bit_cast<float>(bits);
    char room[console::kNumberTextSize];
    const std::string_view written = console::float_text(value, room);
    char library_room[64];
    const std::string_view library = library_text(value, library_room);
    ++counts.checked;
    const bool library_agrees = written == library;
    if (!library_agrees) ++counts.library_mismatches;

    bool exact_agrees = true;
    oracle::ExactText exact;
    if (with_oracle) {
      exact = oracle::exact_text(value);
      ++counts.exact_checked;
      if (written == exact.text()) {
        if (exact.tie()) ++counts.ties_up;
      } else if (exact.tie() && written == exact.tie_text()) {
        ++counts.ties_down;
      } else {
        exact_agrees = false;
        ++counts.exact_mismatches;
      }
    }
    if (library_agrees && exact_agrees) return;

    ++counts.mismatches;
    std::lock_guard lock(mutex_);
    if (shown_.size() < kMismatchesShown) {
      const auto length = [](std::string_view text) { return static_cast<int>(text.size()); };
      char line[256];
      int size =
          std::snprintf(line, sizeof line, "bits 0x%08x: written \"%.*s\", library \"%.*s\"", bits,
                        length(written), written.data(), length(library), library.data());
      if (with_oracle) {
        size += std::snprintf(line + size, sizeof line - static_cast<std::size_t>(size),
                              ", exact \"%.*s\"", length(exact.text()), exact.text().data());
      }
      if (with_oracle && exact.tie()) {
        std::snprintf(line + size, sizeof line - static_cast<std::size_t>(size), " or \"%.*s\"",
                      length(exact.tie_text()), exact.tie_text().data());
      }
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
  const auto n = [](std::uint64_t count) { return static_cast<unsigned long long>(count); };
  std::printf("float text: %llu values checked (%s float, both signs), %u threads, %.1f s\n",
              n(counts.checked), every == 1 ? "every" : "a stride through each range of", cores,
              took.count());
  std::printf(
      "against the exact oracle (magnitudes below 1e7, and NaN): %llu checked, "
      "%llu differ\n",
      n(counts.exact_checked), n(counts.exact_mismatches));
  std::printf("  exact ties, either neighbour accepted: %llu rounded up, %llu rounded down\n",
              n(counts.ties_up), n(counts.ties_down));
  std::printf("against the library's conversion (all of them): %llu checked, %llu differ\n",
              n(counts.checked), n(counts.library_mismatches));
  std::printf("mismatches: %llu\n", n(counts.mismatches));
  return counts.mismatches == 0 ? 0 : 1;
}
