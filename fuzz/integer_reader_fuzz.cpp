// The console's integer reader against the model of the integer syntax, over any bytes: every
// value stored, every target left alone and the state bits after each read must agree, read
// sizes must not matter, and each read that goes ahead must first flush the tied output.
//
// Input: byte 0 chooses how the rest is cut into reads (see CutReader); the rest is typed.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"
#include "fuzz_devices.h"
#include "integer_model.h"

namespace {

// Counts the bytes that reached the output device.
class CountingWriter final : public console::Writer {
 public:
  bool write(std::string_view bytes) override {
    written += bytes.size();
    return true;
  }
  std::size_t written = 0;
};

console::iostate state_of(const model::Read& read) {
  return (read.eof ? console::eofbit : 0) | (read.fail ? console::failbit : 0) |
         (read.bad ? console::badbit : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<model::Read> expected = model::reads_of(typed);

  CutReader keyboard(typed, data[0]);
  CountingWriter screen;
  console::output_stream out(screen, false);
  console::input_stream in(keyboard, &out);

  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto untouched = static_cast<std::int16_t>(0x5a5a ^ static_cast<int>(i));
    std::int16_t target = untouched;
    out << "?";  // a prompt, which the read must put out before it takes any input
    in >> target;
    FUZZ_CHECK(screen.written == i + 1);
    FUZZ_CHECK(target == (expected[i].stored ? expected[i].value : untouched));
    FUZZ_CHECK(in.rdstate() == state_of(expected[i]));
  }
  FUZZ_CHECK(!expected.back().good());

  // Once a state bit is set, a read goes nowhere: no input taken, no flush, the target kept.
  const int reads = keyboard.reads;
  std::int16_t target = 1234;
  out << "?";
  in >> target;
  FUZZ_CHECK(target == 1234);
  FUZZ_CHECK(keyboard.reads == reads);
  FUZZ_CHECK(screen.written == expected.size());
  FUZZ_CHECK(in.rdstate() == state_of(expected.back()));
  return 0;
}
