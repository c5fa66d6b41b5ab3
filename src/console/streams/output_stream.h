#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/streams/stream_state.h"

namespace console {

// Where an output stream's bytes go: a descriptor on a real console, a string in tests.
class Writer {
 public:
  // Writes all of `bytes`, or fails. Once it has failed the stream never calls it again.
  virtual bool write(std::string_view bytes) = 0;

 protected:
  ~Writer() = default;
};

// The console's output stream. Texts go out byte for byte, an integer as a 16-bit value in
// decimal, a float with six decimals and its trailing zeros dropped (see number_text.h).
// Output is buffered until it is flushed: after every insertion with `unitbuf`, before each read
// of a tied input stream, and when the buffer is full. A failed write sets `badbit`, and from
// then on all output is dropped.
class output_stream {
 public:
  output_stream(Writer& sink, bool unitbuf) noexcept : sink_(&sink), unitbuf_(unitbuf) {}

  output_stream& operator<<(const char* text);
  // An int is taken as the 16-bit integer it holds: `i + 1` writes as the 16-bit sum would.
  output_stream& operator<<(int value);
  output_stream& operator<<(float value);
  // The console writes no other types; a double or a char here would be a slip.
  output_stream& operator<<(double) = delete;
  output_stream& operator<<(char) = delete;
  output_stream& operator<<(long) = delete;
  output_stream& operator<<(unsigned) = delete;

  output_stream& flush();
  [[nodiscard]] iostate rdstate() const { return state_; }
  [[nodiscard]] bool bad() const { return (state_ & badbit) != 0; }
  [[nodiscard]] bool unitbuf() const { return unitbuf_; }

 private:
  void put(std::string_view bytes);
  output_stream& inserted();

  Writer* sink_;
  bool unitbuf_;
  iostate state_ = goodbit;
  std::size_t used_ = 0;
  std::array<char, 4096> buffer_{};
};

}  // namespace console
