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

using support::PrintTo;  // so that a case of this file prints by its name

// Each prompt must be in the pipe before the program waits for its answer: the answers are
// written only once their prompt has been read, so a prompt held back hangs the run. The mean
// is not in the pipe before the program ends: output to a pipe is flushed only before reads.
TEST(pipe, EachPromptArrivesBeforeItsAnswerIsWritten) {
  Child child(Input::kPipe, Output::kPipe);
  std::string shown = header();
  ASSERT_TRUE(child.wait_output(shown)) << child.output();
  EXPECT_EQ(child.output(), shown);
  const std::vector<std::string> answers{"3\r\n", "5\r\n", "4\r\n", "4\r\n"};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(child.write(answers[i]));
    if (i + 1 == answers.size()) break;
    shown += grade_prompt(i + 1);
    ASSERT_TRUE(child.wait_output(shown)) << child.output();
    EXPECT_EQ(child.output(), shown);
  }
  // The last grade taken, the program waits for a key, read from the still open pipe.
  ASSERT_TRUE(child.wait_input_taken());
  EXPECT_TRUE(child.running());
  ASSERT_TRUE(child.write("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(3, "4.333333"));
}

// The key is read from the handle, past what the line input has buffered: the "k" that came
// with the answers is not the key; the "q" written after them is.
TEST(pipe, KeyIsReadPastTheBufferedInput) {
  Child child(Input::kPipe, Output::kPipe);
  ASSERT_TRUE(child.write("1 5 k"));
  ASSERT_TRUE(child.wait_input_taken());
  EXPECT_TRUE(child.running()) << "the program ended before its key was written";
  ASSERT_TRUE(child.write("q"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.unread_input(), 0u) << "the key was left in the pipe";
  EXPECT_EQ(child.output(), dialogue(1, "5"));
}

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
