// What the output leaves on the terminal's row: every byte passed on, the row's bytes and columns
// kept since the last line end, within a fixed bound.

#include "console/line_editor/prompt_row.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_devices.h"

namespace {

TEST(PromptRow, PassesEveryByteOnAndKeepsOnlyTheRowsWhenTracking) {
  StringWriter terminal;
  console::PromptRow row{terminal};
  EXPECT_TRUE(row.write("title\n"));
  row.track(true);
  EXPECT_TRUE(row.write("line one\r\nOcenka "));
  EXPECT_TRUE(row.write("examena1:"));
  EXPECT_EQ(terminal.all(), "title\nline one\r\nOcenka examena1:");
  EXPECT_EQ(row.bytes(), "Ocenka examena1:");
  EXPECT_EQ(row.column(), 16u);
  row.row_ended();
  EXPECT_EQ(row.bytes(), "");
  EXPECT_EQ(row.column(), 0u);
  row.track(false);
  EXPECT_TRUE(row.write("more"));
  EXPECT_EQ(row.bytes(), "");
}

TEST(PromptRow, CountsColumnsOfCharactersNotBytes) {
  StringWriter terminal;
  console::PromptRow row{terminal};
  row.track(true);
  row.write("\xc3\xa9\xe6\xbc\xa2:");  // one column, two, one
  EXPECT_EQ(row.column(), 4u);
}

TEST(PromptRow, ALongRowKeepsItsLastBytesAndCountsAllItsColumns) {
  StringWriter terminal;
  console::PromptRow row{terminal};
  row.track(true);
  const std::string long_row(3 * console::kKeptRowBytes + 7, 'x');
  row.write(long_row);
  row.write("\xc3\xa9:");
  EXPECT_EQ(row.column(), long_row.size() + 2);
  EXPECT_LE(row.bytes().size(), console::kKeptRowBytes);
  EXPECT_TRUE(row.bytes().ends_with("xx\xc3\xa9:"));
}

TEST(PromptRow, AFailedWriteKeepsNothing) {
  StringWriter terminal(3);
  console::PromptRow row{terminal};
  row.track(true);
  EXPECT_FALSE(row.write("abcd"));
  EXPECT_EQ(row.column(), 0u);
}

}  // namespace
