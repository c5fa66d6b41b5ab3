#pragma once

// A model of how the console reads integers, kept apart from the reader it checks and built
// another way: the whole input is first turned into the text the reader sees (carriage returns
// dropped, everything from a Ctrl+Z on gone), then walked by index, and each number is worked
// out modulo 2^16 directly, which gives the low 16 bits of the 32-bit wrapped value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct Read {
  bool stored = false;  // whether the read gave its target a value
  std::int16_t value = 0;
  bool eof = false;  // the state bits once the read is done
  bool fail = false;
  bool bad = false;

  bool good() const { return !eof && !fail && !bad; }
};

inline int digit_of(char c, int base) {
  int digit = base;  // none
  if (c >= '0' && c <= '9') digit = c - '0';
  if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

// The reads of `input`, one after the other, up to and with the first that sets a state bit.
inline std::vector<Read> reads_of(std::string_view input) {
  std::string text;
  for (const char c : input) {
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }

  std::vector<Read> reads;
  std::size_t at = 0;
  const auto left = [&] { return at < text.size(); };
  const auto next_is = [&](std::string_view any_of) {
    return left() && any_of.find(text[at]) != std::string_view::npos;
  };
  for (;;) {
    Read& read = reads.emplace_back();
    while (next_is(" \t\n\v\f")) ++at;
    if (!left()) {
      read.eof = true;
      return reads;
    }
    bool negative = false;
    if (next_is("+-")) negative = text[at++] == '-';

    int base = 10;
    if (next_is("0")) {
      ++at;
      if (next_is("01234567")) {
        base = 8;
      } else if (next_is("xX")) {
        ++at;
        base = 16;
      } else {
        read.stored = true;  // a lone 0
        continue;
      }
    }
    if (!left()) {
      read.eof = read.bad = true;
      return reads;
    }
    if (digit_of(text[at], base) < 0) {
      read.fail = true;
      return reads;
    }

    int low_bits = 0;
    for (int digit = 0; left() && (digit = digit_of(text[at], base)) >= 0; ++at) {
      low_bits = (low_bits * base + digit) % 65536;
    }
    if (negative) low_bits = (65536 - low_bits) % 65536;
    read.stored = true;
    read.value = static_cast<std::int16_t>(low_bits < 32768 ? low_bits : low_bits - 65536);
  }
}

}  // namespace model
