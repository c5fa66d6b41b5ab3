#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/streams/stream_state.h"

namespace console {

class output_stream;

// Where an input stream's bytes come from: a descriptor on a real console, a string in tests.
class Reader {
 public:
  // Reads at most `into.size()` bytes, waiting until there is at least one; 0 means the input
  // has ended (a failing device counts as ended too).
  virtual std::size_t read(std::span<char> into) = 0;

 protected:
  ~Reader() = default;
};

// The console's input stream, in text mode: carriage returns are dropped wherever they stand,
// and a byte 26 (Ctrl+Z) ends the input for good, as the end of the device does. The input is
// held in one fixed buffer whatever its shape, so a line of any length is read through.
class input_stream {
 public:
  input_stream(Reader& source, output_stream* tie) noexcept : source_(&source), tie_(tie) {}

  // Reads one integer: optional sign, then decimal, octal after a leading 0, hexadecimal after
  // 0x or 0X; the value wraps modulo 2^32 while the digits are gathered and its low 16 bits are
  // stored. Once any state bit is set, reads return at once and leave `target` as it was.
  input_stream& operator>>(std::int16_t& target);

  [[nodiscard]] iostate rdstate() const { return state_; }

 private:
  int peek();  // the next byte of text, or -1 at the end of input
  void advance() { ++begin_; }
  void end_here();

  Reader* source_;
  output_stream* tie_;
  iostate state_ = goodbit;
  bool ended_ = false;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::array<char, 4096> buffer_{};
};

}  // namespace console
