// SREDNIA.COM in DOSBox with its standard streams redirected to files: the table of whole runs
// that every system runs (support/pipe_cases.h), then what only DOS has: its NUL device as the
// input and as the output, the processors DOSBox can be, a disk that fills up. Every run is one
// line of a batch, many in one DOSBox run; each output file must hold exactly the dialogue, its
// lines in CR LF, and the exit status is 0 unless the output was lost.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dosbox_run.h"
#include "support/dialogue_text.h"
#include "support/pipe_cases.h"

namespace dos {
namespace {

using support::PipeCase;

// DOS's text mode: a line ends in CR LF.
constexpr std::string_view kDosLineEnd = "\r\n";

// The shared table, and beside it bytes that a reader might take for a blank or a digit: a NUL
// where a grade begins, a digit with its top bit set inside a number. Both end the reading there.
std::vector<PipeCase> redirected_runs() {
  std::vector<PipeCase> runs;
  for (const auto& table :
       {support::mean_cases(), support::number_syntax_cases(), support::failed_read_cases()}) {
    runs.insert(runs.end(), table.begin(), table.end());
  }
  runs.push_back({"NulBeforeAGrade", std::string{"3 5 "} + '\0' + "4 4", 3, "5"});
  runs.push_back({"HighDigitInsideANumber",
                  "3 1\xb5"
                  "2 4 4",
                  3, "1"});
  return runs;
}

TEST(dos, RedirectedRunsWriteExactlyTheDialogue) {
  const std::vector<PipeCase> runs = redirected_runs();
  DosBoxRun dosbox("pipe");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string n = std::to_string(i);
    dosbox.put("I" + n + ".TXT", runs[i].input);
    dosbox.line("SREDNIA <I" + n + ".TXT >O" + n + ".TXT");
    dosbox.keep_errorlevel("R" + n + ".TXT");
  }
  // NUL as the input has ended at once; NUL as the output takes everything. A device's name is
  // the device whatever its extension: NUL.TXT is NUL, even beside a file of that name.
  dosbox.line("SREDNIA <NUL >ONUL.TXT");
  dosbox.keep_errorlevel("RNUL.TXT");
  dosbox.put("NUL.TXT", "3 5 4 4");
  dosbox.line("SREDNIA <NUL.TXT >ONULTXT.TXT");
  dosbox.line("SREDNIA <I0.TXT >NUL");
  dosbox.keep_errorlevel("RTONUL.TXT");
  ASSERT_TRUE(dosbox.run(120)) << "DOSBox did not end: a run hangs";

  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    const std::string n = std::to_string(i);
    EXPECT_EQ(dosbox.get("O" + n + ".TXT"),
              support::dialogue(runs[i].prompts, runs[i].mean, kDosLineEnd));
    EXPECT_EQ(dosbox.errorlevel("R" + n + ".TXT"), 0);
  }
  EXPECT_EQ(dosbox.get("ONUL.TXT"), support::dialogue(0, "nan", kDosLineEnd));
  EXPECT_EQ(dosbox.get("ONULTXT.TXT"), support::dialogue(0, "nan", kDosLineEnd));
  EXPECT_EQ(dosbox.errorlevel("RNUL.TXT"), 0);
  EXPECT_EQ(dosbox.errorlevel("RTONUL.TXT"), 0);
}

// The processors DOSBox can be, each set for the next run (its cpu section changes while it
// runs): the program goes past its first instructions, which tell an older processor from the
// 386, and runs the whole dialogue on each. (An 8086 and a 286 DOSBox cannot be: cpu_check_test.cpp
// runs those instructions on a model of them.)
TEST(dos, RunsOnEveryProcessorDosBoxHas) {
  const std::string kinds[] = {"386",      "386_slow",     "386_prefetch",
                               "486_slow", "pentium_slow", "auto"};
  DosBoxRun dosbox("cputype");
  dosbox.put("I.TXT", "3\r\n5\r\n4\r\n4\r\n");
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const std::string n = std::to_string(i);
    dosbox.line("config -set cpu cputype=" + kinds[i]);
    dosbox.line("config -get cpu cputype >C" + n + ".TXT");
    dosbox.line("SREDNIA <I.TXT >O" + n + ".TXT");
    dosbox.keep_errorlevel("R" + n + ".TXT");
  }
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";

  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i]);
    const std::string n = std::to_string(i);
    EXPECT_EQ(dosbox.get("C" + n + ".TXT"), kinds[i]);
    EXPECT_EQ(dosbox.get("O" + n + ".TXT"), support::dialogue(3, "4.333333", kDosLineEnd));
    EXPECT_EQ(dosbox.errorlevel("R" + n + ".TXT"), 0);
  }
}

// Standard output to a file on a disk that fills up during the run: a 160 KiB floppy with two
// clusters (1 KiB) left, and the dialogue of 200 grades (some 3.4 KiB). DOS then takes part of a
// write, and none of the next, without an error. The run goes on to its end, writing no more,
// and ends with status 1; the file holds what fitted, the dialogue's first bytes. The same run
// on an empty disk writes all of it, with status 0. (One disk a run: DOSBox keeps the floppies it
// mounts in one drive of its BIOS.)
TEST(dos, AFullDiskEndsTheRunWithStatusOne) {
  std::string input = "200";
  for (int i = 0; i < 200; ++i) input += "\r\n5";
  const std::string dialogue = support::dialogue(200, "5", kDosLineEnd);
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "empty");
    DosBoxRun dosbox(full ? "fulldisk" : "emptydisk");
    dosbox.put("I.TXT", input);
    ASSERT_TRUE(dosbox.floppy('D', "DISK.IMG", full ? 313 * 512 - 2 * 512 : 0)) << "mtools failed";
    dosbox.line("SREDNIA <I.TXT >D:\\OUT.TXT");
    dosbox.keep_errorlevel("R.TXT");
    // A program that kept on writing to the full disk would never end; DOSBox 0.74 even fails
    // on it, with a division by zero of its own.
    ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end normally";

    const std::string written = dosbox.floppy_file("DISK.IMG", "OUT.TXT");
    if (full) {
      EXPECT_EQ(dosbox.errorlevel("R.TXT"), 1);
      EXPECT_GE(written.size(), 512u);
      EXPECT_LT(written.size(), dialogue.size());
      EXPECT_EQ(written, dialogue.substr(0, written.size()));
    } else {
      EXPECT_EQ(dosbox.errorlevel("R.TXT"), 0);
      EXPECT_EQ(written, dialogue);
    }
  }
}

}  // namespace
}  // namespace dos
