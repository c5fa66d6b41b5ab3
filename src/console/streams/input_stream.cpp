#include "console/streams/input_stream.h"

#include <cstdint>

#include "console/streams/output_stream.h"

namespace console {
namespace {

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of `c` as a digit of `base`, or -1 when it is none.
int digit_value(int c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

}  // namespace

int input_stream::peek() {
  for (;;) {
    while (begin_ < end_) {
      const auto c = static_cast<unsigned char>(buffer_[begin_]);
      if (c == '\r') {
        ++begin_;
        continue;
      }
      if (c == kEndOfInput) {
        end_here();
        return -1;
      }
      return c;
    }
    if (ended_) return -1;
    begin_ = 0;
    end_ = source_->read(buffer_);
    if (end_ == 0) end_here();
  }
}

void input_stream::end_here() {
  ended_ = true;
  begin_ = end_ = 0;
}

input_stream& input_stream::operator>>(std::int16_t& target) {
  if (state_ != goodbit) return *this;
  if (tie_ != nullptr) tie_->flush();

  int c = peek();
  while (is_space(c)) {
    advance();
    c = peek();
  }
  if (c < 0) {
    state_ |= eofbit;
    return *this;
  }

  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    advance();
    c = peek();
  }

  unsigned base = 10;
  if (c == '0') {
    advance();
    c = peek();
    if (c == 'x' || c == 'X') {
      advance();
      c = peek();
      base = 16;
    } else if (digit_value(c, 8) >= 0) {
      base = 8;
    } else {
      target = 0;  // a lone 0; what follows it is left for the next read
      return *this;
    }
  }
  if (digit_value(c, base) < 0) {  // no digit where the number must begin
    state_ |= c < 0 ? eofbit | badbit : failbit;
    return *this;
  }

  std::uint32_t value = 0;  // wraps modulo 2^32, as the digits are gathered without a check
  for (int digit = digit_value(c, base); digit >= 0; digit = digit_value(c, base)) {
    value = value * base + static_cast<std::uint32_t>(digit);
    advance();
    c = peek();
  }
  if (negative) value = 0u - value;
  target = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return *this;
}

}  // namespace console
