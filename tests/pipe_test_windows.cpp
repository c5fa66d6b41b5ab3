// The built program on Windows with its standard handles redirected: pipes, files, NUL and
// missing handles. It runs detached, with no console, as from a script or a CI job. Every line
// it writes ends in CR LF.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "child_process_windows.h"
#include "dialogue_text.h"
#include "named_cases.h"

namespace e2e {
namespace {

using e2e::PrintTo;  // so that a case of this file prints by its name

// One whole run: all of `input` written at once, then the end of input.
struct WholeRun {
  const char* name;
  std::string input;
  int prompts;  // grade prompts expected
  const char* mean;
};

class WholeRunTest : public testing::TestWithParam<WholeRun> {};

TEST_P(WholeRunTest, WritesExactlyTheDialogue) {
  const WholeRun& run = GetParam();
  Child child(Input::kPipe, Output::kPipe);
  EXPECT_EQ(child.run(run.input), exited(0));
  EXPECT_EQ(child.output(), dialogue(run.prompts, run.mean));
}

// The same single precision means and the same number syntax as everywhere, with the line ends
// and the end-of-input byte of this system.
INSTANTIATE_TEST_SUITE_P(
    pipe, WholeRunTest,
    testing::Values(
        WholeRun{"OneAnswerPerLine", "3\n5\n4\n4\n", 3, "4.333333"},
        WholeRun{"CrLfLineEnds", "3\r\n5\r\n4\r\n4\r\n", 3, "4.333333"},
        WholeRun{"AllOnOneLine", "3 5 4 4", 3, "4.333333"}, WholeRun{"Half", "2 4 5", 2, "4.5"},
        WholeRun{"Whole", "2 4 4", 2, "4"},
        WholeRun{"SinglePrecisionSum", "513" + repeated(" 32767", 513), 513, "32767.001953"},
        WholeRun{"Scientific", "32767 1" + repeated(" 0", 32766), 32767, "3.051851e-05"},
        WholeRun{"NoExamsIsNan", "0", 0, "nan"}, WholeRun{"NegativeCountAsksNothing", "-3", 0, "0"},
        WholeRun{"Octal", "2 010 017", 2, "11.5"},
        WholeRun{"Hexadecimal", "2 0x0A -0XfF", 2, "-122.5"},
        WholeRun{"EightIsNoOctalDigit", "2 08", 2, "4"},
        WholeRun{"GradeWrapsTo16Bits", "1 40000", 1, "-25536"},
        WholeRun{"CtrlZEndsTheInput",
                 "3\r\n5\r\n\x1a"
                 "4\r\n4\r\n",
                 3, "5"},
        WholeRun{"CtrlZEndsANumber",
                 "2 1\x1a"
                 "2 4",
                 2, "1"},
        WholeRun{"LetterForAGrade", "3 5 x 4", 3, "5"},
        WholeRun{"LetterForTheCount", "x 1 2", 0, "nan"},
        WholeRun{"InputEndsEarly", "3\n5\n", 3, "5"}, WholeRun{"EmptyInput", "", 0, "nan"}),
    ByName{});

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
    shown += "Ocenka examena" + std::to_string(i + 1) + ":";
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
  ASSERT_TRUE(child.wait_output(header() + "Ocenka examena1:Ocenka examena2:")) << child.output();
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
  const char* output_text;  // what the output pipe or file gets, where there is one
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
        Redirection{"OutputToAFile", Input::kPipe, Output::kFile, 0,
                    "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\nVvedite kolichestvo "
                    "examenov:Ocenka examena1:Ocenka examena2:Ocenka examena3:Vasha srednia "
                    "ocenka:4.333333"},
        Redirection{"OutputToNul", Input::kPipe, Output::kNul, 0, ""},
        Redirection{"OutputMissing", Input::kPipe, Output::kMissing, 1, ""},
        Redirection{"OutputReaderGone", Input::kPipe, Output::kReaderGone, 1, ""},
        Redirection{"InputMissing", Input::kMissing, Output::kPipe, 0,
                    "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\nVvedite kolichestvo "
                    "examenov:Vasha srednia ocenka:nan"},
        Redirection{"InputFromNul", Input::kNul, Output::kPipe, 0,
                    "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\nVvedite kolichestvo "
                    "examenov:Vasha srednia ocenka:nan"}),
    ByName{});

}  // namespace
}  // namespace e2e
