/*
 * Checks how console::output_stream hands text and numbers to its device, here a StringWriter that
 * records each write separately. The constructor's flag picks the mode: false holds output until a
 * flush or a full buffer, true passes each insertion on at once. The tests compare the list of
 * writes where timing matters, and the joined bytes where only content does.
 */
#include "console/streams/output_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/string_devices.h"

namespace {

TEST(OutputStream, BuffersUntilFlushedUnlessUnitbuf) {
  StringWriter buffered_device;
  console::output_stream buffered(buffered_device, false);
  buffered << "Ocenka examena" << 1 << ":";
  EXPECT_TRUE(buffered_device.writes.empty());
  buffered.flush();
  EXPECT_EQ(buffered_device.writes, std::vector<std::string>{"Ocenka examena1:"});
  buffered.flush();  // nothing new: no write at all
  EXPECT_EQ(buffered_device.writes.size(), 1u);

  StringWriter terminal;
  console::output_stream unbuffered(terminal, true);
  unbuffered << "Vasha srednia ocenka:" << 4.5f;
  EXPECT_EQ(terminal.writes, (std::vector<std::string>{"Vasha srednia ocenka:", "4.5"}));
}

TEST(OutputStream, TextGoesOutByteForByteAcrossAFullBuffer) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
  text += "\n\r\t";
  StringWriter device;
  console::output_stream out(device, false);
  out << text.c_str() << "\n";
  out.flush();
  EXPECT_EQ(device.all(), text + "\n");
  EXPECT_GT(device.writes.size(), 1u);
}

TEST(OutputStream, WritesIntegersAsSixteenBits) {
  // Only the low 16 bits count: 65539 is 65536 + 3, so "3" is written.
  const std::pair<int, const char*> cases[] = {
      {1, "1"},           {-2, "-2"},        {32767, "32767"},
      {-32768, "-32768"}, {32768, "-32768"},  // as the 16-bit sum 32767 + 1 would be
      {65539, "3"}};
  for (const auto& [value, text] : cases) {
    StringWriter device;
    console::output_stream out(device, true);
    out << value;
    EXPECT_EQ(device.all(), text) << value;
  }
  StringWriter device;
  console::output_stream out(device, true);
  const std::int16_t i = 2;
  // i + 1 is promoted to int, while the cast keeps the second operand an std::int16_t, so both
  // argument types are covered.
  out << i + 1 << static_cast<std::int16_t>(-7);
  EXPECT_EQ(device.all(), "3-7");
}

TEST(OutputStream, AFailedWriteMarksItBadAndDropsAllLaterOutput) {
  StringWriter device(10);  // room for the first ten bytes only
  console::output_stream out(device, true);
  out << "0123456789";
  EXPECT_EQ(out.rdstate(), console::goodbit);
  // The digits filled the room exactly, so this eleventh byte is the first to fail.
  out << "x";
  EXPECT_TRUE(out.bad());
  out << "more" << 5 << 1.5f;
  out.flush();
  EXPECT_EQ(device.all(), "0123456789");
  EXPECT_EQ(device.failures, 1);  // the device is not asked again
}

TEST(OutputStream, FailureFoundAtFlushTimeToo) {
  StringWriter device(0);
  console::output_stream out(device, false);
  // Seven bytes only reach the buffer, so the full device goes unnoticed until the flush.
  out << "prompt:";
  EXPECT_FALSE(out.bad());
  out.flush();
  EXPECT_TRUE(out.bad());
}

}  // namespace
