#include "console/crlf_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/output_stream.h"
#include "support/string_devices.h"

namespace {

struct LineEndCase {
  std::string text;
  std::string written;
};

TEST(CrLfWriter, EachLineFeedGoesOutAfterACarriageReturn) {
  const LineEndCase cases[] = {
      {"", ""},
      {"Vvedite kolichestvo examenov:", "Vvedite kolichestvo examenov:"},
      {"Vasha perv programma\n", "Vasha perv programma\r\n"},
      {"\n\na\nb", "\r\n\r\na\r\nb"},
      {"\r\n", "\r\r\n"},  // a carriage return of the text's own stays, as in any text mode
      {"\r", "\r"},
      {std::string("a\0\n", 3), std::string("a\0\r\n", 4)},
  };
  for (const auto& c : cases) {
    StringWriter device;
    console::CrLfWriter text_mode(device);
    EXPECT_TRUE(text_mode.write(c.text));
    EXPECT_EQ(device.all(), c.written) << c.text;
  }
}

TEST(CrLfWriter, ALongTextGoesOutWholeInAFewWrites) {
  std::string text;
  std::string written;
  for (int i = 0; i < 3000; ++i) {
    text += i % 3 == 0 ? "\n" : "ab";
    written += i % 3 == 0 ? "\r\n" : "ab";
  }
  StringWriter device;
  console::CrLfWriter text_mode(device);
  EXPECT_TRUE(text_mode.write(text));
  EXPECT_EQ(device.all(), written);
  EXPECT_GT(device.writes.size(), 1u);
  EXPECT_LT(device.writes.size(), 10u);
}

// A text without a line end is not copied into pieces: it goes to the device in one write, of
// any length, and an empty one in none.
TEST(CrLfWriter, ATextWithoutALineEndGoesOutInOneWrite) {
  for (const std::string& text : {std::string(5000, 'a'), std::string("Ocenka examena1:"),
                                  std::string("\r"), std::string()}) {
    StringWriter device;
    console::CrLfWriter text_mode(device);
    EXPECT_TRUE(text_mode.write(text));
    EXPECT_EQ(device.all(), text);
    EXPECT_EQ(device.writes.size(), text.empty() ? 0u : 1u) << text.size();
  }
}

TEST(CrLfWriter, AFailedWriteOfTheDeviceFailsTheStream) {
  StringWriter device(25);  // room for the first line and the start of the second
  console::CrLfWriter text_mode(device);
  console::output_stream out(text_mode, true);
  out << "Vasha perv programma\n";
  EXPECT_FALSE(out.bad());
  out << "visiliaet srednuu ocenku\n";
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(device.all(), "Vasha perv programma\r\n");
}

}  // namespace
