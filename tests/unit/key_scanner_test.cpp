// The keys a terminal sends, framed: the scanner (one key's length and kind, as the reader finds
// it), the reader over a device that hands out bytes within waits, and getch's queue of the codes
// of the last key.

#include "console/keys/key_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_queue.h"
#include "console/keys/key_reader.h"
#include "console/streams/stream_state.h"
#include "support/byte_deliveries.h"
#include "support/keys_of.h"
#include "support/named_cases.h"

namespace {

using console::KeyKind;
using support::PrintTo;  // so that a case of this file prints by its name

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct FrameCase {
  const char* name;
  std::string bytes;
  std::size_t length;   // of the first key
  std::size_t escapes;  // ESC bytes before the key proper
  KeyKind kind;
  bool complete;
};

class KeyFrames : public testing::TestWithParam<FrameCase> {};

// The first key of the bytes, as the reader takes it when they come at once: how long it is (the
// next key begins after it) and what it is.
TEST_P(KeyFrames, TakeTheFirstKeyWhole) {
  const FrameCase& c = GetParam();
  const std::vector<console::Key> keys = support::keys_of(c.bytes);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0].bytes().size(), std::min(c.length, console::kLongestKey));
  if (c.length < c.bytes.size()) {
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[1].bytes()[0], static_cast<unsigned char>(c.bytes[c.length]));
  }
  EXPECT_EQ(keys[0].escapes(), c.escapes);
  EXPECT_EQ(keys[0].kind(), c.kind);
  EXPECT_EQ(keys[0].complete(), c.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFrames,
    testing::Values(
        // Characters.
        FrameCase{"Letter", "a5", 1, 0, KeyKind::character, true},
        FrameCase{"ControlByte", "\r1", 1, 0, KeyKind::character, true},
        FrameCase{"Delete", "\x7f", 1, 0, KeyKind::character, true},
        FrameCase{"TwoByteCharacter", "\xc3\xa9x", 2, 0, KeyKind::character, true},
        FrameCase{"FourByteCharacter", "\xf0\x9f\x98\x80", 4, 0, KeyKind::character, true},
        FrameCase{"CharacterCutShort", "\xe2\x82", 2, 0, KeyKind::character, false},
        FrameCase{"CharacterBrokenOff",
                  "\xc3"
                  "a",
                  1, 0, KeyKind::character, false},
        FrameCase{"ByteThatBeginsNothing", "\xff\x80", 1, 0, KeyKind::character, true},
        // Escape, and keys after ESC.
        FrameCase{"LoneEscape", "\x1b", 1, 0, KeyKind::escape, false},
        FrameCase{"EscapeTwice", "\x1b\x1b", 2, 1, KeyKind::escape, false},
        FrameCase{"EscapeAndALetter",
                  "\x1b"
                  "a1",
                  2, 1, KeyKind::character, true},
        FrameCase{"EscapeAndACharacter", "\x1b\xc3\xa9", 3, 1, KeyKind::character, true},
        FrameCase{"EscapeAndEnter", "\x1b\r", 2, 1, KeyKind::character, true},
        FrameCase{"EscapeAndACursorKey", "\x1b\x1b[A1", 4, 1, KeyKind::control_sequence, true},
        // Control sequences.
        FrameCase{"Up", "\x1b[A1", 3, 0, KeyKind::control_sequence, true},
        FrameCase{"CtrlRight", "\x1b[1;5C", 6, 0, KeyKind::control_sequence, true},
        FrameCase{"F5", "\x1b[15~", 5, 0, KeyKind::control_sequence, true},
        FrameCase{"PrivateParameters", "\x1b[?1;2c", 7, 0, KeyKind::control_sequence, true},
        FrameCase{"IntermediateByte", "\x1b[1 q5", 5, 0, KeyKind::control_sequence, true},
        // Whole, but not all of it kept: no key of the editor's.
        FrameCase{"LongerThanAnyKey", "\x1b[" + std::string(40, '1') + ";1~2", 45, 0,
                  KeyKind::control_sequence, false},
        FrameCase{"LinuxConsoleF1", "\x1b[[A1", 4, 0, KeyKind::control_sequence, true},
        FrameCase{"BrokenByAControlByte", "\x1b[1\r", 3, 0, KeyKind::control_sequence, false},
        FrameCase{"BrokenByABeyondAscii", "\x1b[\xc3\xa9", 2, 0, KeyKind::control_sequence, false},
        FrameCase{"CutShort", "\x1b[1;", 4, 0, KeyKind::control_sequence, false},
        FrameCase{"OnlyItsStart", "\x1b[", 2, 0, KeyKind::control_sequence, false},
        // The old mouse report: three bytes of any value after ESC [ M.
        FrameCase{"MouseReport", "\x1b[M !!5", 6, 0, KeyKind::mouse, true},
        FrameCase{"MouseReportOfAnyBytes", std::string("\x1b[M\x00\x1b\xff", 6) + "5", 6, 0,
                  KeyKind::mouse, true},
        FrameCase{"MouseReportCutShort", "\x1b[M !", 5, 0, KeyKind::mouse, false},
        FrameCase{"DeleteLinesIsNoMouseReport", "\x1b[2M1", 4, 0, KeyKind::control_sequence, true},
        // Single shifts.
        FrameCase{"ApplicationModeUp", "\x1bOA1", 3, 0, KeyKind::single_shift, true},
        FrameCase{"KeypadDigit", "\x1bOq", 3, 0, KeyKind::single_shift, true},
        FrameCase{"SingleShiftWithAModifier", "\x1bO2P1", 4, 0, KeyKind::single_shift, true},
        FrameCase{"KeypadBlank", "\x1bO 1", 3, 0, KeyKind::single_shift, true},
        FrameCase{"SingleShiftBroken", "\x1bO\r", 2, 0, KeyKind::single_shift, false},
        FrameCase{"SingleShiftCutShort", "\x1bO", 2, 0, KeyKind::single_shift, false},
        // Strings, to ST or BEL, whatever they hold.
        FrameCase{"OperatingSystemCommandToBel",
                  "\x1b]0;title\x07"
                  "1",
                  10, 0, KeyKind::string, true},
        FrameCase{"DeviceControlToSt", "\x1bP1$r0m\x1b\\1", 9, 0, KeyKind::string, true},
        FrameCase{"ApplicationProgramCommand", "\x1b_x\r1\x1b\\", 7, 0, KeyKind::string, true},
        FrameCase{"PrivacyMessage", "\x1b^x\x07", 4, 0, KeyKind::string, true},
        FrameCase{"StartOfString", "\x1bXx\x07", 4, 0, KeyKind::string, true},
        FrameCase{"EscapeInsideAString", "\x1b]1\x1b[A\x1b\x1b\\2", 9, 0, KeyKind::string, true},
        FrameCase{"StringCutShort", "\x1b]0;12", 6, 0, KeyKind::string, false}),
    support::ByName{});

// A whole key is whole only at its last byte: read byte by byte, none of its beginnings ends it.
TEST(KeyScanner, EndsAKeyAtItsLastByteAndNotBefore) {
  const std::string keys[] = {"a",
                              "\r",
                              "\x1b[A",
                              "\x1b[1;5C",
                              "\x1b[15~",
                              "\x1bOP",
                              "\x1b[[A",
                              "\x1b"
                              "a",
                              "\x1b\x1b[A",
                              "\xc3\xa9",
                              "\xe2\x82\xac",
                              "\xf0\x9f\x98\x80",
                              "\x1b[M !!",
                              "\x1b]0;t\x07",
                              "\x1bP1\x1b\\",
                              "\x1bOM"};
  for (const std::string& key : keys) {
    console::KeyScanner scanner;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const auto step = scanner.take(static_cast<unsigned char>(key[i]));
      const auto wanted =
          i + 1 == key.size() ? console::KeyScanner::Step::end : console::KeyScanner::Step::more;
      EXPECT_EQ(step, wanted) << testing::PrintToString(key) << " at byte " << i;
    }
    EXPECT_TRUE(scanner.complete()) << testing::PrintToString(key);
  }
}

std::string text_of(const console::Key& key) {
  return {reinterpret_cast<const char*>(key.bytes().data()), key.bytes().size()};
}

struct ReadCase {
  const char* name;
  std::vector<std::string> deliveries;
  std::vector<std::string> keys;  // read one after another; then the input has ended
};

class KeysRead : public testing::TestWithParam<ReadCase> {};

TEST_P(KeysRead, WholeAndNoByteMore) {
  Deliveries source(GetParam().deliveries);
  console::KeyReader reader(source);
  for (const std::string& wanted : GetParam().keys) {
    EXPECT_EQ(text_of(reader.next_key()), wanted);
  }
  EXPECT_TRUE(reader.next_key().bytes().empty()) << "the input has not ended";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysRead,
    testing::Values(
        ReadCase{"KeysOfOneDelivery", {"12\x1b[D\r"}, {"1", "2", "\x1b[D", "\r"}},
        ReadCase{"EscapeAloneThenTheNextDelivery", {"\x1b", "[A"}, {"\x1b", "[", "A"}},
        ReadCase{"EscapeAndAKeyWithinTheWait",
                 {"\x1b"
                  "5"},
                 {"\x1b"
                  "5"}},
        ReadCase{"ASequenceCutShortByTheWait", {"\x1b[1", ";5C"}, {"\x1b[1", ";", "5", "C"}},
        // The byte that broke a sequence off begins the next key: it is held, not lost.
        ReadCase{"TheByteThatBrokeASequenceOff", {"\x1b[1\r5\r"}, {"\x1b[1", "\r", "5", "\r"}},
        ReadCase{"TheByteThatBrokeACharacterOff",
                 {"\xc3"
                  "5"},
                 {"\xc3", "5"}},
        ReadCase{"EscapeThenEscape", {"\x1b\x1b"}, {"\x1b\x1b"}},
        // A sequence longer than is kept is read to its end, and its first bytes kept.
        ReadCase{"ASequenceLongerThanIsKept",
                 {"\x1b[" + std::string(50, '1') + "~5"},
                 {"\x1b[" + std::string(console::kLongestKey - 2, '1'), "5"}},
        ReadCase{"AStringOfAnyLength",
                 {"\x1b]" + std::string(5000, '7') +
                  "\x07"
                  "3"},
                 {"\x1b]" + std::string(console::kLongestKey - 2, '7'), "3"}},
        ReadCase{"AMouseReport",
                 {"\x1b[M\x20\x21\x35"
                  "4"},
                 {"\x1b[M\x20\x21\x35", "4"}}),
    support::ByName{});

// Only the first byte of a key is waited for, and only once none is there; a key that follows at
// once begins no burst.
TEST(KeyReader, WaitsForTheFirstByteOfAKeyAndKnowsWhenItDid) {
  using console::Wait;
  Deliveries source({"1\x1b[A", "2"});
  console::KeyReader reader(source);
  const console::Key& first = reader.next_key();
  EXPECT_EQ(text_of(first), "1");
  EXPECT_TRUE(first.waited());
  const console::Key& second = reader.next_key();
  EXPECT_EQ(text_of(second), "\x1b[A");
  EXPECT_FALSE(second.waited());
  const console::Key& third = reader.next_key();
  EXPECT_EQ(text_of(third), "2");
  EXPECT_TRUE(third.waited());
  EXPECT_EQ(source.waits,
            (std::vector<Wait>{Wait::none, Wait::forever, Wait::none, Wait::rest_there,
                               Wait::rest_there, Wait::none, Wait::forever}));
}

// The terminal's answer to a question about its cursor, read among the keys: those that came
// before it kept for next_key, whole and in order, and the answer itself left out.
struct AnswerCase {
  const char* name;
  std::vector<std::string> deliveries;
  bool answered;
  console::CursorReport report;   // from 0
  std::vector<std::string> keys;  // next_key gives them after it; then the input has ended
};

class AnswerRead : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerRead, AmongTheKeysNoneLostOrPutOutOfOrder) {
  const AnswerCase& c = GetParam();
  Deliveries source(c.deliveries);
  console::KeyReader reader(source);
  console::CursorReport report{99, 99};
  EXPECT_EQ(reader.read_report(report), c.answered);
  if (c.answered) {
    EXPECT_EQ(report.row, c.report.row);
    EXPECT_EQ(report.column, c.report.column);
  }
  EXPECT_FALSE(reader.unanswered()) << "the terminal answered, or would have";
  for (const std::string& wanted : c.keys) EXPECT_EQ(text_of(reader.next_key()), wanted);
  EXPECT_TRUE(reader.next_key().bytes().empty()) << "the input has not ended";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerRead,
    testing::Values(AnswerCase{"TheAnswerAlone", {"\x1b[12;34R"}, true, {11, 33}, {}},
                    AnswerCase{"KeysTypedBeforeIt",
                               {"ab\x1b[D", "\x1b[3;4R", "c"},
                               true,
                               {2, 3},
                               {"a", "b", "\x1b[D", "c"}},
                    AnswerCase{
                        "KeysBeforeAndAfterItAtOnce", {"a\x1b[1;1Rb"}, true, {0, 0}, {"a", "b"}},
                    // Over a slow link its pieces may come far apart: they are one key still.
                    AnswerCase{"InPiecesFarApart", {"\x1b[1", ";2", "R", "c"}, true, {0, 1}, {"c"}},
                    // A sequence that is no answer is a key like any other.
                    AnswerCase{"KeysThatLookAlmostLikeIt",
                               {"\x1b[1;R\x1b[;2R\x1b[1;2;3R", "\x1b[7;8R"},
                               true,
                               {6, 7},
                               {"\x1b[1;R", "\x1b[;2R", "\x1b[1;2;3R"}},
                    // Keys that fill what is kept: the wait ends, and every key is read all the
                    // same; the answer, come late, is dropped.
                    AnswerCase{"KeysThatFillWhatIsKept",
                               {std::string(console::kReadAhead, '7') + "\x1b[2;2R" + "8"},
                               false,
                               {},
                               [] {
                                 std::vector<std::string> keys(console::kReadAhead, "7");
                                 keys.emplace_back("8");
                                 return keys;
                               }()}),
    support::ByName{});

// No answer within its time: the terminal is asked nothing more, and the answer that comes late
// is dropped, once. An event that breaks the wait off is given by the next key, before the keys
// read ahead: the line is drawn again before more of it is shown.
TEST(AnswerRead, LateOrBrokenOff) {
  {
    Deliveries source({});
    console::KeyReader reader(source);
    console::CursorReport report{};
    EXPECT_FALSE(reader.read_report(report));
    EXPECT_TRUE(reader.unanswered());
  }
  {
    // A source whose answer comes only once the wait for it is over.
    class Late final : public console::ByteSource {
     public:
      int next_byte(console::Wait wait) override {
        come_ = come_ || wait == console::Wait::forever;
        if (!come_ || at_ == bytes_.size()) return console::kNoByte;
        return static_cast<unsigned char>(bytes_[at_++]);
      }

     private:
      std::string bytes_ = "\x1b[5;5Rk\x1b[1;2R";
      std::size_t at_ = 0;
      bool come_ = false;
    } late;
    console::KeyReader reader(late);
    console::CursorReport report{};
    EXPECT_FALSE(reader.read_report(report));
    EXPECT_EQ(text_of(reader.next_key()), "k");
    EXPECT_EQ(text_of(reader.next_key()), "\x1b[1;2R") << "Shift+F3, after the late answer";
  }
  {
    Deliveries source({"a", kEventHere, "b"});
    console::KeyReader reader(source);
    console::CursorReport report{};
    EXPECT_FALSE(reader.read_report(report));
    EXPECT_FALSE(reader.unanswered());
    EXPECT_TRUE(reader.next_key().event());
    EXPECT_EQ(text_of(reader.next_key()), "a");
    EXPECT_EQ(text_of(reader.next_key()), "b");
  }
}

// getch's codes: the first of a key at once, the rest by the calls after it, and the whole key
// again for each repeat.
TEST(KeyQueue, GivesTheCodesOfTheLastKeyOneByOne) {
  console::KeyQueue queue;
  int code = -1;
  EXPECT_FALSE(queue.take(code));
  EXPECT_EQ(queue.give(bytes_of("\x1b[A")), 0x1b);
  EXPECT_TRUE(queue.take(code));
  EXPECT_EQ(code, '[');
  EXPECT_TRUE(queue.take(code));
  EXPECT_EQ(code, 'A');
  EXPECT_FALSE(queue.take(code));

  EXPECT_EQ(queue.give(bytes_of(std::string_view("\x00\x3b", 2)), 2), 0);
  std::vector<int> codes;
  while (queue.take(code)) codes.push_back(code);
  EXPECT_EQ(codes, (std::vector<int>{0x3b, 0, 0x3b, 0, 0x3b}));

  EXPECT_EQ(queue.give({}), console::kEndOfInput) << "a key read once the input has ended";
  EXPECT_FALSE(queue.take(code));
}

}  // namespace
