// srednia-node.js writing to a terminal, not a pipe or a file: its output at a terminal that goes
// away (a window closed: the terminal hung up) is lost, and the run ends with status 1, as the
// output lost to a file or a pipe does (pipe_test's lost outputs, which the node build runs too).
// The program's input is a terminal of its own, which stays.

#include <gtest/gtest.h>

#include <string>

#include "posix/child_process.h"
#include "support/dialogue_text.h"
#include "support/named_cases.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text, named cases
using support::PrintTo;

constexpr const char* kAnswers = "3\n5\n4\n4\nk\n";

// The output's terminal hung up before the run, once the count prompt has come, or never.
enum class HangUp { kBefore, kAtTheCount, kNever };

struct LostAtATerminal {
  std::string name;
  HangUp hang_up;
  Ending ending;
};

class NodeTerminalTest : public testing::TestWithParam<LostAtATerminal> {};

TEST_P(NodeTerminalTest, EndsWithOneWhenItsOutputIsLost) {
  const LostAtATerminal& lost = GetParam();
  Terminal input;
  Terminal output;
  if (lost.hang_up == HangUp::kBefore) output.hang_up();
  Child child(input, output);
  if (lost.hang_up == HangUp::kAtTheCount) {
    ASSERT_TRUE(output.wait_for(kCountPrompt)) << output.screen();
    output.hang_up();
  }
  input.type(kAnswers);
  EXPECT_EQ(child.finish(), lost.ending);
  if (lost.hang_up == HangUp::kNever) {
    ASSERT_TRUE(output.wait_for(kMeanLabel + std::string{"4.333333"})) << output.screen();
  }
}

INSTANTIATE_TEST_SUITE_P(
    node, NodeTerminalTest,
    testing::Values(LostAtATerminal{"HungUpBeforeTheStart", HangUp::kBefore, exited(1)},
                    LostAtATerminal{"HungUpAtTheCount", HangUp::kAtTheCount, exited(1)},
                    LostAtATerminal{"Stays", HangUp::kNever, exited(0)}),
    ByName{});

}  // namespace
}  // namespace e2e
