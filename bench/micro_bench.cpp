// The console's number formats one at a time, beside the standard library's nearest functions:
// reading a 16-bit integer (console::input_stream, from memory) beside std::from_chars, and
// writing a float (console::float_text) beside std::to_chars in fixed notation with 6 decimals.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "console/streams/input_stream.h"
#include "console/streams/number_text.h"

namespace {

// Numbers of `digits` decimal digits, each ended by a line end, as the grades of a file would be.
std::string numbers_text(int digits, std::size_t count) {
  std::mt19937 random(12345);
  int low = 1;
  for (int d = 1; d < digits; ++d) low *= 10;
  std::uniform_int_distribution<int> pick(digits == 1 ? 1 : low, std::min(low * 10 - 1, 32767));
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += std::to_string(pick(random)) + "\n";
  return text;
}

// Gives the same text over and over, as much of it as each read asks for.
class LoopingReader final : public console::Reader {
 public:
  explicit LoopingReader(std::string text) : text_(std::move(text)) {}
  std::size_t read(std::span<char> into) override {
    const std::size_t size = std::min(into.size(), text_.size() - at_);
    std::copy_n(text_.data() + at_, size, into.data());
    at_ = (at_ + size) % text_.size();
    return size;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

void ReadInt16_InputStream(benchmark::State& state, int digits) {
  LoopingReader reader(numbers_text(digits, 4096));
  console::input_stream in(reader, nullptr);
  std::int16_t x = 0;
  for (auto _ : state) {
    in >> x;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * (digits + 1));
}

void ReadInt16_FromChars(benchmark::State& state, int digits) {
  const std::string text = numbers_text(digits, 4096);
  const char* const end = text.data() + text.size();
  const char* at = text.data();
  std::int16_t x = 0;
  for (auto _ : state) {
    const auto result = std::from_chars(at, end, x);
    benchmark::DoNotOptimize(x);
    at = result.ptr + 1;  // past the line end
    if (at == end) at = text.data();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * (digits + 1));
}

BENCHMARK_CAPTURE(ReadInt16_InputStream, one_digit, 1);
BENCHMARK_CAPTURE(ReadInt16_FromChars, one_digit, 1);
BENCHMARK_CAPTURE(ReadInt16_InputStream, five_digits, 5);
BENCHMARK_CAPTURE(ReadInt16_FromChars, five_digits, 5);

// Floats like the means the program writes: of grades 2 to 5, of grades up to 32767, and of
// ones so small they take the scientific notation.
enum Means { kGradeMeans, kLargeMeans, kTinyMeans };

std::vector<float> means(Means kind) {
  std::mt19937 random(6789);
  std::uniform_real_distribution<float> grades(2.0F, 5.0F);
  std::uniform_real_distribution<float> large(0.0F, 32767.0F);
  std::uniform_real_distribution<float> tiny(1e-7F, 1e-4F);
  std::vector<float> values(4096);
  for (float& v : values)
    v = kind == kGradeMeans ? grades(random) : kind == kLargeMeans ? large(random) : tiny(random);
  return values;
}

void WriteFloat_FloatText(benchmark::State& state, Means kind) {
  const std::vector<float> values = means(kind);
  char room[console::kNumberTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string_view text = console::float_text(values[i], room);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void WriteFloat_ToCharsFixed6(benchmark::State& state, Means kind) {
  const std::vector<float> values = means(kind);
  char room[console::kNumberTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto result = std::to_chars(room, room + sizeof room, static_cast<double>(values[i]),
                                      std::chars_format::fixed, 6);
    benchmark::DoNotOptimize(result.ptr);
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(WriteFloat_FloatText, grade_means, kGradeMeans);
BENCHMARK_CAPTURE(WriteFloat_ToCharsFixed6, grade_means, kGradeMeans);
BENCHMARK_CAPTURE(WriteFloat_FloatText, large_means, kLargeMeans);
BENCHMARK_CAPTURE(WriteFloat_ToCharsFixed6, large_means, kLargeMeans);
BENCHMARK_CAPTURE(WriteFloat_FloatText, tiny_means, kTinyMeans);
BENCHMARK_CAPTURE(WriteFloat_ToCharsFixed6, tiny_means, kTinyMeans);

}  // namespace
