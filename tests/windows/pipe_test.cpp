// The built program on Windows with its standard handles redirected: pipes, files, NUL and
// missing handles. It runs detached, with no console, as from a script or a CI job. Every line
// it writes ends in CR LF.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/dialogue_text.h"
#include "support/named_cases.h"
#include "windows/child_process.h"

// The table of whole runs that every system runs, after Child, here with this system's line ends
// in the output.
#include "support/pipe_case_tests.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

using support::PrintTo;  // so that a case of this file prints by its name

// An empty write into a Windows pipe comes to the reader as an empty read while the writer is
// still there; it is not the end of the input, at a prompt or at the key wait. (Wine's pipes
// drop empty writes: there, only Windows itself puts this to the test.)
TEST(pipe, EmptyWriteIsNotTheEnd) {
  Child child(Input::kPipe, Output::kPipe);
  ASSERT_TRUE(child.write("3 5 "));
  ASSERT_TRUE(child.wait_output(header() + grade_prompts(2))) << child.output();
  ASSERT_TRUE(child.write_nothing());
  ASSERT_TRUE(child.write("4 4\r\n"));
  ASSERT_TRUE(child.wait_input_taken());
  ASSERT_TRUE(child.write_nothing());
  ASSERT_TRUE(child.write("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.unread_input(), 0u) << "the empty write ended the key wait, the key unread";
  EXPECT_EQ(child.output(), dialogue(3, "4.333333"));
}

// Where the standard handles lead elsewhere. A lost output makes the exit status 1; a missing
// input is an ended one.
struct Redirection {
  const char* name;
  Input input;
  Output output;
  DWORD status;
  std::string output_text;  // what the output pipe or file gets, where there is one
};

class RedirectionTest : public testing::TestWithParam<Redirection> {};

TEST_P(RedirectionTest, EndsWithTheRightStatus) {
  const Redirection& redirection = GetParam();
  Child child(redirection.input, redirection.output);
  EXPECT_EQ(child.run("3 5 4 4"), exited(redirection.status));
  if (redirection.output == Output::kPipe || redirection.output == Output::kFile) {
    EXPECT_EQ(child.output(), redirection.output_text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    pipe, RedirectionTest,
    testing::Values(
        Redirection{"OutputToAFile", Input::kPipe, Output::kFile, 0, dialogue(3, "4.333333")},
        Redirection{"OutputToNul", Input::kPipe, Output::kNul, 0, ""},
        Redirection{"OutputMissing", Input::kPipe, Output::kMissing, 1, ""},
        Redirection{"OutputReaderGone", Input::kPipe, Output::kReaderGone, 1, ""},
        Redirection{"InputMissing", Input::kMissing, Output::kPipe, 0, dialogue(0, "nan")},
        Redirection{"InputFromNul", Input::kNul, Output::kPipe, 0, dialogue(0, "nan")}),
    ByName{});

}  // namespace
}  // namespace e2e
