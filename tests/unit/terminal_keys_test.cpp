#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

bool complete(std::string_view bytes) {
  return console::key_is_complete(
      {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// Each key is whole as given, and none of its beginnings is: so it is read to its end, and not a
// byte further.
TEST(Keys, WholeKeysAndNoneOfTheirBeginnings) {
  const char* keys[] = {
      "a",
      "\r",
      "\x03",
      "\x1a",
      "\x7f",
      "\x1b[A",        // up
      "\x1b[1;5C",     // Ctrl+Right
      "\x1b[15~",      // F5
      "\x1b[3~",       // Delete
      "\x1bOP",        // F1
      "\x1b[[A",       // F1 on the Linux console
      "\x1b\x61",      // Alt+a
      "\x1b\x1b[A",    // Alt+Up
      "\xc3\xa9",      // e acute
      "\xe2\x82\xac",  // euro sign
      "\xf0\x9f\x98\x80",
  };
  for (const std::string_view key : keys) {
    EXPECT_TRUE(complete(key)) << key;
    for (std::size_t size = 1; size < key.size(); ++size) {
      EXPECT_FALSE(complete(key.substr(0, size))) << key << " cut to " << size;
    }
  }
}

TEST(Keys, BrokenSequencesEndWhereTheyBreak) {
  EXPECT_TRUE(
      complete("\xc3"
               "a"));  // a lead byte and no continuation
  EXPECT_TRUE(
      complete("\xe2\x82"
               "b"));
  EXPECT_TRUE(complete("\x1b[\x03"));  // a control byte inside a control sequence
  EXPECT_TRUE(complete("\xff"));       // a byte that begins nothing
  EXPECT_TRUE(complete("\x80"));
  EXPECT_FALSE(complete("\x1b"));  // maybe Escape, maybe more to come
  EXPECT_FALSE(complete(""));
}

TEST(Keys, AnEndlessSequenceIsCutAtTheLongestKey) {
  const std::string endless = "\x1b[" + std::string(40, '1');
  EXPECT_FALSE(complete(endless.substr(0, console::kLongestKey - 1)));
  EXPECT_TRUE(complete(endless.substr(0, console::kLongestKey)));
}

}  // namespace
