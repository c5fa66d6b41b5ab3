#pragma once

// The tests of the table of whole runs through pipes (pipe_cases.h), which the pipe test of each
// system includes after its child_process.h: they make the same calls of Child on every system
// (Child(Input::kPipe, Output::kPipe), run, output, and exited for the status).

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue_text.h"
#include "support/named_cases.h"
#include "support/pipe_cases.h"

namespace e2e {
namespace {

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

INSTANTIATE_TEST_SUITE_P(pipe, MeanTest, testing::ValuesIn(mean_cases()), ByName{});
INSTANTIATE_TEST_SUITE_P(pipe, NumberSyntaxTest, testing::ValuesIn(number_syntax_cases()),
                         ByName{});
INSTANTIATE_TEST_SUITE_P(pipe, FailedReadTest, testing::ValuesIn(failed_read_cases()), ByName{});

}  // namespace
}  // namespace e2e
