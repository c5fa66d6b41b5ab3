#include "console/streams/buffered_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/string_devices.h"

namespace {

// Pieces written one after another until the buffer (1024 bytes) cannot take the next whole: each
// write to the sink holds whole pieces, the last piece begins the next write, and nothing is lost.
TEST(BufferedWriter, APieceThatFitsIsNeverCutBetweenTwoWrites) {
  struct Case {
    const char* name;
    std::size_t filler;  // bytes written before the piece
    std::string piece;
  };
  const Case cases[] = {
      {"a control sequence at the buffer's end", 1020, "\x1b[336A"},
      {"CR LF after a full buffer but one byte", 1023, "\r\n"},
      {"a piece exactly filling the rest", 1018, "\x1b[336A"},
      {"a piece as long as the buffer", 10, std::string(1024, 'x')},
  };
  for (const Case& c : cases) {
    StringWriter sink;
    console::BufferedWriter gathered(sink);
    const std::string filler(c.filler, '7');
    EXPECT_TRUE(gathered.write(filler));
    EXPECT_TRUE(gathered.write(c.piece));
    gathered.flush();
    EXPECT_EQ(sink.all(), filler + c.piece) << c.name;
    bool whole = false;
    for (const std::string& w : sink.writes) {
      EXPECT_LE(w.size(), 1024u) << c.name;
      if (w.size() >= c.piece.size() &&
          w.compare(w.size() - c.piece.size(), c.piece.size(), c.piece) == 0) {
        whole = true;
      }
    }
    EXPECT_TRUE(whole) << c.name << ": the piece arrived cut";
  }
}

TEST(BufferedWriter, APieceLongerThanTheBufferGoesOutInFullBuffers) {
  StringWriter sink;
  console::BufferedWriter gathered(sink);
  const std::string long_piece(2500, 'z');
  EXPECT_TRUE(gathered.write("ab"));
  EXPECT_TRUE(gathered.write(long_piece));
  gathered.flush();
  EXPECT_EQ(sink.all(), "ab" + long_piece);
  for (const std::string& w : sink.writes) EXPECT_LE(w.size(), 1024u);
}

}  // namespace
