/*
 * Runs the line editor and its history without a terminal: keys go in as byte strings, and what
 * comes out is compared as text. Most cases are table rows that go through type(), which hands
 * each string to press(), collects the text at each line end, starts the next line with
 * new_line(), and at last draws the unfinished line with its cursor. One history serves all lines
 * of a case, so a line ended by Enter can be recalled later in the same case. The tests at the end
 * drive the editor and the history directly, for what the tables do not show: the length limit,
 * the offset of a change, and the bounds of the history.
 */
#include "console/line_editor/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_editor/line_history.h"
#include "console/line_editor/line_keys.h"
#include "support/keys_of.h"
#include "support/named_cases.h"

namespace {

using support::PrintTo;  // so that a case of this file prints by its name

// Gives the editor the keys of `bytes`, as the key reader reads them when they come at once, up
// to the one that ends the line or raises a signal.
console::KeyResult press(console::LineEditor& editor, std::string_view bytes) {
  console::KeyResult result;
  for (const console::Key& key : support::keys_of(bytes)) {
    const console::KeyResult one = editor.press(key);
    // The bell is kept from any key of the burst, while the end and the signal are those of the
    // latest key. Nothing is lost by that, since the loop stops at the first key that has either.
    result = {one.end, result.bell || one.bell, one.signal};
    // Keys after this one in the same string are dropped, so a case puts the keys that follow an
    // Enter in a string of their own.
    if (one.end != console::LineEnd::none || one.signal != console::SignalKey::none) break;
  }
  return result;
}

// The keys as terminals send them.
const std::string Left = "\x1b[D", Right = "\x1b[C", Up = "\x1b[A", Down = "\x1b[B";
// Esc is the first byte of the other sequences here, so what it means depends on what shares its
// string: alone it is the Escape key, followed by "[D" in one string it is Left.
const std::string Home = "\x1b[H", End = "\x1b[F", Delete = "\x1b[3~", Esc = "\x1b";
// The erase key is 0x7f here; the table also gives the other byte, 0x08, which deletes in the same
// way.
const std::string Backspace = "\x7f", Enter = "\r", CtrlD = "\x04";

// What the device gives the reader for the keys typed, line by line as they end ("<end>" for the
// end of the input, after which no key is typed), and the line being typed after the last key,
// with its cursor shown as |.
struct Typed {
  // Grows over the whole run and is never cleared between lines: "7", line feed, "8", Enter leaves
  // "7\n8\n".
  std::string delivered;
  std::string line;
  // Stays true once any key has rung it.
  bool bell = false;
};

// Each element of `keys` is one burst for press(), and one editor takes them all in order. The
// history belongs to the caller; the characters default to a TerminalCharacters with nothing set
// by the case.
Typed type(const std::vector<std::string>& keys, console::LineHistory& history,
           const console::TerminalCharacters& characters = {}) {
  console::LineEditor editor(history);
  // Set before the first key, so that the case's bindings hold from the start.
  editor.set_characters(characters);
  Typed typed;
  for (const std::string& key : keys) {
    const console::KeyResult result = press(editor, key);
    typed.bell = typed.bell || result.bell;
    if (result.end == console::LineEnd::end_of_input) {
      typed.delivered += "<end>";
      // Leaves before new_line() and before any further key: with Ctrl+D then "1", the "1" is
      // never pressed and the line shows as "|".
      break;
    }
    // A suspend does not leave the loop, and the line is not renewed: "1", the suspend key, "2"
    // ends as "12|".
    if (result.signal == console::SignalKey::suspend) typed.delivered += "<suspend>";
    if (result.signal == console::SignalKey::interrupt ||
        result.signal == console::SignalKey::quit) {
      typed.delivered += result.signal == console::SignalKey::interrupt ? "<interrupt>" : "<quit>";
      // The line is left as it was at the signal, so "1", interrupt, "2" shows "1|": the "2" is
      // never pressed.
      break;
    }
    // The editor's text holds no line end, so the line feed the reader would get is added here.
    if (result.end == console::LineEnd::line) typed.delivered += std::string(editor.text()) + "\n";
    // Text given by the end-of-file key has no line feed: "1" and that key twice deliver "1", then
    // "<end>" right after it, because the second press meets an empty line.
    if (result.end == console::LineEnd::text) typed.delivered += editor.text();
    // Comes after the text has been copied out, since it starts the next line. A signal key
    // reports no line end, so it does not come here.
    if (result.end != console::LineEnd::none) editor.new_line();
  }
  // The line with a | at the cursor.
  const std::string_view text = editor.text();
  // The cursor is an offset in bytes, not in characters: after "a" and a two-byte é it is 3. With
  // the text "312" and the cursor at 1 the result is "3|12".
  typed.line.assign(text.data(), editor.cursor());
  typed.line += '|';
  typed.line.append(text.data() + editor.cursor(), text.size() - editor.cursor());
  return typed;
}

// Starts with an empty history and no characters set, so no case can recall a line of another.
Typed type(const std::vector<std::string>& keys) {
  console::LineHistory history;
  return type(keys, history);
}

struct KeysCase {
  const char* name;
  // How the keys are split matters: "\x1b" and "5" as two strings are Escape and then a digit,
  // while in one string they are ESC and a key that came together.
  std::vector<std::string> keys;
  // What type() collects, with "\n" at each line end and marks such as "<end>".
  std::string delivered;
  std::string line;
};

class LineKeys : public testing::TestWithParam<KeysCase> {};

// Also requires silence: a key that finds nothing to do, such as Delete at the end of the line,
// must not ring the bell.
TEST_P(LineKeys, EditTheLineAsAConsoleDoes) {
  const KeysCase& c = GetParam();
  const Typed typed = type(c.keys);
  EXPECT_EQ(typed.delivered, c.delivered);
  EXPECT_EQ(typed.line, c.line);
  EXPECT_FALSE(typed.bell);
}

// Some literals are split because a hex escape takes every hex digit after it: "\x1b" "5" is two
// bytes, "\x1b5" would be one escape. Strings with a zero byte need an explicit length, or they
// would end at it. In CtrlWDeletesTheWordBefore the line is "12 34 \t5" with the cursor before the
// 5; Ctrl+W takes the tab and the space, then "34", and leaves "12 |5". In
// ADeletionThatJoinsBytesLeavesTheCursorBeforeThem, removing the "a" joins E2 with 82 AC into one
// character, so the cursor must move from offset 1 to 0 rather than stand inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineKeys,
    testing::Values(
        KeysCase{"PrintableBytesGoInAtTheCursor", {"1", "2", Left, Left, "3"}, "", "3|12"},
        KeysCase{"EnterEndsTheLineWithALineFeed", {"4", "2", Left, Enter}, "42\n", "|"},
        KeysCase{"LineFeedIsEnterToo", {"7", "\n", "8", "\r"}, "7\n8\n", "|"},
        KeysCase{"AnEmptyLineIsALineEnd", {Enter, Enter}, "\n\n", "|"},
        KeysCase{"LeftAndRightGoByWholeCharacters",
                 {"a", "\xc3\xa9", "\xe6\xbc\xa2", "b", Left, Left, Left, Right},
                 "",
                 "a\xc3\xa9|\xe6\xbc\xa2"
                 "b"},
        KeysCase{"BackspaceAndDeleteTakeWholeCharacters",
                 {"\xc3\xa9", "\xf0\x9f\x98\x80", "x", Left, Left, Backspace, Delete},
                 "",
                 "|x"},
        KeysCase{"BothBackspaceBytes", {"1", "2", "3", "\x7f", "\x08"}, "", "1|"},
        KeysCase{"DeleteTakesTheCharacterAtTheCursor", {"1", "2", "3", Home, Delete}, "", "|23"},
        KeysCase{"NothingToDeleteOrPassAtTheEnds",
                 {"1", Delete, Right, "\x06", Home, Backspace, Left, "\x02", "2"},
                 "",
                 "2|1"},
        KeysCase{"HomeInEveryForm",
                 {"1", "2", "\x1b[H", "a", End, "\x1bOH", "b", End, "\x1b[1~", "c", End, "\x1b[7~",
                  "d", End, "\x01", "e", End, "\x1b[1;1H", "f"},
                 "",
                 "f|edcba12"},
        KeysCase{"EndInEveryForm",
                 {"1", "2", Home, "\x1b[F", "a", Home, "\x1bOF", "b", Home, "\x1b[4~", "c", Home,
                  "\x1b[8~", "d", Home, "\x05", "e"},
                 "",
                 "12abcde|"},
        KeysCase{"CursorKeysInApplicationMode",
                 {"1", "2", "\x1bOD", "\x1bOD", "\x1bOC", "x"},
                 "",
                 "1x|2"},
        KeysCase{"CtrlUDeletesToTheStart", {"1", "2", "3", Left, "\x15"}, "", "|3"},
        KeysCase{"CtrlKDeletesToTheEnd", {"1", "2", "3", Left, Left, "\x0b"}, "", "1|"},
        KeysCase{"CtrlWDeletesTheWordBefore",
                 {"1", "2", " ", "3", "4", " ", "\t", "5", Left, "\x17"},
                 "",
                 "12 |5"},
        KeysCase{"CtrlWAtTheStartOfAWord", {" ", "3", "4", "\x17", "\x17"}, "", "|"},
        KeysCase{"CtrlWOverCharactersBeyondAscii",
                 {"1", " ", "\xc3\xa9", "\xe6\xbc\xa2", "\x17"},
                 "",
                 "1 |"},
        KeysCase{"EscapeClearsTheLine", {"1", "2", Left, Esc, "3"}, "", "3|"},
        KeysCase{"EscapePressedTwiceWithinTheWait", {"1", "\x1b\x1b", "3", Enter}, "3\n", "|"},
        KeysCase{"KeysWithoutACharacterChangeNothing",
                 {"1", "\x1bOP", "\x1b[15~", "\x1b[2~", "\x1b[5~", "\x1b[6~", "\x1b[[A",
                  "\x1b[1;5C", "\x1b[1;2H", "\x1b[3;5~", "\x1b[?1;2c", "\x1b[E", "\x1b[", "\x1bO",
                  "\x1b[99999999999~", "\x1b[1;2;3C", "\x1b[" + std::string(40, '1') + ";1~",
                  "\x1bO2P", "2"},
                 "",
                 "12|"},
        // What a terminal reports, and a mouse report a program left on: taken whole, they leave
        // nothing in the line.
        KeysCase{
            "ReportsLeaveNothing",
            {"1", "\x1b[M !!", "\x1b[M\x35\x36\x37", "\x1b]11;rgb:0/0/0\x07", "\x1bP1$r0m\x1b\\",
             "\x1b_x\x1b\\", "\x1b^x\x07", "\x1bXx\x07", "\x1b[?62;c", "2"},
            "",
            "12|"},
        // ESC and a key: Alt held with it, or Escape typed just before it. The line is cleared,
        // and the key is not lost.
        KeysCase{"EscapeAndAKeyClearsThenTakesTheKey",
                 {"1", "2",
                  "\x1b"
                  "5",
                  "3", Enter, "7", "\x1b\r"},
                 "53\n\n",
                 "|"},
        KeysCase{
            "EscapeAndACursorKeyClearsThenMoves", {"1", Enter, "2", "\x1b\x1b[A"}, "1\n", "1|"},
        // The keypad in application mode types its characters; its Enter ends the line.
        KeysCase{"KeypadInApplicationMode",
                 {"\x1bOq", "\x1bOp", "\x1bOj", "\x1bOk", "\x1bOl", "\x1bOm", "\x1bOn", "\x1bOo",
                  "\x1bOX", "\x1bO ", "\x1bOI", "\x1bOy", "\x1bOM"},
                 "10*+,-./= \t9\n",
                 "|"},
        KeysCase{"SignalKeysNeverEnterTheLine", {"1", "\x03", "\x1c", "2"}, "", "12|"},
        KeysCase{"CtrlZIsACharacter", {"5", "\x1a", Enter}, "5\x1a\n", "|"},
        KeysCase{"OtherControlBytesAreCharacters",
                 {"\t", "\x07", std::string(1, '\0'), "\x0c", "\x1f", Enter},
                 std::string("\t\x07\0\x0c\x1f\n", 6),
                 "|"},
        KeysCase{"CtrlDOnAnEmptyLineEndsTheInput", {CtrlD, "1"}, "<end>", "|"},
        KeysCase{"CtrlDAfterTextGivesItWithoutALineEnd",
                 {"1", "2", Left, CtrlD, "3", Enter, CtrlD},
                 "123\n<end>",
                 "|"},
        KeysCase{"TheBytesOfACharacterStayAsTyped",
                 {"\xcc\x81", "\xff", "\xc0\x80", Enter},
                 "\xcc\x81\xff\xc0\x80\n",
                 "|"},
        KeysCase{"ABrokenCharacterAndTheKeyThatBrokeIt",
                 {"\xc3"
                  "a",
                  "\xe2\x82\r", "b"},
                 "\xc3"
                 "a\xe2\x82\n",
                 "b|"},
        KeysCase{"BytesThatJoinIntoACharacterAreOne",
                 {"\xe2", "\xac", Left, "\x82", "a"},  // a euro sign, typed apart
                 "",
                 "\xe2\x82\xac"
                 "a|"},
        KeysCase{"ADeletionThatJoinsBytesLeavesTheCursorBeforeThem",
                 {"\xe2", "a", "\x82", "\xac", Left, Left, Backspace},
                 "",
                 "|\xe2\x82\xac"},
        KeysCase{"ModifierOneIsThePlainKey", {"1", "2", "\x1b[1;1D", "\x1b[3;1~"}, "", "1|"}),
    support::ByName());

// The terminal's own characters, as the user has set them (stty), before the editor's own keys:
// bound to another byte, each does its work there, and the editor's key for it stays; bound to
// one of the editor's keys, that key does the terminal's work.
struct CharactersCase {
  const char* name;
  // Given with designated initializers, so the characters a case does not name keep their
  // defaults.
  console::TerminalCharacters characters;
  std::vector<std::string> keys;
  std::string delivered;
  std::string line;
};

class TerminalCharacters : public testing::TestWithParam<CharactersCase> {};

// The bell is not compared here, only the text and the line.
TEST_P(TerminalCharacters, DoTheirWorkBeforeTheEditorsKeys) {
  const CharactersCase& c = GetParam();
  console::LineHistory history;
  const Typed typed = type(c.keys, history, c.characters);
  EXPECT_EQ(typed.delivered, c.delivered);
  EXPECT_EQ(typed.line, c.line);
}

// Without a binding this byte goes into the line as a character, as NoneSet shows, so any other
// effect in a case comes from the binding.
constexpr int kCtrlX = 0x18;

// In LiteralNextTakesTheEscapeAlone the first ESC goes into the line and the "\r" that came with
// it still works as Enter, giving "1\x1b\n". Then "2" and a second literal ESC are typed; the
// "\x1b[D" left over from that burst is Left, which puts the cursor between them, so "3" gives
// "23|\x1b". In LiteralNext the doubled 0x16 leaves one 0x16 in the line, since the first only
// announces the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalCharacters,
    testing::Values(
        CharactersCase{"KillOnCtrlX", {.kill = kCtrlX}, {"1", "2", "\x18", "3", Enter}, "3\n", "|"},
        CharactersCase{"KillKeepsCtrlU", {.kill = kCtrlX}, {"1", "2", "\x15", "3"}, "", "3|"},
        CharactersCase{
            "WordEraseOnCtrlX", {.word_erase = kCtrlX}, {"1", " ", "2", "\x18"}, "", "1 |"},
        CharactersCase{"EraseOnAPrintableByte", {.erase = '#'}, {"1", "2", "#", "3"}, "", "13|"},
        CharactersCase{
            "EraseOnCtrlHKeepsDelete", {.erase = 8}, {"1", "2", "\x08", "\x7f"}, "", "|"},
        CharactersCase{
            "EndOfFileOnCtrlX", {.end_of_file = kCtrlX}, {"1", "\x18", "\x18"}, "1<end>", "|"},
        CharactersCase{
            "EndOfFileOnCtrlXKeepsCtrlD", {.end_of_file = kCtrlX}, {"\x04", "1"}, "<end>", "|"},
        CharactersCase{"BoundToAnEditorsKey", {.kill = 0x7f}, {"1", "2", "\x7f", "3"}, "", "3|"},
        // The literal-next character: the next key goes into the line as it is, whatever it is.
        CharactersCase{
            "LiteralNext",
            {.kill = 0x15, .literal_next = 0x16},
            {"1", "\x16", "\x15", "\x16", "\x1b[D", "\x16", Enter, "\x16", "\x16", Enter},
            "1\x15\x1b[D\r\x16\n",
            "|"},
        // After it an ESC goes in alone, whatever came with it, and a signal key is a key.
        CharactersCase{"LiteralNextTakesTheEscapeAlone",
                       {.literal_next = 0x16},
                       {"1", "\x16", "\x1b\r", "2", "\x16", "\x1b\x1b[D", "3"},
                       "1\x1b\n",
                       "23|\x1b"},
        CharactersCase{"LiteralNextTakesASignalKey",
                       {.literal_next = 0x16, .interrupt = 3, .quit = 0x1c},
                       {"1", "\x16", "\x03", "\x16", "\x1c", Enter},
                       "1\x03\x1c\n",
                       "|"},
        CharactersCase{"EndOfLine", {.end_of_line = 0x0e}, {"1", "\x0e", "2"}, "1\n", "2|"},
        CharactersCase{"SecondEndOfLine", {.end_of_line_2 = '@'}, {"1", "@", "2"}, "1\n", "2|"},
        CharactersCase{"Interrupt", {.interrupt = 3}, {"1", "\x03", "2"}, "<interrupt>", "1|"},
        CharactersCase{"Quit", {.quit = 0x1c}, {"\x1c"}, "<quit>", "|"},
        CharactersCase{
            "SuspendAndTheLineGoesOn", {.suspend = kCtrlX}, {"1", "\x18", "2"}, "<suspend>", "12|"},
        CharactersCase{"NoneSet", {}, {"1", "\x18", "\x16", Enter}, "1\x18\x16\n", "|"}),
    support::ByName());

struct HistoryCase {
  const char* name;
  std::vector<std::string> keys;
  std::string line;
};

class LineRecall : public testing::TestWithParam<HistoryCase> {};

// Only the line left at the end is compared; what was delivered on the way is not.
TEST_P(LineRecall, UpAndDownBringBackEarlierLines) {
  const HistoryCase& c = GetParam();
  EXPECT_EQ(type(c.keys).line, c.line);
}

// TheNewestIsNotStoredTwice tells by its last key: with a single "1" stored, the second Up stays
// on it and Down passes the newest to an empty line; with two stored, Down would still show "1".
// In ARecalledLineIsEditedAndTheStoredOneStays, "12" is recalled, changed to "13" and entered, so
// the history holds "12", "13" and two Ups reach the untouched "12".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRecall,
    testing::Values(
        HistoryCase{"UpGivesTheNewest", {"1", Enter, "2", Enter, Up}, "2|"},
        HistoryCase{
            "EachUpAnOlderOneAndTheOldestStays", {"1", Enter, "2", Enter, Up, Up, Up, Up}, "1|"},
        HistoryCase{"DownGivesANewerOne", {"1", Enter, "2", Enter, Up, Up, Down}, "2|"},
        HistoryCase{"DownPastTheNewestGivesAnEmptyLine",
                    {"1", Enter, "2", Enter, Up, Down, Down, "x"},
                    "x|"},
        HistoryCase{"DownOnANewLineChangesNothing", {"1", Enter, "2", "\x1bOB"}, "2|"},
        HistoryCase{"NothingToRecallChangesNothing", {"5", Up, "\x1bOA", "6"}, "56|"},
        HistoryCase{"CtrlPAndCtrlN", {"1", Enter, "2", Enter, "\x10", "\x10", "\x0e"}, "2|"},
        HistoryCase{"TheCursorGoesToTheEnd", {"1", "2", Left, Enter, Up, "3"}, "123|"},
        HistoryCase{"EmptyLinesAreNotStored", {"1", Enter, Enter, Enter, Up, Up}, "1|"},
        HistoryCase{"AnEmptyLineIsNotTheNewest", {"1", Enter, Enter, Up}, "1|"},
        HistoryCase{"TheNewestIsNotStoredTwice", {"1", Enter, "1", Enter, Up, Up, Down}, "|"},
        HistoryCase{"AnOlderEqualLineIsStoredAgain",
                    {"1", Enter, "2", Enter, "1", Enter, Up, Up, Up},
                    "1|"},
        HistoryCase{"ARecalledLineIsEditedAndTheStoredOneStays",
                    {"1", "2", Enter, Up, Backspace, "3", Enter, Up, Up},
                    "12|"},
        HistoryCase{
            "EscapeKeepsThePlaceInTheHistory", {"1", Enter, "2", Enter, Up, Up, Esc, Down}, "2|"},
        HistoryCase{"ATextGivenByCtrlDIsNotStored", {"1", Enter, "2", CtrlD, Up}, "1|"}),
    support::ByName());

TEST(LineEditor, ALineHoldsAtMostTheKernelsLineLengthAndRefusesMoreWithTheBell) {
  console::LineHistory history;
  console::LineEditor editor(history);
  // Stops one byte short of the limit, so that the two-byte character below meets room for only
  // one.
  for (std::size_t i = 0; i < console::kLongestLine - 1; ++i) {
    // An assertion that stops the test, with the index, since the sizes checked below rest on
    // every one of these keys being taken.
    ASSERT_FALSE(press(editor, "1").bell) << i;
  }
  EXPECT_TRUE(press(editor, "\xc3\xa9").bell);  // two bytes do not fit in the one left: none go in
  EXPECT_EQ(editor.text().size(), console::kLongestLine - 1);
  EXPECT_FALSE(press(editor, "2").bell);
  EXPECT_TRUE(press(editor, "3").bell);
  // A tab counts as a character to insert, so the full line refuses it as it does a digit.
  EXPECT_TRUE(press(editor, "\t").bell);
  EXPECT_EQ(editor.text().size(), console::kLongestLine);
  EXPECT_EQ(editor.text().back(), '2');
  // Takes away the "2" at the end and frees one byte, which the "4" then fills; that is why the
  // text at the end is ones followed by "4".
  EXPECT_FALSE(press(editor, Backspace).bell);  // editing goes on
  EXPECT_FALSE(press(editor, "4").bell);
  const console::KeyResult enter = press(editor, Enter);  // the line end always fits
  EXPECT_EQ(enter.end, console::LineEnd::line);
  EXPECT_FALSE(enter.bell);
  EXPECT_EQ(editor.text(), std::string(console::kLongestLine - 1, '1') + "4");
}

// Each key tells the first byte it may have changed, for the view to show only what did: none for
// a key refused or one that moves the cursor alone.
TEST(LineEditor, TellsWhereAKeyChangedTheLine) {
  console::LineHistory history;
  console::LineEditor editor(history);
  // Reads change() after every key. That makes each answer about that key alone, because the
  // editor gathers changes until they are read.
  const auto change_of = [&](std::string_view key) {
    press(editor, key);
    return editor.change();
  };
  EXPECT_EQ(change_of("1"), 0u);
  EXPECT_EQ(change_of("2"), 1u);
  EXPECT_EQ(change_of(Left), console::kUnchanged);
  // The line is "12" with the cursor at 1, so "3" goes in at offset 1, giving "132" with the
  // cursor at 2. The Delete after it takes the "2" at offset 2.
  EXPECT_EQ(change_of("3"), 1u);
  EXPECT_EQ(change_of(Delete), 2u);
  EXPECT_EQ(change_of(Delete), console::kUnchanged);  // nothing at the end to delete
  EXPECT_EQ(change_of(Home), console::kUnchanged);
  // The cursor is at the start after Home, so there is nothing before it to delete.
  EXPECT_EQ(change_of(Backspace), console::kUnchanged);
  // The line still holds "13", and clearing it changes it from the first byte; the second Escape
  // finds it empty and changes nothing.
  EXPECT_EQ(change_of(Esc), 0u);
  EXPECT_EQ(change_of(Esc), console::kUnchanged);
  for (std::size_t i = 0; i < console::kLongestLine; ++i) press(editor, "7");
  // Nothing read change() during the loop, so it gives the lowest offset of all those keys: the
  // first "7" went in at 0, and the later ones do not raise it. Reading it also starts afresh, or
  // the refused key below would still show 0.
  EXPECT_EQ(editor.change(), 0u);
  EXPECT_EQ(change_of("8"), console::kUnchanged) << "a key refused";
}

TEST(LineHistory, HoldsABoundedNumberOfLinesAndBytesTheNewestKept) {
  console::LineHistory history;
  // Each number differs from the one before it, so none is skipped as a repeat of the newest line.
  for (int i = 0; i < 100; ++i) history.add(std::to_string(i));
  // Must hold before the lines are read by index, so a failure stops the test here.
  ASSERT_EQ(history.size(), console::kHistoryLines);
  // Index 0 is the oldest line kept. The numbers run from 0 to 99, so the last kHistoryLines of
  // them begin at 100 - kHistoryLines.
  EXPECT_EQ(history.at(0), std::to_string(100 - console::kHistoryLines));
  EXPECT_EQ(history.at(history.size() - 1), "99");

  // Five lines of the greatest length, 'a' to 'e', press on the limit in bytes rather than the one
  // in lines.
  for (char c = 'a'; c < 'f'; ++c) history.add(std::string(console::kLongestLine, c));
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < history.size(); ++i) bytes += history.at(i).size();
  EXPECT_LE(bytes, console::kHistoryBytes);
  EXPECT_EQ(history.at(history.size() - 1), std::string(console::kLongestLine, 'e'));
  // The two newest lines must both be there in full: room is made by dropping older lines, not by
  // cutting these short.
  EXPECT_EQ(history.at(history.size() - 2), std::string(console::kLongestLine, 'd'));
}

}  // namespace
