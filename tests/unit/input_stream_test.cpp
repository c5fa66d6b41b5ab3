#include "console/streams/input_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/streams/output_stream.h"
#include "support/string_devices.h"

namespace {

constexpr std::int16_t kUntouched = 999;

std::string state_name(console::iostate state) {
  std::string name;
  if (state & console::eofbit) name += " eof";
  if (state & console::failbit) name += " fail";
  if (state & console::badbit) name += " bad";
  // Appended rather than `"[" + name.substr(1)`: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // the library's own copy inside that operator+.
  std::string shown = "[";
  shown += name.substr(1);
  shown += ']';
  return shown;
}

// Reads until a state bit is set (five reads at most), the target reset before each. Each read
// shows as its value, "_" when the target was left alone, and the state once one is set:
// "12 _[fail]" is 12, then a read that failed.
std::string reads_of(const std::string& input, std::size_t most_per_read) {
  StringReader reader(input, most_per_read);
  console::input_stream in(reader, nullptr);
  std::string shown;
  for (int i = 0; i < 5; ++i) {
    std::int16_t target = kUntouched;
    in >> target;
    if (!shown.empty()) shown += ' ';
    shown += target == kUntouched ? "_" : std::to_string(target);
    if (in.rdstate() != console::goodbit) return shown + state_name(in.rdstate());
  }
  return shown;
}

struct ReadCase {
  const char* input;
  const char* reads;
};

class IntegerSyntax : public testing::TestWithParam<std::size_t> {};

TEST_P(IntegerSyntax, ReadsAsTheConsoleDoes) {
  const ReadCase cases[] = {
      {"7 +7 007", "7 7 7 _[eof]"},
      {"-010", "-8 _[eof]"},  // a leading 0 means octal
      {"0x1F 0XfF 0x0A", "31 255 10 _[eof]"},
      {"-0x10", "-16 _[eof]"},
      {"08", "0 8 _[eof]"},  // 8 is no octal digit: the 0 ends there
      {"0779", "63 9 _[eof]"},
      {"0 00", "0 0 _[eof]"},
      {"0", "0 _[eof]"},           // a lone 0 at the end: a number, no state yet
      {"40000", "-25536 _[eof]"},  // the low 16 bits, as two's complement
      {"65539", "3 _[eof]"},
      {"32768 -32768 -32769", "-32768 -32768 32767 _[eof]"},
      {"4294967297", "1 _[eof]"},  // the 32-bit gathering wraps too
      {"99999999999999999999", "-1 _[eof]"},
      {"12abc", "12 _[fail]"},  // the a is left for the next read, which fails
      {"abc", "_[fail]"},
      {"+-5", "_[fail]"},
      {"- 5", "_[fail]"},  // no blank between a sign and its number
      {"0x-1", "_[fail]"},
      {"0xg", "_[fail]"},
      {"\x80", "_[fail]"},
      {"\xff", "_[fail]"},       // no end of input, though it is -1 as a signed char
      {"5\x9a 6", "5 _[fail]"},  // nor is Ctrl+Z with the top bit set
      {"1\x8d"
       "2",
       "1 _[fail]"},  // a carriage return with the top bit set is not dropped
      {"\xa0"
       "5",
       "_[fail]"},          // nor is a blank with the top bit set skipped
      {"+", "_[eof bad]"},  // the input ends where a number must begin
      {"5 -", "5 _[eof bad]"},
      {"0x", "_[eof bad]"},
      {"", "_[eof]"},
      {" \t\v\f\n\r\n", "_[eof]"},
      {"\n\n  42\n", "42 _[eof]"},
      {"3\r\n5\r\n", "3 5 _[eof]"},   // line ends from another system
      {"1\r2 0\rx1", "12 1 _[eof]"},  // carriage returns are dropped wherever they stand
      {"5\x1a 6", "5 _[eof]"},        // Ctrl+Z ends the input for good
      {"5 \x1a", "5 _[eof]"},
      {"\x1a", "_[eof]"},
      {"-\x1a", "_[eof bad]"},
      {"12\x1a"
       "3",
       "12 _[eof]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reads_of(c.input, GetParam()), c.reads) << "input \"" << c.input << "\"";
  }
}

// Whole input in one read, and one byte per read: a number split across reads is one number.
std::string read_size_name(const testing::TestParamInfo<std::size_t>& param) {
  return param.param == SIZE_MAX ? std::string("Whole")
                                 : "BytesPerRead" + std::to_string(param.param);
}
INSTANTIATE_TEST_SUITE_P(ReadSizes, IntegerSyntax, testing::Values(SIZE_MAX, 1, 3), read_size_name);

TEST(IntegerSyntax, NulByteIsNoWhiteSpace) {
  EXPECT_EQ(reads_of(std::string("5 \0 6", 5), SIZE_MAX), "5 _[fail]");
}

TEST(InputStream, OnceEndedNeverReadsTheDeviceAgain) {
  StringReader reader("1 \x1a 2 3");
  console::input_stream in(reader, nullptr);
  std::int16_t x = 0;
  in >> x >> x >> x >> x;
  EXPECT_EQ(x, 1);
  EXPECT_EQ(in.rdstate(), console::eofbit);
  EXPECT_EQ(reader.reads, 1);
}

TEST(InputStream, ReadsARunOfDigitsOfAnyLengthThroughItsBuffer) {
  // Forty thousand 9s, longer than any buffer: the value wraps as it goes and its low 16 bits are
  // what the digits say modulo 2^32. They say 10^40000 - 1, and 10^40000 is a multiple of 2^32,
  // so that is -1.
  std::string digits(40000, '9');
  digits += " 7";
  StringReader reader(digits, 512);
  console::input_stream in(reader, nullptr);
  std::int16_t first = 0;
  std::int16_t second = 0;
  in >> first >> second;
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 7);
  EXPECT_GT(reader.reads, 70);
}

// The tie: the prompt must be out before the program waits for the answer, and a read that does
// not go ahead flushes nothing.
class PromptFirstReader final : public console::Reader {
 public:
  PromptFirstReader(const StringWriter& screen, std::string answer)
      : screen_(screen), answer_(std::move(answer)) {}
  std::size_t read(std::span<char> into) override {
    seen_at_reads.push_back(screen_.all());
    const std::size_t size = std::min(into.size(), answer_.size());
    answer_.copy(into.data(), size);
    answer_.erase(0, size);
    return size;
  }
  std::vector<std::string> seen_at_reads;

 private:
  const StringWriter& screen_;
  std::string answer_;
};

TEST(InputStream, FlushesItsTiedOutputBeforeEachReadThatGoesAhead) {
  StringWriter screen;
  console::output_stream out(screen, false);
  PromptFirstReader keyboard(screen, "3 x");
  console::input_stream in(keyboard, &out);
  std::int16_t x = 0;

  out << "first:";
  in >> x;
  ASSERT_EQ(keyboard.seen_at_reads.size(), 1u);
  EXPECT_EQ(keyboard.seen_at_reads[0], "first:");

  out << "second:";  // the answer is already buffered: flushed, but no device read
  in >> x;
  EXPECT_EQ(screen.all(), "first:second:");
  EXPECT_EQ(in.rdstate(), console::failbit);

  out << "third:";  // a failed stream neither reads nor flushes
  in >> x;
  EXPECT_EQ(screen.all(), "first:second:");
  EXPECT_EQ(x, 3);
}

TEST(InputStream, EndOfInputAloneAlsoStopsFlushing) {
  StringWriter screen;
  console::output_stream out(screen, false);
  StringReader reader("");
  console::input_stream in(reader, &out);
  std::int16_t x = 5;
  out << "a:";
  in >> x;
  out << "b:";
  in >> x;
  EXPECT_EQ(screen.all(), "a:");
  EXPECT_EQ(x, 5);
  EXPECT_EQ(reader.reads, 1);
}

}  // namespace
