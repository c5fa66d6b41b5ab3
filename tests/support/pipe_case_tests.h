#pragma once

// The tests of the table of whole runs through pipes (pipe_cases.h), and of the order in which a
// run through pipes reads and writes, which the pipe test of each system includes after its
// child_process.h: they make the same calls of Child on every system (Child(Input::kPipe,
// Output::kPipe), run, write, wait_output, wait_input_taken, running, finish, unread_input,
// output, and exited for the status).

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "support/dialogue_text.h"
#include "support/named_cases.h"
#include "support/pipe_cases.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

void expect_whole_run(const PipeCase& run) {
  Child child(Input::kPipe, Output::kPipe);
  EXPECT_EQ(child.run(run.input), exited(0));
  EXPECT_EQ(child.output(), dialogue(run.prompts, run.mean));
  EXPECT_EQ(child.output().find('\x1b'), std::string::npos) << "a screen clear reached the pipe";
}

class MeanTest : public testing::TestWithParam<PipeCase> {};
class NumberSyntaxTest : public testing::TestWithParam<PipeCase> {};
class FailedReadTest : public testing::TestWithParam<PipeCase> {};

TEST_P(MeanTest, WritesExactlyTheDialogue) {
  expect_whole_run(GetParam());
}
TEST_P(NumberSyntaxTest, WritesExactlyTheDialogue) {
  expect_whole_run(GetParam());
}
TEST_P(FailedReadTest, WritesExactlyTheDialogue) {
  expect_whole_run(GetParam());
}

// Each prompt must be in the pipe before the program waits for its answer: the answers are
// written only once their prompt has been read, so a prompt held back hangs the run. The mean is
// not in the pipe before the program ends: output to a pipe is flushed only before reads.
TEST(pipe, EachPromptArrivesBeforeItsAnswerIsWritten) {
  Child child(Input::kPipe, Output::kPipe);
  std::string shown = header();
  ASSERT_TRUE(child.wait_output(shown)) << child.output();
  EXPECT_EQ(child.output(), shown);
  const char* const answers[] = {"3", "5", "4", "4"};
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    ASSERT_TRUE(child.write(answers[i] + std::string{kLineEnd}));
    if (i + 1 == std::size(answers)) break;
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

// The key is read from the descriptor or handle, past what the line input has buffered: the "k"
// that came with the answers is not the key; the "q" written after them is.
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

INSTANTIATE_TEST_SUITE_P(pipe, MeanTest, testing::ValuesIn(mean_cases()), ByName{});
INSTANTIATE_TEST_SUITE_P(pipe, NumberSyntaxTest, testing::ValuesIn(number_syntax_cases()),
                         ByName{});
INSTANTIATE_TEST_SUITE_P(pipe, FailedReadTest, testing::ValuesIn(failed_read_cases()), ByName{});

}  // namespace
}  // namespace e2e
