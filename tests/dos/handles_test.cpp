// How the DOS device writes through DOS's write call (write_all, console/dos/handles.h), over a
// stand-in for the call that takes what a script of outcomes says: what DOS takes of each part
// goes out once and in order, what it leaves goes on in the next call, and a call that DOS refuses
// or that takes nothing (a full disk) ends the writing at once, failed.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/handles.h"

namespace {

using console::dos::Transfer;

// DOS as the script has it: each call takes at most the script's next count of the part it is
// given (an entry of -1 refuses the call); past the script, every call takes all. After 100
// calls it refuses, so that a writer that never stops ends all the same.
struct ScriptedDos {
  std::vector<int> script;
  std::string written;
  std::vector<std::size_t> parts;  // the size of each part asked to be written

  Transfer operator()(std::string_view part) {
    parts.push_back(part.size());
    if (parts.size() > 100) return {0, true};
    const std::size_t call = parts.size() - 1;
    if (call < script.size() && script[call] < 0) return {0, true};
    std::size_t take = part.size();
    if (call < script.size() && static_cast<std::size_t>(script[call]) < take) {
      take = static_cast<std::size_t>(script[call]);
    }
    written += part.substr(0, take);
    return {static_cast<std::uint16_t>(take), false};
  }
};

struct WriteCase {
  const char* name;
  std::vector<int> script;
  bool succeeds;
  std::size_t calls;
  std::size_t written;  // how much of the text reached the file
};

TEST(dos_handles, WritesWhatDosTakesAndStopsAtAFullDisk) {
  const std::string text = "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n";  // 48 bytes
  const WriteCase cases[] = {
      {"AllAtOnce", {}, true, 1, 48},       {"ShortWritesGoOn", {5, 1, 30}, true, 4, 48},
      {"FullDiskAtOnce", {0}, false, 1, 0}, {"FullDiskAfterAShortWrite", {20, 0}, false, 2, 20},
      {"Refused", {-1}, false, 1, 0},       {"RefusedAfterAShortWrite", {7, -1}, false, 2, 7},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDos dos{c.script, {}, {}};
    EXPECT_EQ(console::dos::write_all(text, [&](std::string_view part) { return dos(part); }),
              c.succeeds);
    EXPECT_EQ(dos.parts.size(), c.calls);
    EXPECT_EQ(dos.written, text.substr(0, c.written));
  }
}

// DOS counts in 16 bits: a long text goes in parts of 32 KiB, the last the rest; nothing at all
// goes for an empty one.
TEST(dos_handles, WritesALongTextInPartsThatDosCanCount) {
  const std::string text(100'000, 'x');
  ScriptedDos dos;
  EXPECT_TRUE(console::dos::write_all(text, [&](std::string_view part) { return dos(part); }));
  EXPECT_EQ(dos.parts, (std::vector<std::size_t>{32768, 32768, 32768, 1696}));
  EXPECT_EQ(dos.written, text);

  ScriptedDos none;
  EXPECT_TRUE(console::dos::write_all("", [&](std::string_view part) { return none(part); }));
  EXPECT_TRUE(none.parts.empty());
}

}  // namespace
