#pragma once

// What the fuzz targets put behind the console's streams: typed input cut into reads of sizes
// chosen by the fuzzer, and a check that stops the run at the first thing found wrong.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "console/streams/input_stream.h"

// Stops the run, which libFuzzer records as a crash with the input that led to it.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// The input, handed out in reads of sizes drawn from `cut`: the low 4 bits choose the largest
// size (1, 2, 4 ... 32768 bytes), the rest seed the draw. A read after the end has been
// reported is a fault of the stream.
class CutReader final : public console::Reader {
 public:
  CutReader() = default;
  CutReader(std::string_view input, unsigned cut)
      : input_(input), largest_(std::size_t{1} << (cut & 15u)), draw_(cut * 2654435761u | 1u) {}

  std::size_t read(std::span<char> into) override {
    FUZZ_CHECK(!ended_);
    FUZZ_CHECK(!into.empty());
    ++reads;
    draw_ ^= draw_ << 13;
    draw_ ^= draw_ >> 17;
    draw_ ^= draw_ << 5;
    std::size_t size = 1 + draw_ % largest_;
    if (size > into.size()) size = into.size();
    if (size > input_.size()) size = input_.size();
    for (std::size_t i = 0; i < size; ++i) into[i] = input_[i];
    input_.remove_prefix(size);
    ended_ = size == 0;
    return size;
  }

  int reads = 0;

 private:
  std::string_view input_;
  std::size_t largest_ = 1;
  std::uint32_t draw_ = 1;
  bool ended_ = false;
};
