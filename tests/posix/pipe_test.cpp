// The built program with its standard streams redirected: pipes, files and closed descriptors.
// It runs in a session of its own, without a terminal, as in a script or a CI job.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "posix/child_process.h"
#include "support/dialogue_text.h"
#include "support/named_cases.h"

// The table of whole runs that every system runs, after Child.
#include "support/pipe_case_tests.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

using support::PrintTo;  // so that a case of this file prints by its name

// The program's peak resident size, once it has ended, is under 8 MiB. Not checked in a
// sanitized build, whose shadow memory alone is larger, nor where the program runs on a runtime
// that alone is larger (SREDNIA_NO_PEAK_SIZE_BOUND: node's, for the web build's node filter; in
// the environment: an emulator's, such as qemu's for another processor's program).
void expect_small_peak(const Child& child) {
#if !defined(SREDNIA_SANITIZED) && !defined(SREDNIA_NO_PEAK_SIZE_BOUND)
  if (std::getenv("SREDNIA_NO_PEAK_SIZE_BOUND") != nullptr) return;
  EXPECT_LT(child.usage().ru_maxrss, 8 * 1024) << "peak resident size in KiB";
#else
  static_cast<void>(child);
#endif
}

// Bytes that are neither white space, nor a sign, nor a digit of any base: a NUL, and bytes 0x80
// to 0xFF, among them each that differs only in its top bit from a byte that means something to
// the reader (a blank, a carriage return, a sign, a digit, the x of 0x), 0x85 and 0xA0 (white
// space to some character sets), and 0xFF (the end of file, taken as a signed char).
// Wherever one stands it ends the number before it, and where a number must begin it fails the
// read, as a letter does.
struct StrayByte {
  const char* name;
  char byte;
};

constexpr StrayByte kStrayBytes[] = {
    {"Nul", '\x00'},       {"First8BitByte", '\x80'}, {"Last8BitByte", '\xff'},
    {"NextLine", '\x85'},  {"HighBlank", '\xa0'},     {"HighCarriageReturn", '\x8d'},
    {"HighMinus", '\xad'}, {"HighDigit5", '\xb5'},    {"HighX", '\xf8'},
};

// Where the byte stands in the input, and what the run gives then.
struct Place {
  const char* name;
  const char* before;
  const char* after;
  int prompts;
  const char* mean;
};

constexpr Place kPlaces[] = {
    {"BeforeTheCount", "", "3 5 4 4", 0, "nan"},
    {"BeforeAGrade", "3 5 ", "4 4", 3, "5"},
    {"AfterBlanksAndLineEnds", "3 5\n \t\n", "4 4", 3, "5"},
    {"InsideANumber", "3 1", "2 4 4", 3, "1"},  // 1, then a failed read
    {"InsideAnOctalNumber", "3 5 01", "7 4", 3, "2.333333"},
    {"AfterASign", "3 5 -", "4 4", 3, "5"},
    {"AfterAHexPrefix", "3 5 0x", "4 4", 3, "5"},
    {"AfterALoneZero", "3 5 0", "4 4", 3, "1.666667"},  // 5, 0, then a failed read
    {"AfterTheLastGrade", "2 4 5", "\n", 2, "4.5"},
};

std::vector<PipeCase> stray_byte_runs() {
  std::vector<PipeCase> runs;
  for (const Place& place : kPlaces) {
    for (const StrayByte& stray : kStrayBytes) {
      runs.push_back(PipeCase{std::string{place.name} + "_" + stray.name,
                              std::string{place.before} + stray.byte + place.after, place.prompts,
                              place.mean});
    }
  }
  return runs;
}

class StrayByteTest : public testing::TestWithParam<PipeCase> {};

TEST_P(StrayByteTest, WritesExactlyTheDialogue) {
  expect_whole_run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(pipe, StrayByteTest, testing::ValuesIn(stray_byte_runs()), ByName{});

// The processor time the program took, once it has ended.
double cpu_seconds(const Child& child) {
  const rusage& used = child.usage();
  return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// The processor time of a run that never waits: what the program's start and end cost, next to
// nothing for the native program, a good part of a second for one on a runtime such as node's.
// A run that waits is measured less this.
double cpu_seconds_to_start_and_end() {
  static const double seconds = [] {
    Child child(Input::kPipe, Output::kPipe);
    EXPECT_EQ(child.run("1 5"), exited(0));
    return cpu_seconds(child);
  }();
  return seconds;
}

// Standard input or output left non-blocking by whoever started the program: a read finds no
// byte yet, a write finds the pipe full, and the program waits for them, without spinning, as it
// would on a blocking descriptor. The dialogue is exact to the byte.
TEST(pipe, NonBlockingInputFedSlowly) {
  Child child(Input::kNonBlockingPipe, Output::kPipe);
  const std::string input = "3\n5\n4\n4\n";
  for (const char c : input) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(child.write(std::string(1, c)));
  }
  ASSERT_TRUE(child.wait_input_taken());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(child.write("k")) << "the program ended before its key was written";
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(3, "4.333333"));
  // Some half a second of waiting for the input, nearly all of it asleep.
  EXPECT_LT(cpu_seconds(child) - cpu_seconds_to_start_and_end(), 0.25)
      << "the program spun while it waited for its input";
}

TEST(pipe, NonBlockingOutputReadSlowlyWithTheLargestCount) {
  Child child(Input::kPipe, Output::kNonBlockingPipe);
  const std::string input = "32767\n" + repeated("1\n", 32767);
  child.hold_input(1 << 20);  // the whole input at once, so that the output alone is read
  ASSERT_TRUE(child.write(input));
  child.close_input();
  ASSERT_TRUE(child.read_output_slowly()) << "the program stopped writing (hung?)";
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(32767, "1"));
  // Over half a second of waiting for room in the pipe, nearly all of it asleep.
  EXPECT_LT(cpu_seconds(child) - cpu_seconds_to_start_and_end(), 0.25)
      << "the program spun while it waited for room to write";
}

// A lost output is noticed by nobody while the program runs: it asks for and reads every answer
// and waits for its key as always, then ends with status 1, never by SIGPIPE. Whether the output
// was lost from its first byte on or its reader went away later, in a short dialogue or in one
// far larger than any buffer.
struct LostOutput {
  std::string name;
  Output output;  // kPipe: a reader that goes away once the count prompt has come
  std::string answers;
};

class LostOutputTest : public testing::TestWithParam<LostOutput> {};

TEST_P(LostOutputTest, DialogueRunsToItsEndAndExitsWithOne) {
  const LostOutput& lost = GetParam();
  Child child(Input::kPipe, lost.output);
  if (lost.output == Output::kPipe) {
    ASSERT_TRUE(child.wait_output(header())) << child.output();
    child.close_output();
  }
  const bool answers_read = child.write(lost.answers) && child.wait_input_taken();
  const bool key_written = answers_read && child.write("k");
  EXPECT_EQ(child.finish(), exited(1));
  EXPECT_TRUE(answers_read) << "the program stopped before its last answer";
  EXPECT_TRUE(key_written) << "the program ended before its key was written";
  if (key_written) {
    EXPECT_EQ(child.unread_input(), 0u) << "the key was not read";
  }
}

std::vector<LostOutput> lost_outputs() {
  // Each answer ends with its line end, so that none of them waits for the key to end it.
  const std::string few = "3\n5\n4\n4\n";
  const std::string many = "32767\n" + repeated("1\n", 32767);  // some 600 KiB of prompts
  std::vector<LostOutput> lost;
  for (const auto& [name, output] :
       {std::pair{"ToDevFull", Output::kFull}, std::pair{"Closed", Output::kClosed},
        std::pair{"ReaderGoneBeforeTheStart", Output::kReaderGone},
        std::pair{"ReaderGoneAtTheCount", Output::kPipe}}) {
    lost.push_back({std::string{name} + "_ThreeGrades", output, few});
    lost.push_back({std::string{name} + "_LargestCount", output, many});
  }
  return lost;
}

INSTANTIATE_TEST_SUITE_P(pipe, LostOutputTest, testing::ValuesIn(lost_outputs()), ByName{});

// Output to a pipe, not a terminal, is held until the end: the result goes out only in the last
// flush, as the program ends. A reader gone after the last prompt has come, before the key, loses
// that result alone, and the run does not succeed either.
TEST(pipe, ResultLostInTheLastFlushExitsWithOne) {
  Child child(Input::kPipe, Output::kPipe);
  std::string shown = header();
  ASSERT_TRUE(child.wait_output(shown)) << child.output();
  for (const std::string_view answer : {"2\n", "4\n"}) {
    ASSERT_TRUE(child.write(answer));
    shown += grade_prompt(answer == "2\n" ? 1 : 2);
    ASSERT_TRUE(child.wait_output(shown)) << child.output();
  }
  ASSERT_TRUE(child.write("5\n"));
  ASSERT_TRUE(child.wait_input_taken());
  child.close_output();
  ASSERT_TRUE(child.write("k")) << "the program ended before its key was written";
  EXPECT_EQ(child.finish(), exited(1));
  EXPECT_EQ(child.output(), shown) << "the result came before the end";
}

// A missing input is one that has ended: the count read finds nothing and no grade is asked for.
// The exit status tells only of the output.
struct MissingInput {
  const char* name;
  Input input;
  Output output;
  Ending ending;
};

class MissingInputTest : public testing::TestWithParam<MissingInput> {};

TEST_P(MissingInputTest, EndsAsForAnInputThatEnded) {
  const MissingInput& missing = GetParam();
  Child child(missing.input, missing.output);
  EXPECT_EQ(child.finish(), missing.ending);
  if (missing.output == Output::kPipe) {
    EXPECT_EQ(child.output(), dialogue(0, "nan"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    pipe, MissingInputTest,
    testing::Values(
        MissingInput{"InputClosed", Input::kClosed, Output::kPipe, exited(0)},
        MissingInput{"InputFromDevNull", Input::kNull, Output::kPipe, exited(0)},
        MissingInput{"InputAndOutputClosed", Input::kClosed, Output::kClosed, exited(1)},
        MissingInput{"InputFromDevNullOutputToDevFull", Input::kNull, Output::kFull, exited(1)}),
    ByName{});

// A 64 MiB line, generated as it is written and never ending in a line break, is read through in
// a few MiB: 32 MiB of blanks before the grade, then a grade of 32 MiB of digits. The input is
// made in small chunks because a child's peak size counts the memory its parent had when it
// forked.
TEST(pipe, LongLineIsReadInBoundedMemory) {
  constexpr std::size_t kChunk = 64 * 1024;
  constexpr std::size_t kChunksPerRun = (32u << 20) / kChunk;
  const std::string blanks = repeated(" \t  ", kChunk / 4);
  const std::string zeros(kChunk, '0');
  // "1", blanks, "0" (octal follows), zeros, "5": one grade of 5 after a 64 MiB line.
  std::vector<std::string_view> parts{"1"};
  parts.insert(parts.end(), kChunksPerRun, blanks);
  parts.push_back("0");
  parts.insert(parts.end(), kChunksPerRun, zeros);
  parts.push_back("5");
  std::size_t total = 0;
  for (const std::string_view part : parts) total += part.size();

  Child child(Input::kPipe, Output::kPipe);
  std::size_t next = 0;
  const std::size_t taken =
      child.feed([&]() { return next < parts.size() ? parts[next++] : std::string_view{}; });
  EXPECT_EQ(taken, total) << "the program stopped reading its input";
  child.close_input();
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(1, "5"));
  expect_small_peak(child);
}

// Lines of a gigabyte with no line end, made as they are written: one 64 KiB piece over and over.
// Blanks are skipped and digits gathered however many there are, in a fixed buffer; a byte that
// fails a read stops the reading there, and the rest of the line is never taken.
struct HugeLine {
  const char* name;
  std::string_view head;     // written first,
  std::string_view pattern;  // then repeated for 1 GiB,
  std::string_view tail;     // then this, and the input ends
  bool read_through;         // false: the program stops reading inside the gigabyte
  const char* mean;          // of two grades
};

class HugeLineTest : public testing::TestWithParam<HugeLine> {};

TEST_P(HugeLineTest, IsReadByTheSyntaxInBoundedMemory) {
  constexpr std::size_t kGiB = std::size_t{1} << 30;
  constexpr std::size_t kPiece = 64 * 1024;
  const HugeLine& line = GetParam();
  const std::string piece = repeated(line.pattern, kPiece / line.pattern.size());
  ASSERT_EQ(piece.size(), kPiece);
  constexpr std::size_t kPieces = kGiB / kPiece;
  std::size_t given = 0;  // of the kPieces + 2 parts: head, pieces, tail
  const auto next = [&]() -> std::string_view {
    const std::size_t part = given++;
    if (part == 0) return line.head;
    if (part <= kPieces) return piece;
    return part == kPieces + 1 ? line.tail : std::string_view{};
  };

  Child child(Input::kPipe, Output::kPipe);
  const std::size_t taken = child.feed(next);
  const std::size_t total = line.head.size() + kGiB + line.tail.size();
  if (line.read_through) {
    EXPECT_EQ(taken, total) << "the program stopped reading its input";
  } else {
    EXPECT_LT(taken, total) << "the program read on after a failed read";
  }
  child.close_input();
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(2, line.mean));
  expect_small_peak(child);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    pipe, HugeLineTest,
    testing::Values(HugeLine{"BlanksBeforeAGrade", "2 4", " \t\v\f", "5", true, "4.5"},
                    // 10^N - 1 with N of 16 or more is -1 modulo 2^16.
                    HugeLine{"DigitsOfOneGrade", "2 4 ", "9", "", true, "1.5"},
                    HugeLine{"NulBytesWhereAGradeBegins", "2 5 ", "\0"sv, "", false, "5"},
                    HugeLine{"HighBytesWhereAGradeBegins", "2 5 ", "\x80\xa0\xff\xb5", "", false,
                             "5"}),
    ByName{});

}  // namespace
}  // namespace e2e
