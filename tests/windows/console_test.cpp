// The console operations on Windows, at a real console: the built program's screen clearing, its
// key wait and the console modes around it, and getch itself, fed with key events.
//
// The tests run in a console of their own, never in the one they were started from: the program
// starts itself again inside a pseudo console and reports what that run reports. There, the tests
// type by writing key events into the console's input, as the keyboard would, and read the screen
// back from the console's buffer.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console.h"
#include "support/dialogue_text.h"
#include "support/named_cases.h"
#include "windows/child_process.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

using support::PrintTo;  // so that a case of this file prints by its name

constexpr SHORT kColumns = 120;
constexpr SHORT kRows = 30;
constexpr wchar_t kInsideVariable[] = L"SREDNIA_TEST_INSIDE_CONSOLE";

// The colours the tests set before the program starts, and those of what is on the screen then.
// The attribute in force then also underlines, a flag of single cells and no colour: the screen
// is cleared to the colours alone.
constexpr WORD kColoursFound =
    BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;  // yellow on blue
constexpr WORD kAttributeFound = kColoursFound | COMMON_LVB_UNDERSCORE;
constexpr WORD kOldColours = BACKGROUND_RED | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// --- Key events, as the keyboard makes them ---

INPUT_RECORD key_event(bool down, WORD virtual_key, WORD scan_code, wchar_t character,
                       DWORD state = 0, WORD repeats = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = down;
  key.wRepeatCount = repeats;
  key.wVirtualKeyCode = virtual_key;
  key.wVirtualScanCode = scan_code;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return record;
}

using Events = std::vector<INPUT_RECORD>;

// A key pressed and let go.
Events press(WORD virtual_key, WORD scan_code, wchar_t character, DWORD state = 0) {
  return {key_event(true, virtual_key, scan_code, character, state),
          key_event(false, virtual_key, scan_code, character, state)};
}

Events operator+(Events first, const Events& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The keys of a text of digits, letters, blanks, "-" and Enter ("\r").
Events typed(std::string_view text) {
  constexpr std::string_view kRowQ = "qwertyuiop";
  constexpr std::string_view kRowA = "asdfghjkl";
  constexpr std::string_view kRowZ = "zxcvbnm";
  Events events;
  for (const char c : text) {
    WORD key = static_cast<WORD>(c);
    WORD scan = 0;
    if (c >= '1' && c <= '9') scan = static_cast<WORD>(c - '1' + 2);
    if (c == '0') scan = 0x0B;
    if (kRowQ.find(c) != std::string_view::npos) scan = static_cast<WORD>(0x10 + kRowQ.find(c));
    if (kRowA.find(c) != std::string_view::npos) scan = static_cast<WORD>(0x1E + kRowA.find(c));
    if (kRowZ.find(c) != std::string_view::npos) scan = static_cast<WORD>(0x2C + kRowZ.find(c));
    if (c >= 'a' && c <= 'z') key = static_cast<WORD>(c - 'a' + 'A');
    if (c == ' ') scan = 0x39;
    if (c == '-') {
      key = VK_OEM_MINUS;
      scan = 0x0C;
    }
    if (c == '\r') {
      key = VK_RETURN;
      scan = 0x1C;
    }
    events = events + press(key, scan, static_cast<wchar_t>(c));
  }
  return events;
}

const Events kCtrlC = press('C', 0x2E, 3, LEFT_CTRL_PRESSED);
const Events kCtrlZ = press('Z', 0x2C, 26, LEFT_CTRL_PRESSED);
const Events kUp = press(VK_UP, 0x48, 0, ENHANCED_KEY);
const Events kF1 = press(VK_F1, 0x3B, 0);
const Events kEnter = press(VK_RETURN, 0x1C, L'\r');
const Events kShiftAlone = press(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);

// --- The console the tests run in ---

class Console {
 public:
  Console() : input_(open_console(L"CONIN$")), screen_(open_console(L"CONOUT$")) {}
  ~Console() {
    CloseHandle(input_);
    CloseHandle(screen_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void type(const Events& events) {
    DWORD written = 0;
    if (!WriteConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &written) ||
        written != events.size()) {
      ADD_FAILURE() << "WriteConsoleInputW failed, error " << GetLastError();
    }
  }
  // Empties the input, and first ends any read left behind by a program that ended while it
  // waited: Wine keeps such a read, and it would take what is typed next. Each is given an
  // Enter, which ends a line being read as well as a key being waited for, until one stays in
  // the input.
  void discard_input() {
    const INPUT_RECORD enter = key_event(true, VK_RETURN, 0x1C, L'\r');
    DWORD written = 0;
    DWORD queued = 0;
    for (int i = 0; i < 16 && queued == 0; ++i) {
      WriteConsoleInputW(input_, &enter, 1, &written);
      GetNumberOfConsoleInputEvents(input_, &queued);
    }
    FlushConsoleInputBuffer(input_);
  }

  DWORD input_mode() const {
    DWORD mode = 0;
    GetConsoleMode(input_, &mode);
    return mode;
  }
  bool waits_for_key() const { return (input_mode() & ENABLE_LINE_INPUT) == 0; }

  // Fills the whole screen with old text in other colours, sets the colours in force, and puts
  // the cursor away from the corner: what a program finds that starts in a used console.
  void make_used() {
    const DWORD cells = static_cast<DWORD>(info().dwSize.X) * static_cast<DWORD>(info().dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L'#', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(screen_, kOldColours, cells, {0, 0}, &done);
    SetConsoleTextAttribute(screen_, kAttributeFound);
    SetConsoleCursorPosition(screen_, {7, 11});
  }

  CONSOLE_SCREEN_BUFFER_INFO info() const {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    GetConsoleScreenBufferInfo(screen_, &now);
    return now;
  }

  // The text of row `y`, without the blanks at its end.
  std::string row(SHORT y) const {
    std::wstring cells(static_cast<std::size_t>(info().dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen_, cells.data(), static_cast<DWORD>(cells.size()), {0, y},
                                &got);
    cells.resize(got);
    std::string text;
    for (const wchar_t c : cells) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The rows of the screen down to the last one with text.
  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (SHORT y = 0; y < info().dwSize.Y; ++y) all.push_back(row(y));
    while (!all.empty() && all.back().empty()) all.pop_back();
    return all;
  }

  // How many cells of the whole screen are not in `colours`: the cells of the text in other
  // colours, and the cells cleared, behind the text of their row, with any other attribute word
  // than the colours alone.
  std::size_t cells_not_in(WORD colours) const {
    std::size_t other = 0;
    for (SHORT y = 0; y < info().dwSize.Y; ++y) {
      std::vector<WORD> attributes(static_cast<std::size_t>(info().dwSize.X));
      DWORD got = 0;
      ReadConsoleOutputAttribute(screen_, attributes.data(), static_cast<DWORD>(attributes.size()),
                                 {0, y}, &got);
      const std::size_t text = row(y).size();
      for (std::size_t x = 0; x < attributes.size(); ++x) {
        other += x < text ? (attributes[x] & 0xFF) != colours : attributes[x] != colours;
      }
    }
    return other;
  }

  bool shows(SHORT y, std::string_view text) const { return row(y) == text; }

 private:
  HANDLE input_;
  HANDLE screen_;
};

testing::AssertionResult same_mode(DWORD before, DWORD after) {
  if (before == after) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the console input mode was 0x" << std::hex << before << " and is 0x" << after;
}

// The console input's mode when the tests began, which each test starts from.
DWORD initial_input_mode = 0;

// One run of the program in this console, and the console as it was before.
struct ConsoleRun {
  ConsoleRun() {
    SetConsoleMode(input, initial_input_mode);
    console.discard_input();
    console.make_used();
    mode_before = console.input_mode();
  }
  ~ConsoleRun() { SetConsoleMode(input, initial_input_mode); }
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  Console console;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode_before = 0;
};

// Types each answer once its prompt shows at the end of the given row: the count on row 2, the
// grades below it.
void answer_on_screen(Console& console, const std::vector<std::string>& answers) {
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::string prompt = prompt_for(i);
    const auto y = static_cast<SHORT>(2 + i);
    ASSERT_TRUE(wait_until([&] { return console.shows(y, prompt); }))
        << "no prompt " << prompt << " on row " << y << ", but: " << console.row(y);
    console.type(typed(answers[i]));
  }
}

TEST(console, ClearsTheScreenInTheColoursFoundAndShowsTheMeanBeforeTheKey) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kConsole);
  ASSERT_NO_FATAL_FAILURE(answer_on_screen(console, {"3\r", "5\r", "4\r", "4\r"}));
  ASSERT_TRUE(wait_until([&] { return console.waits_for_key(); })) << "no key wait";
  const std::vector<std::string> screen = typical_run_rows();
  // Before the key: the mean is on the screen already, and the cursor stands behind it.
  EXPECT_TRUE(wait_until([&] { return console.rows() == screen; }));
  EXPECT_EQ(console.rows(), screen);
  EXPECT_EQ(console.info().dwCursorPosition.X, 29);
  EXPECT_EQ(console.info().dwCursorPosition.Y, 6);
  EXPECT_EQ(console.input_mode() & (ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT), 0u)
      << "the key must come unseen, and Ctrl+C as a key";
  EXPECT_EQ(console.cells_not_in(kColoursFound), 0u) << "cells in other colours";

  console.type(typed("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(console.rows(), screen) << "the key was shown";
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// Standard output redirected: the dialogue goes to the pipe, and still the console is cleared,
// where the answers typed are echoed from its top-left corner.
TEST(console, ClearsTheConsoleWhenOutputIsRedirected) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kPipe);
  const std::string header = e2e::header();
  ASSERT_TRUE(child.wait_output(header)) << child.output();
  console.type(typed("2\r"));
  ASSERT_TRUE(child.wait_output(header + grade_prompt(1))) << child.output();
  console.type(typed("4 5\r"));
  ASSERT_TRUE(wait_until([&] { return console.waits_for_key(); })) << "no key wait";
  console.type(typed("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(2, "4.5"));
  EXPECT_EQ(console.rows(), (std::vector<std::string>{"2", "4 5"}));
  EXPECT_EQ(console.cells_not_in(kColoursFound), 0u) << "cells in other colours";
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// Ctrl+Z and Enter typed at the console end the input: the console's line input gives the byte
// 26, and the grades left are not waited for.
TEST(console, CtrlZEndsTheInputAtTheConsole) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kPipe);
  const std::string header = e2e::header();
  ASSERT_TRUE(child.wait_output(header)) << child.output();
  console.type(typed("3\r"));
  ASSERT_TRUE(child.wait_output(header + grade_prompt(1))) << child.output();
  console.type(typed("5\r"));
  ASSERT_TRUE(child.wait_output(header + grade_prompts(2))) << child.output();
  console.type(kCtrlZ + kEnter);
  ASSERT_TRUE(wait_until([&] { return console.waits_for_key(); })) << "no key wait";
  console.type(typed("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(3, "5"));
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// Standard input redirected: the dialogue is on the screen, without the answers, which are not
// echoed. The screen is the output, so the mean is on it while the key is awaited, read from
// the pipe too; only then is the key written.
TEST(console, ShowsTheMeanBeforeTheKeyWhenInputIsRedirected) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kPipe, Output::kConsole);
  ASSERT_TRUE(child.write("3 5 4 4\r\n"));
  const std::vector<std::string> screen{
      kTitle1, kTitle2,
      "Vvedite kolichestvo examenov:Ocenka examena1:Ocenka examena2:Ocenka examena3:Vasha "
      "srednia ocenka:4.333333"};
  ASSERT_TRUE(child.wait_input_taken());
  EXPECT_TRUE(wait_until([&] { return console.rows() == screen; }))
      << "the mean is not on the screen while the key is awaited";
  EXPECT_EQ(console.rows(), screen);
  EXPECT_TRUE(child.running()) << "the program did not wait for the key";
  EXPECT_EQ(console.cells_not_in(kColoursFound), 0u) << "cells in other colours";

  ASSERT_TRUE(child.write("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(console.rows(), screen);
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// Types the count 0 at the console once it is asked for, and returns when the program waits for
// its key, its output going to the pipe of `child`.
void reach_key_wait_without_grades(Console& console, Child& child) {
  ASSERT_TRUE(child.wait_output("examenov:")) << child.output();
  console.type(typed("0\r"));
  ASSERT_TRUE(wait_until([&] { return console.waits_for_key(); })) << "no key wait";
}

// Keys that end the key wait, each as the keyboard sends it.
struct KeyCase {
  const char* name;
  Events keys;
};

class KeyWaitTest : public testing::TestWithParam<KeyCase> {};

// The mean goes to a pipe, where it arrives only when the program ends normally: a key that ended
// it otherwise (Ctrl+C taken as a signal) would lose it.
TEST_P(KeyWaitTest, EndsTheRunNormallyAndPutsTheModeBack) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kPipe);
  ASSERT_NO_FATAL_FAILURE(reach_key_wait_without_grades(console, child));
  const std::vector<std::string> screen = console.rows();
  console.type(GetParam().keys);
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(0, "nan"));
  EXPECT_EQ(console.rows(), screen) << "the key was shown";
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

INSTANTIATE_TEST_SUITE_P(console, KeyWaitTest,
                         testing::Values(KeyCase{"Letter", typed("k")}, KeyCase{"Enter", kEnter},
                                         KeyCase{"CtrlC", kCtrlC}, KeyCase{"CursorKey", kUp},
                                         KeyCase{"FunctionKey", kF1}),
                         ByName{});

// A console event during the key wait (Ctrl+Break, the window closing) puts the console's mode
// back, and its own action, ending the program, follows. Wine raises neither of those two events
// for a program, so a Ctrl+C event stands in for them: it is taken by the same handler, once
// Ctrl+C is made a signal again by hand.
TEST(console, AConsoleEventDuringTheKeyWaitPutsTheModeBack) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kPipe);
  ASSERT_NO_FATAL_FAILURE(reach_key_wait_without_grades(console, child));
  SetConsoleMode(run.input, console.input_mode() | ENABLE_PROCESSED_INPUT);
  console.type(kCtrlC);
  const Ending ending = child.finish();
  EXPECT_FALSE(ending.hung) << "the event did not end the program";
  EXPECT_TRUE(ending.status == 0 || ending.status == kEndedByCtrlKey) << ending.status;
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// Ctrl+C while an answer is typed ends the program there: nothing more is written. (Windows
// gives the program kEndedByCtrlKey as its exit status; Wine gives 0.)
TEST(console, CtrlCWhileAnAnswerIsTypedEndsTheProgram) {
  ConsoleRun run;
  Console& console = run.console;
  Child child(Input::kConsole, Output::kPipe);
  const std::string header = e2e::header();
  ASSERT_TRUE(child.wait_output(header)) << child.output();
  console.type(typed("3") + kCtrlC);
  const Ending ending = child.finish();
  EXPECT_FALSE(ending.hung) << "Ctrl+C did not end the program";
  EXPECT_TRUE(ending.status == 0 || ending.status == kEndedByCtrlKey) << ending.status;
  EXPECT_EQ(child.output(), header);
  EXPECT_TRUE(same_mode(run.mode_before, console.input_mode()));
}

// --- getch itself, in this process, whose standard input is the console ---

struct GetchCase {
  const char* name;
  Events keys;
  std::vector<int> codes;  // what getch gives, call by call
  UINT code_page = 0;      // the console's input code page, where it matters
};

class GetchTest : public testing::TestWithParam<GetchCase> {};

// The keys are typed while getch waits, as a person would: Ctrl+C typed before would be a
// signal. A key after those of the case must be the last code given; a getch that gives too
// few codes gives it too early, and one that loses keys is given more of it at the deadline, so
// that no case waits for ever.
TEST_P(GetchTest, GivesTheCodesOfTheKey) {
  const GetchCase& key = GetParam();
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), initial_input_mode);
  Console console;
  console.discard_input();
  const UINT code_page_before = GetConsoleCP();
  if (key.code_page != 0) {
    ASSERT_TRUE(SetConsoleCP(key.code_page));
  }
  const DWORD mode_before = console.input_mode();
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread typist([&] {
    const bool waiting = wait_until([&] { return console.waits_for_key(); });
    EXPECT_TRUE(waiting) << "getch did not wait for a key";
    console.type(key.keys + typed("z"));
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, kHangTimeout, [&] { return done; })) {
      ADD_FAILURE() << "getch still waits";
      for (int i = 0; i < 16; ++i) console.type(typed("z\r"));
    }
  });
  std::vector<int> codes;
  for (std::size_t i = 0; i <= key.codes.size(); ++i) codes.push_back(getch());
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_one();
  typist.join();
  std::vector<int> expected = key.codes;
  expected.push_back('z');
  EXPECT_EQ(codes, expected);
  EXPECT_TRUE(same_mode(mode_before, console.input_mode()));
  SetConsoleCP(code_page_before);
}

INPUT_RECORD focus_event() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

INPUT_RECORD mouse_event() {
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  return record;
}

// A character that comes with no key of its own, as pasted or from an input method.
Events packet(wchar_t character) {
  return press(VK_PACKET, 0, character);
}

const Events kAltNumpad130 =  // Alt held while 1, 3, 0 are typed on the keypad: 130 in CP 437
    Events{key_event(true, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED)} +
    press(VK_NUMPAD1, 0x4F, 0, LEFT_ALT_PRESSED) + press(VK_NUMPAD3, 0x51, 0, LEFT_ALT_PRESSED) +
    press(VK_NUMPAD0, 0x52, 0, LEFT_ALT_PRESSED) +
    Events{key_event(false, VK_MENU, 0x38, L'\u00e9')};

INSTANTIATE_TEST_SUITE_P(
    getch, GetchTest,
    testing::Values(
        GetchCase{"Letter", typed("a"), {'a'}},
        GetchCase{"ShiftAloneAndReleasesArePassedOver",
                  kShiftAlone + Events{key_event(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
                                       key_event(true, 'A', 0x1E, L'A', SHIFT_PRESSED),
                                       key_event(false, 'A', 0x1E, L'A', SHIFT_PRESSED),
                                       key_event(false, VK_SHIFT, 0x2A, 0)},
                  {'A'}},
        GetchCase{
            "FocusAndMouseArePassedOver", Events{focus_event(), mouse_event()} + typed("b"), {'b'}},
        GetchCase{"CtrlCIsAKey", kCtrlC, {3}}, GetchCase{"EnterIsCarriageReturn", kEnter, {13}},
        GetchCase{"CursorKeyGivesZeroThenItsCode", kUp, {0, 72}},
        GetchCase{"FunctionKey", kF1, {0, 59}},
        GetchCase{"SecondCodeComesBeforeTheNextKey", kUp + typed("a"), {0, 72, 'a'}},
        GetchCase{"AltAndALetter",
                  Events{key_event(true, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED)} +
                      press('A', 0x1E, L'a', LEFT_ALT_PRESSED) +
                      Events{key_event(false, VK_MENU, 0x38, 0)},
                  {0, 30}},
        GetchCase{"EscapeWithoutCharacter", press(VK_ESCAPE, 0x01, 0), {27}},
        GetchCase{"RepeatedKey", Events{key_event(true, 'X', 0x2D, L'x', 0, 3)}, {'x', 'x', 'x'}},
        GetchCase{"CharacterInCodePage437", packet(L'\u00e9'), {130}, 437},
        GetchCase{"CharacterInCodePage1252", packet(L'\u00e9'), {233}, 1252},
        GetchCase{"CharacterInUtf8", packet(L'\u00e9'), {0xC3, 0xA9}, CP_UTF8},
        GetchCase{"CharacterMissingFromTheCodePage", packet(L'\u20ac'), {'?'}, 437},
        GetchCase{
            "CharacterBeyondSixteenBits",
            Events{key_event(true, VK_PACKET, 0, 0xD83D), key_event(true, VK_PACKET, 0, 0xDE00)},
            {0xF0, 0x9F, 0x98, 0x80},
            CP_UTF8},
        GetchCase{"AltAndANumberOnTheKeypad", kAltNumpad130, {130}, 437}),
    ByName{});

// --- Running in a console of its own ---

// Starts this program again in a new pseudo console, its output led to this one's, and gives
// that run's exit status.
int run_inside_a_console() {
  HANDLE input_read;
  HANDLE input_write;
  HANDLE output_read;
  HANDLE output_write;
  if (!CreatePipe(&input_read, &input_write, nullptr, 0) ||
      !CreatePipe(&output_read, &output_write, nullptr, 0)) {
    return 2;
  }
  HPCON console;
  if (FAILED(CreatePseudoConsole({kColumns, kRows}, input_read, output_write, 0, &console))) {
    std::fputs("no pseudo console can be made here\n", stderr);
    return 2;
  }
  // What the pseudo console sends to its terminal is not looked at, but it must be taken.
  std::thread drain([output_read] {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(output_read, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    }
  });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes_room(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_room.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                            sizeof console, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  startup.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.lpAttributeList = attributes;
  SetEnvironmentVariableW(kInsideVariable, L"1");
  std::wstring command_line = GetCommandLineW();
  PROCESS_INFORMATION process{};
  DWORD status = 2;
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                     EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  DeleteProcThreadAttributeList(attributes);
  ClosePseudoConsole(console);
  CloseHandle(output_write);
  CloseHandle(input_read);
  drain.join();
  CloseHandle(output_read);
  CloseHandle(input_write);
  return static_cast<int>(status);
}

// Ctrl+C and Ctrl+Break reach every process in the console; these tests go on.
BOOL WINAPI carry_on(DWORD) {
  return TRUE;
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  if (GetEnvironmentVariableW(e2e::kInsideVariable, nullptr, 0) == 0) {
    return e2e::run_inside_a_console();
  }
  SetConsoleCtrlHandler(e2e::carry_on, TRUE);
  SetStdHandle(STD_INPUT_HANDLE, e2e::open_console(L"CONIN$"));
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &e2e::initial_input_mode);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
