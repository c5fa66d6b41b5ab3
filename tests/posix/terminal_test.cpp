// The built program at a terminal: a pseudo-terminal whose slave is its controlling terminal and
// its standard input, output and error. The test types only what a person could: each answer
// once its prompt shows, the key once the program waits for one.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "posix/child_process.h"
#include "support/dialogue_text.h"
#include "support/named_cases.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

using support::PrintTo;  // so that a case of this file prints by its name

constexpr std::string_view kClear = "\x1b[H\x1b[2J";

void pause_for(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The key wait's settings: no echo, no line editing, no signal keys, and Enter as it is sent.
bool waits_for_key(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & ICRNL) == 0;
}

// The line editor's: no echo, no line editing and no signal keys either (the editor takes them),
// but the user's input flags (here, Enter as LF).
bool edits_lines(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & ICRNL) != 0;
}

cc_t disabled_char(int fd) {
  const long value = fpathconf(fd, _PC_VDISABLE);
  return static_cast<cc_t>(value == -1 ? _POSIX_VDISABLE : value);
}

testing::AssertionResult same_settings(const termios& before, const termios& after) {
  std::string differs;
  if (before.c_iflag != after.c_iflag) differs += " c_iflag";
  if (before.c_oflag != after.c_oflag) differs += " c_oflag";
  if (before.c_cflag != after.c_cflag) differs += " c_cflag";
  if (before.c_lflag != after.c_lflag) differs += " c_lflag";
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) differs += " c_cc[" + std::to_string(i) + "]";
  }
  if (differs.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the terminal settings differ in" << differs;
}

// One terminal for one run, and its settings from before the run. They are unlike the driver's
// defaults (Ctrl+H erases), so that a program that puts back defaults instead of what it found
// is caught.
struct TerminalRun {
  explicit TerminalRun(const char* type = kTerminalType) : terminal(type) {
    termios mine = terminal.settings();
    mine.c_cc[VERASE] = 8;
    if (tcsetattr(terminal.slave(), TCSANOW, &mine) != 0) ADD_FAILURE() << "tcsetattr failed";
    before = terminal.settings();
  }

  // Types each answer once its prompt shows: the count, then the grades.
  void answer(const std::vector<std::string>& answers) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      const std::string prompt = prompt_for(i);
      ASSERT_TRUE(terminal.wait_for(prompt)) << "no prompt " << prompt << " in:\n"
                                             << terminal.screen();
      terminal.type(answers[i]);
    }
  }

  // Waits until the result shows and the program waits for a key.
  void reach_key_wait(std::string_view mean) {
    ASSERT_TRUE(terminal.wait_for(std::string{kMeanLabel} + std::string{mean}))
        << terminal.screen();
    ASSERT_TRUE(terminal.wait_settings(waits_for_key)) << "no key wait";
  }

  void expect_as_found() { EXPECT_TRUE(same_settings(before, terminal.settings())); }

  // The user's own settings before the run: the terminal's, as `change` makes them.
  void set_up(void (*change)(termios&)) {
    termios users = terminal.settings();
    change(users);
    if (tcsetattr(terminal.slave(), TCSANOW, &users) != 0) ADD_FAILURE() << "tcsetattr failed";
    before = terminal.settings();
  }

  Terminal terminal;
  termios before{};
};

TEST(terminal, ClearsTheScreenFirstAndShowsEachPromptBeforeWaiting) {
  TerminalRun run;
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"3\n", "5\n", "4\n", "4\n"}));
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("4.333333"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  // The output is translated at the terminal (LF shows as CR LF) and the answers are echoed;
  // the key is not.
  EXPECT_EQ(run.terminal.screen(),
            std::string{kClear} +
                "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                "Vvedite kolichestvo examenov:3\r\nOcenka examena1:5\r\nOcenka examena2:4\r\n"
                "Ocenka examena3:4\r\nVasha srednia ocenka:4.333333");
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "");
}

TEST(terminal, SettingsWhileReadingAnswersAndWhileWaitingForTheKey) {
  TerminalRun run;
  Child child(run.terminal);
  ASSERT_TRUE(run.terminal.wait_for(kCountPrompt)) << run.terminal.screen();
  // Line input at a terminal that moves its cursor: the program's line editor reads each byte as
  // it comes, shows the line, and takes the terminal's characters, its signal keys among them;
  // the suspend key is off.
  const termios line = run.terminal.settings();
  EXPECT_EQ(line.c_cc[VSUSP], disabled_char(run.terminal.slave()));
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(line.c_cc[VMIN], 1);
  EXPECT_EQ(line.c_cc[VTIME], 0);
  EXPECT_EQ(line.c_iflag, run.before.c_iflag) << "the input flags are the user's";
  EXPECT_EQ(line.c_oflag, run.before.c_oflag) << "the output flags are the user's";
  run.terminal.type("0\n");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("nan"));
  // The key wait: keys arrive unseen and as sent, signal and flow control keys among them.
  const termios key = run.terminal.settings();
  EXPECT_EQ(key.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(key.c_iflag & (ICRNL | IXON), 0u) << "Enter must come as 13, Ctrl+S as a key";
  run.terminal.type("\r");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

// At a dumb terminal the answers are read in the terminal's own line editing, with its echo and
// signal keys, the suspend key off.
TEST(terminal, DumbTerminalKeepsItsOwnLineEditing) {
  TerminalRun run("dumb");
  Child child(run.terminal);
  ASSERT_TRUE(run.terminal.wait_for(kCountPrompt)) << run.terminal.screen();
  const termios line = run.terminal.settings();
  EXPECT_EQ(line.c_cc[VSUSP], disabled_char(run.terminal.slave()));
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN),
            run.before.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_NE(line.c_lflag & ICANON, 0u);
  run.terminal.type("0\n");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("nan"));
  run.terminal.type("\r");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(run.terminal.screen(),
            "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
            "Vvedite kolichestvo examenov:0\r\nVasha srednia ocenka:nan");
  run.expect_as_found();
}

// A table of runs, each in a terminal of its own.
template <class Case>
class TerminalRunTest : public testing::TestWithParam<Case> {
 protected:
  TerminalRun run;
};

// Any key ends the key wait, as one key: a sequence sent for one key press is taken whole and
// none of it is left for whatever reads the terminal next. Nothing is echoed.
struct Key {
  const char* name;
  const char* bytes;
};

using KeyTest = TerminalRunTest<Key>;

TEST_P(KeyTest, EndsTheRunAndIsTakenWhole) {
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n", "5\n"}));
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("5"));
  run.terminal.type(GetParam().bytes);
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with("Ocenka examena1:5\r\nVasha srednia ocenka:5"))
      << "echoed or written after the result:\n"
      << run.terminal.screen();
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "") << "left unread in the terminal's input";
}

INSTANTIATE_TEST_SUITE_P(
    terminal, KeyTest,
    testing::Values(Key{"Letter", "k"}, Key{"Enter", "\r"}, Key{"CtrlC", "\x03"},
                    Key{"CtrlBackslash", "\x1c"}, Key{"CtrlZ", "\x1a"}, Key{"CtrlS", "\x13"},
                    Key{"CtrlD", "\x04"}, Key{"Escape", "\x1b"}, Key{"ArrowUp", "\x1b[A"},
                    Key{"F1", "\x1bOP"}, Key{"F5", "\x1b[15~"}, Key{"ShiftArrow", "\x1b[1;2A"},
                    Key{"LinuxConsoleF1", "\x1b[[A"}, Key{"AltX", "\x1bx"},
                    Key{"TwoByteCharacter", "\xc4\x85"}, Key{"ThreeByteCharacter", "\xe2\x82\xac"}),
    ByName{});

// Ctrl+Z then Enter, or Ctrl+D at the start of a line, ends the input: the prompts left are
// written, the grades left keep the last value read, and the key wait follows.
struct InputEnd {
  const char* name;
  std::vector<std::string> answers;  // typed before the end, each at its prompt
  const char* end;
  const char* last_prompt;  // still written after the end, or null: none left
  const char* mean;
};

using InputEndTest = TerminalRunTest<InputEnd>;

TEST_P(InputEndTest, EndsTheInputWithoutStoppingTheProgram) {
  const InputEnd& end = GetParam();
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer(end.answers));
  const std::string prompt = prompt_for(end.answers.size());
  ASSERT_TRUE(run.terminal.wait_for(prompt)) << run.terminal.screen();
  run.terminal.type(end.end);
  if (end.last_prompt != nullptr) {
    ASSERT_TRUE(run.terminal.wait_for(end.last_prompt)) << run.terminal.screen();
  }
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait(end.mean));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

INSTANTIATE_TEST_SUITE_P(
    terminal, InputEndTest,
    testing::Values(
        InputEnd{"CtrlZEnterAtAGrade", {"3\n", "5\n"}, "\x1a\n", "Ocenka examena3:", "5"},
        InputEnd{"CtrlDAtAGrade", {"3\n", "5\n"}, "\x04", "Ocenka examena3:", "5"},
        InputEnd{"CtrlZEnterAtTheCount", {}, "\x1a\n", nullptr, "nan"},
        InputEnd{"CtrlDAtTheCount", {}, "\x04", nullptr, "nan"}),
    ByName{});

// A signal ends the program as it would any other, by that signal, and the terminal is left as
// the program found it: whether it came while an answer was awaited or during the key wait. So
// does every signal whose default action ends a process, from outside (SIGUSR1, the real-time
// signals, ...) and the faults (SIGSEGV, SIGABRT, ...), whose handler must restore the terminal
// then and there. In a sanitized build the sanitizer's own handler, which was there first, takes
// SIGSEGV, SIGBUS and SIGFPE once the terminal is restored, and ends the program its own way.
enum class Phase { kAnswer, kKey };

struct Signal {
  std::string name;
  Phase phase;
  int number;
  const char* typed;  // the key that raises it, or null: sent from outside
  bool sanitizer_takes = false;
};

std::vector<Signal> signal_runs() {
  std::vector<Signal> runs{{"CtrlCAtAPrompt", Phase::kAnswer, SIGINT, "\x03"},
                           {"CtrlBackslashAtAPrompt", Phase::kAnswer, SIGQUIT, "\x1c"}};
  struct Sent {
    const char* name;
    int number;
    bool sanitizer_takes = false;
  };
  const std::vector<Sent> sent {
    {"Sigint", SIGINT}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigquit", SIGQUIT},
        {"Sigusr1", SIGUSR1}, {"Sigusr2", SIGUSR2}, {"Sigalrm", SIGALRM}, {"Sigvtalrm", SIGVTALRM},
        {"Sigprof", SIGPROF}, {"Sigxcpu", SIGXCPU}, {"Sigxfsz", SIGXFSZ},
#ifdef SIGPOLL
        {"Sigpoll", SIGPOLL},
#endif
#ifdef SIGPWR
        {"Sigpwr", SIGPWR},
#endif
#ifdef SIGSTKFLT
        {"Sigstkflt", SIGSTKFLT},
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
        {"FirstRealTime", first_real_time_signal()},
        {"SecondRealTime", first_real_time_signal() + 1}, {"Sigrtmax", SIGRTMAX},
#endif
        {"Sigsegv", SIGSEGV, true}, {"Sigbus", SIGBUS, true}, {"Sigfpe", SIGFPE, true},
        {"Sigill", SIGILL}, {"Sigtrap", SIGTRAP}, {"Sigabrt", SIGABRT}, {"Sigsys", SIGSYS},
  };
  for (const Sent& signal : sent) {
    runs.push_back({std::string{signal.name} + "AtAPrompt", Phase::kAnswer, signal.number, nullptr,
                    signal.sanitizer_takes});
    runs.push_back({std::string{signal.name} + "InTheKeyWait", Phase::kKey, signal.number, nullptr,
                    signal.sanitizer_takes});
  }
  return runs;
}

using SignalTest = TerminalRunTest<Signal>;

TEST_P(SignalTest, EndsTheProgramBySignalAndRestoresTheTerminal) {
  const Signal& signal = GetParam();
  Child child(run.terminal);
  if (signal.phase == Phase::kAnswer) {
    ASSERT_NO_FATAL_FAILURE(run.answer({"3\n"}));
    ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
    // The settings are changed now, so putting them back is something the program must do.
    ASSERT_FALSE(same_settings(run.before, run.terminal.settings()));
  } else {
    ASSERT_NO_FATAL_FAILURE(run.answer({"0\n"}));
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("nan"));
  }
  if (signal.typed != nullptr) {
    run.terminal.type(signal.typed);
  } else {
    child.send(signal.number);
  }
#ifdef SREDNIA_SANITIZED
  if (signal.sanitizer_takes) {
    EXPECT_EQ(child.finish(), exited(86));  // cmake/sanitizer_defaults.cpp
  } else {
    EXPECT_EQ(child.finish(), killed_by(signal.number));
  }
#else
  EXPECT_EQ(child.finish(), killed_by(signal.number));
#endif
  run.expect_as_found();
}

INSTANTIATE_TEST_SUITE_P(terminal, SignalTest, testing::ValuesIn(signal_runs()), ByName{});

// A signal that whoever started the program left ignored stays ignored: it ends nothing, and the
// run goes on to its end. (A sanitized build's runtime puts its own handler on SIGSEGV before the
// program starts, ignored or not.)
struct Ignored {
  const char* name;
  int number;
  bool sanitizer_takes = false;
};

using IgnoredSignalTest = TerminalRunTest<Ignored>;

TEST_P(IgnoredSignalTest, StaysIgnored) {
  const int number = GetParam().number;
#ifdef SREDNIA_SANITIZED
  if (GetParam().sanitizer_takes) GTEST_SKIP() << "the sanitizer's handler takes it";
#endif
  Child child(run.terminal, Job::kForeground, {number});
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  child.send(number);
  run.terminal.type("5\n");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("5"));
  child.send(number);
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

INSTANTIATE_TEST_SUITE_P(terminal, IgnoredSignalTest,
                         testing::Values(Ignored{"Sigterm", SIGTERM}, Ignored{"Sigusr1", SIGUSR1},
                                         Ignored{"Sigalrm", SIGALRM},
                                         Ignored{"Sigsegv", SIGSEGV, true}),
                         ByName{});

// Job control, the test acting as the shell. A stop signal, at a prompt or during the key wait,
// stops the program with the user's settings back on the terminal. Continued in the foreground,
// it takes the settings in force then as the user's (here changed while it was stopped, as with
// stty at the shell), puts its own on again, and goes on where it was.
struct Stopping {
  const char* name;
  Phase phase;
  int number;
};

using StopTest = TerminalRunTest<Stopping>;

TEST_P(StopTest, PutsTheSettingsBackAndGoesOnOnceContinued) {
  const Stopping& stop = GetParam();
  Child child(run.terminal, Job::kForeground);
  if (stop.phase == Phase::kAnswer) {
    ASSERT_NO_FATAL_FAILURE(run.answer({"2\n"}));
    ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
    ASSERT_FALSE(same_settings(run.before, run.terminal.settings()));
  } else {
    ASSERT_NO_FATAL_FAILURE(run.answer({"2\n", "4\n", "4\n"}));
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("4"));
  }
  child.send(stop.number);
  ASSERT_TRUE(child.wait_stopped()) << "not stopped";
  EXPECT_TRUE(same_settings(run.before, run.terminal.settings()))
      << "stopped with its own settings on the terminal";
  termios users = run.terminal.settings();
  users.c_cc[VERASE] = 127;
  ASSERT_EQ(tcsetattr(run.terminal.slave(), TCSANOW, &users), 0);
  users = run.terminal.settings();
  child.fg();
  if (stop.phase == Phase::kAnswer) {
    const cc_t off = disabled_char(run.terminal.slave());
    ASSERT_TRUE(run.terminal.wait_settings([&](const termios& t) {
      return t.c_cc[VSUSP] == off && t.c_cc[VERASE] == 127 && edits_lines(t);
    })) << "the line editor's settings are not back on";
    run.terminal.type("4\n");
    ASSERT_TRUE(run.terminal.wait_for(grade_prompt(2))) << run.terminal.screen();
    run.terminal.type("\x1a\n");  // Ctrl+Z and Enter end the input, as before the stop
  }
  ASSERT_TRUE(run.terminal.wait_settings(waits_for_key)) << "the key wait is not back on";
  if (stop.phase == Phase::kKey) {
    // Continued at the key wait, the result is shown again, for whatever the shell wrote.
    ASSERT_TRUE(run.terminal.wait_for("Vasha srednia ocenka:4"))
        << "the result is not shown again:\n"
        << run.terminal.screen();
  }
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with("Vasha srednia ocenka:4")) << run.terminal.screen();
  EXPECT_TRUE(same_settings(users, run.terminal.settings()));
  EXPECT_EQ(run.terminal.queued_input(), "");
}

INSTANTIATE_TEST_SUITE_P(terminal, StopTest,
                         testing::Values(Stopping{"SigtstpAtAPrompt", Phase::kAnswer, SIGTSTP},
                                         Stopping{"SigttinAtAPrompt", Phase::kAnswer, SIGTTIN},
                                         Stopping{"SigttouAtAPrompt", Phase::kAnswer, SIGTTOU},
                                         Stopping{"SigtstpInTheKeyWait", Phase::kKey, SIGTSTP},
                                         Stopping{"SigttinInTheKeyWait", Phase::kKey, SIGTTIN},
                                         Stopping{"SigttouInTheKeyWait", Phase::kKey, SIGTTOU}),
                         ByName{});

// SIGSTOP, which no handler can catch, stops the program with its own settings on the terminal.
// Continued in the foreground, it takes up its own settings again, whether the shell put settings
// of its own on the terminal meanwhile (as a shell with a line editor does; taken as the user's,
// here with the erase key changed by stty) or touched nothing (the user's settings stay those
// taken before). And it shows again what it showed: the prompt and the line being typed in the
// line editor, the result at the key wait, from the first column of the cursor's row, since this
// terminal answers no question about its cursor. At a terminal without the editor, the terminal's
// own line editing goes on with the suspend key off again. Continued in the background first (bg),
// it touches neither the terminal's settings nor its screen, and stops again. So too where
// whoever started the program left SIGCONT ignored: the program still learns it was continued.
struct SilentStop {
  const char* name;
  const char* term;
  Phase phase;
  bool shell_sets_its_own;  // the shell's settings on the terminal while the program is stopped
  bool bg_first = false;
  bool continue_ignored = false;  // SIGCONT ignored by whoever started the program
};

class SilentStopTest : public testing::TestWithParam<SilentStop> {};

TEST_P(SilentStopTest, TakesUpItsSettingsAgainOnceContinued) {
  const SilentStop& stop = GetParam();
  TerminalRun run(stop.term);
  Child child(
      run.terminal, Job::kForeground,
      stop.continue_ignored ? std::initializer_list<int>{SIGCONT} : std::initializer_list<int>{});
  std::vector<std::string> shown;  // what is shown again once continued, in this order
  if (stop.phase == Phase::kAnswer) {
    ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
    ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
    run.terminal.type("4");
    ASSERT_TRUE(run.terminal.wait_for("4")) << run.terminal.screen();
    shown = {"\r\x1b[J" + grade_prompt(1), "4"};  // from the row's first column
  } else {
    ASSERT_NO_FATAL_FAILURE(run.answer({"1\n", "7\n"}));
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("7"));
    shown = {"\r", std::string{kMeanLabel} + "7"};
  }
  const termios own = run.terminal.settings();
  ASSERT_FALSE(same_settings(run.before, own));
  child.send(SIGSTOP);
  ASSERT_TRUE(child.wait_stopped()) << "not stopped";
  termios users = run.before;
  if (stop.shell_sets_its_own) {
    users.c_cc[VERASE] = 127;
    ASSERT_EQ(tcsetattr(run.terminal.slave(), TCSANOW, &users), 0);
    users = run.terminal.settings();
  }
  if (stop.bg_first) {
    run.terminal.drain();
    const std::string screen = run.terminal.screen();
    child.bg();
    ASSERT_TRUE(child.wait_stopped()) << "not stopped again in the background";
    run.terminal.drain();
    EXPECT_EQ(run.terminal.screen(), screen) << "written from the background";
    EXPECT_TRUE(same_settings(users, run.terminal.settings())) << "changed from the background";
  }
  child.fg();
  termios wanted = own;  // the program's settings, made from the user's as they are now
  wanted.c_cc[VERASE] = users.c_cc[VERASE];
  ASSERT_TRUE(run.terminal.wait_settings([&](const termios& t) {
    return static_cast<bool>(same_settings(wanted, t));
  })) << "the program's settings are not back on";
  if (std::string_view{stop.term} != "dumb") {
    for (const std::string& piece : shown) {
      ASSERT_TRUE(run.terminal.wait_for(piece)) << "not shown again:\n" << run.terminal.screen();
    }
  }
  if (stop.phase == Phase::kAnswer) {
    run.terminal.type(
        "\x7f"
        "7\n");  // Backspace, then the grade
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("7"));
  }
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with("Vasha srednia ocenka:7")) << run.terminal.screen();
  EXPECT_TRUE(same_settings(users, run.terminal.settings()));
  EXPECT_EQ(run.terminal.queued_input(), "");
}

INSTANTIATE_TEST_SUITE_P(
    terminal, SilentStopTest,
    testing::Values(
        SilentStop{"AtAPromptShellSetsItsOwn", "xterm", Phase::kAnswer, true},
        SilentStop{"AtAPromptShellTouchesNothing", "xterm", Phase::kAnswer, false},
        SilentStop{"InTheKeyWaitShellSetsItsOwn", "xterm", Phase::kKey, true},
        SilentStop{"InTheKeyWaitShellTouchesNothing", "xterm", Phase::kKey, false},
        SilentStop{"DumbTerminalAtAPromptShellSetsItsOwn", "dumb", Phase::kAnswer, true},
        SilentStop{"DumbTerminalInTheKeyWaitShellSetsItsOwn", "dumb", Phase::kKey, true},
        SilentStop{"AtAPromptThenBgThenFg", "xterm", Phase::kAnswer, true, true},
        SilentStop{"InTheKeyWaitThenBgThenFg", "xterm", Phase::kKey, true, true},
        SilentStop{"AtAPromptContinueIgnoredAtStart", "xterm", Phase::kAnswer, true, false, true},
        SilentStop{"InTheKeyWaitContinueIgnoredAtStart", "xterm", Phase::kKey, true, false, true}),
    ByName{});

// Continued after SIGSTOP, the program asks the terminal where its cursor is (ESC [ 6 n), and
// this terminal answers, as the test types it, with keys typed before the answer: where the answer
// is where the program left the cursor, the line is drawn again in place, from its own start, the
// prompt standing; elsewhere (below lines others wrote), the prompt and the line from the cursor's
// row. At the key wait, an answer at the end of the result draws nothing. The keys typed before
// the answer are taken after it, in order; the screen is 80 columns wide, the grade's row the 4th.
// A run of one exam, 4 typed at the grade's prompt or given as the grade, up to the key wait; then
// stopped by SIGSTOP and continued, the program asks the terminal where its cursor is.
void stop_and_continue(TerminalRun& run, Child& child, Phase phase) {
  if (phase == Phase::kAnswer) {
    ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
    ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
    run.terminal.type("4");
    ASSERT_TRUE(run.terminal.wait_for("4")) << run.terminal.screen();
  } else {
    ASSERT_NO_FATAL_FAILURE(run.answer({"1\n", "4\n"}));
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("4"));
  }
  child.send(SIGSTOP);
  ASSERT_TRUE(child.wait_stopped()) << "not stopped";
  child.fg();
  ASSERT_TRUE(run.terminal.wait_for("\x1b[6n")) << "no question:\n" << run.terminal.screen();
}

struct Answered {
  const char* name;
  Phase phase;
  std::string typed_then_answer;
  std::string drawn;  // right after the answer
  const char* mean;
  const char* after_it = "";  // what the screen shows behind the result
};

class AnsweredTest : public testing::TestWithParam<Answered> {};

TEST_P(AnsweredTest, DrawsWhereTheAnswerSaysAndKeepsTheKeysBeforeIt) {
  const Answered& c = GetParam();
  TerminalRun run;
  Child child(run.terminal, Job::kForeground);
  ASSERT_NO_FATAL_FAILURE(stop_and_continue(run, child, c.phase));
  run.terminal.type(c.typed_then_answer);
  if (!c.drawn.empty()) {
    ASSERT_TRUE(run.terminal.wait_for(c.drawn)) << "not drawn so:\n" << run.terminal.screen();
  }
  if (c.phase == Phase::kAnswer) {
    run.terminal.type("\n");
    ASSERT_NO_FATAL_FAILURE(run.reach_key_wait(c.mean));
    run.terminal.type("k");
  }
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with(std::string{kMeanLabel} + c.mean + c.after_it))
      << run.terminal.screen();
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "");
}

INSTANTIATE_TEST_SUITE_P(terminal, AnsweredTest,
                         testing::Values(Answered{"WhereTheCursorWasWithKeysBefore", Phase::kAnswer,
                                                  "7\x1b[D8\x1b[4;18R",
                                                  "\r\x1b[16C\x1b[J4"
                                                  "7\x1b[1D87\x1b[1D",
                                                  "487"},
                                         Answered{"BelowLinesOthersWrote", Phase::kAnswer,
                                                  "\x1b[7;1R",
                                                  "\r\x1b[J" + grade_prompt(1) + "\x1b[J4", "4"},
                                         Answered{"BehindTheResultAtTheKeyWait", Phase::kKey,
                                                  "\x1b[5;23Rk", "", "4", "\x1b[6n"}),
                         ByName{});

// A slow terminal (an ssh link of 0.7 s there and back): its answer to the question comes after
// the program has stopped waiting for it, in pieces, or not at all. No piece of it is typed into
// the line, and none is left in the terminal's input once the program has ended, for the shell
// to read. After the question each piece is typed once its pause has passed; at a prompt, the
// keys typed include the Enter and the key, so that the program may end before the answer.
struct Piece {
  int pause_ms;
  std::string bytes;
};

struct SlowAnswer {
  const char* name;
  Phase phase;
  std::vector<Piece> typed;  // after the question
  const char* mean;
};

class SlowAnswerTest : public testing::TestWithParam<SlowAnswer> {};

TEST_P(SlowAnswerTest, NeverReachesTheLineNorTheShell) {
  const SlowAnswer& c = GetParam();
  TerminalRun run;
  Child child(run.terminal, Job::kForeground);
  ASSERT_NO_FATAL_FAILURE(stop_and_continue(run, child, c.phase));
  for (const Piece& piece : c.typed) {
    pause_for(piece.pause_ms);
    run.terminal.type(piece.bytes);
  }
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with(std::string{kMeanLabel} + c.mean))
      << run.terminal.screen();
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "") << "left for the shell";
}

INSTANTIATE_TEST_SUITE_P(
    terminal, SlowAnswerTest,
    testing::Values(
        SlowAnswer{"LateAtAPrompt", Phase::kAnswer, {{0, "2\rk"}, {700, "\x1b[4;18R"}}, "42"},
        SlowAnswer{"LateAtTheKeyWait", Phase::kKey, {{0, "k"}, {700, "\x1b[5;23R"}}, "4"},
        SlowAnswer{"InPieces", Phase::kAnswer, {{0, "\x1b[4;1"}, {150, "8R"}, {0, "2\rk"}}, "42"},
        SlowAnswer{"InPiecesFarApart",
                   Phase::kAnswer,
                   {{0, "\x1b[4"}, {300, ";1"}, {300, "8R"}, {0, "2\rk"}},
                   "42"},
        SlowAnswer{
            "LateAndInPieces", Phase::kAnswer, {{0, "2\rk"}, {700, "\x1b[4;1"}, {150, "8R"}}, "42"},
        SlowAnswer{"None", Phase::kAnswer, {{0, "2\rk"}}, "42"}),
    ByName{});

// Stopped (SIGTSTP) while the answer may still come: the program reads it away before it gives the
// terminal back, and so the shell, which reads the terminal while the program is stopped, finds
// nothing of it there.
TEST(terminal, ALateAnswerIsReadBeforeAStop) {
  TerminalRun run;
  Child child(run.terminal, Job::kForeground);
  ASSERT_NO_FATAL_FAILURE(stop_and_continue(run, child, Phase::kAnswer));
  pause_for(600);  // past the program's wait for the answer
  child.send(SIGTSTP);
  pause_for(200);
  run.terminal.type("\x1b[4;18R");
  ASSERT_TRUE(child.wait_stopped()) << "not stopped";
  EXPECT_EQ(run.terminal.queued_input(), "") << "left for the shell";
  ASSERT_EQ(tcsetattr(run.terminal.slave(), TCSANOW, &run.before), 0);
  child.fg();
  ASSERT_TRUE(run.terminal.wait_settings(edits_lines))
      << "the line editor's settings are not back on";
  run.terminal.type("2\r");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("42"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "");
}

// The terminal's size changed (SIGWINCH) while a grade is typed: a change that leaves the width as
// it was, or a signal with no change at all, draws nothing; a new width draws the line again over
// the rows it took, from where it begins, the prompt standing. Where the rows may have been kept
// or wrapped again at the new width with the cursor left in one column either way, nothing tells
// which but the terminal: it is asked, and answers here as one that keeps its rows. The terminal
// tells no width at first: the program takes it as 80 columns, as the screen is.
struct Resized {
  const char* name;
  std::string typed;        // at the grade's prompt
  std::vector<int> widths;  // made so, one after the other; 0: SIGWINCH with no change
  std::string answer;       // typed once the program asks; "": it must not ask
  std::string drawn;        // all it writes meanwhile
};

class ResizedTest : public testing::TestWithParam<Resized> {};

TEST_P(ResizedTest, DrawsTheLineAgainOnlyAtANewWidth) {
  const Resized& c = GetParam();
  TerminalRun run;
  Child child(run.terminal, Job::kForeground);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  run.terminal.type(c.typed);
  ASSERT_TRUE(run.terminal.wait_for(c.typed.substr(c.typed.size() - 1))) << run.terminal.screen();
  const std::size_t shown = run.terminal.screen().size();
  for (const int width : c.widths) {
    if (width == 0) {
      child.send(SIGWINCH);
    } else {
      run.terminal.set_width(width);
    }
  }
  if (!c.answer.empty()) {
    ASSERT_TRUE(run.terminal.wait_for("\x1b[6n")) << "not asked:\n" << run.terminal.screen();
    run.terminal.type(c.answer);
  }
  // A key typed after all: what the program writes meanwhile comes before its echo.
  run.terminal.type("\x1b[D");
  ASSERT_TRUE(run.terminal.wait_for("\x1b[1D")) << run.terminal.screen();
  EXPECT_EQ(run.terminal.screen().substr(shown), c.drawn + "\x1b[1D");
  run.terminal.type("\n");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait(""));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

INSTANTIATE_TEST_SUITE_P(
    terminal, ResizedTest,
    testing::Values(Resized{"TenSignalsWithNoChange", "45", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "", ""},
                    Resized{"TheWidthItWasTakenToBe", "45", {80, 0, 80}, "", ""},
                    Resized{"ANewWidthTheLineOnOneRow", "45", {60}, "", "\r\x1b[16C\x1b[J45"},
                    Resized{"ANewWidthTheLineOnTwoRows",
                            std::string(99, '1') + "2",
                            {60},
                            "",
                            "\x1b[1A\r\x1b[16C\x1b[J" + std::string(99, '1') + "2"},
                    Resized{"ANewWidthTheRowsOfWhichDiffer",
                            std::string(99, '1') + "2",
                            {50},
                            "\x1b[5;37R",
                            "\x1b[6n\x1b[1A\r\x1b[16C\x1b[J" + std::string(99, '1') + "2"}),
    ByName{});

// Started in the background, the program stops before it touches the terminal, and stops again
// when continued there (bg); brought to the foreground, it takes the settings in force then as
// the user's and runs as if started there.
struct BackgroundStart {
  const char* name;
  int continued_in_the_background;
};

using BackgroundTest = TerminalRunTest<BackgroundStart>;

TEST_P(BackgroundTest, WaitsForTheForegroundBeforeTouchingTheTerminal) {
  Child child(run.terminal, Job::kBackground);
  for (int i = 0;; ++i) {
    ASSERT_TRUE(child.wait_stopped()) << "not stopped in the background";
    run.terminal.drain();
    EXPECT_EQ(run.terminal.screen(), "") << "written from the background";
    EXPECT_TRUE(same_settings(run.before, run.terminal.settings()));
    if (i == GetParam().continued_in_the_background) break;
    child.bg();
  }
  termios users = run.terminal.settings();
  users.c_cc[VERASE] = 127;
  ASSERT_EQ(tcsetattr(run.terminal.slave(), TCSANOW, &users), 0);
  users = run.terminal.settings();
  child.fg();
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n", "5\n"}));
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("5"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(run.terminal.screen(),
            std::string{kClear} +
                "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                "Vvedite kolichestvo examenov:1\r\nOcenka examena1:5\r\nVasha srednia ocenka:5");
  EXPECT_TRUE(same_settings(users, run.terminal.settings()));
  EXPECT_EQ(run.terminal.queued_input(), "");
}

INSTANTIATE_TEST_SUITE_P(terminal, BackgroundTest,
                         testing::Values(BackgroundStart{"ThenFg", 0},
                                         BackgroundStart{"ThenBgThenFg", 1},
                                         BackgroundStart{"ThenBgTwiceThenFg", 2}),
                         ByName{});

// A shell's kill of a stopped job sends the signal, then SIGCONT so that it is acted on: the
// program, stopped in the background, ends by that signal rather than stopping again, and the
// terminal is as it was.
TEST(terminal, KilledWhileStoppedInTheBackground) {
  TerminalRun run;
  Child child(run.terminal, Job::kBackground);
  ASSERT_TRUE(child.wait_stopped()) << "not stopped in the background";
  child.send(SIGTERM);
  child.send(SIGCONT);
  EXPECT_EQ(child.finish(), killed_by(SIGTERM));
  EXPECT_EQ(run.terminal.screen(), "");
  run.expect_as_found();
}

// Whoever started the program may have left SIGTTOU ignored: the system then lets a background
// job change the terminal, and so the program goes ahead from the background, until its first
// read of the terminal stops it (SIGTTIN), the user's settings back. In the foreground it goes on.
TEST(terminal, BackgroundStartWithSigttouIgnoredStopsAtItsFirstRead) {
  TerminalRun run;
  Child child(run.terminal, Job::kBackground, {SIGTTOU});
  ASSERT_TRUE(child.wait_stopped()) << "not stopped in the background";
  ASSERT_TRUE(run.terminal.wait_for(kCountPrompt)) << run.terminal.screen();
  EXPECT_TRUE(same_settings(run.before, run.terminal.settings()));
  child.fg();
  ASSERT_TRUE(run.terminal.wait_settings([&](const termios& t) {
    return t.c_cc[VSUSP] == disabled_char(run.terminal.slave());
  })) << "no line input";
  run.terminal.type("1\n");
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  run.terminal.type("5\n");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("5"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "");
}

// With SIGTTIN ignored as well, nothing can stop the program in the background: its reads of the
// terminal fail, which ends the input at once rather than retrying, and the terminal is left as
// it was.
TEST(terminal, BackgroundStartWithSigttouAndSigttinIgnoredEndsTheInput) {
  TerminalRun run;
  Child child(run.terminal, Job::kBackground, {SIGTTOU, SIGTTIN});
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(run.terminal.screen(), std::string{kClear} +
                                       "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                                       "Vvedite kolichestvo examenov:Vasha srednia ocenka:nan");
  run.expect_as_found();
}

// Line input at the edges of a terminal: the user's own settings, as stty makes them, and what a
// terminal or a hostile user sends. Each case is typed in one write at the prompt of a run of one
// exam; the mean tells what was read.
struct LineEdge {
  const char* name;
  void (*settings)(termios&);  // the user's, before the run; null: the test terminal's
  std::string typed;
  const char* mean;
};

class LineEdgeTest : public testing::TestWithParam<LineEdge> {};

TEST_P(LineEdgeTest, ReadsWhatTheLineShows) {
  const LineEdge& edge = GetParam();
  TerminalRun run;
  if (edge.settings != nullptr) run.set_up(edge.settings);
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  run.terminal.type(edge.typed);
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait(edge.mean));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "") << "left unread in the terminal's input";
}

constexpr cc_t kCtrlX = 0x18;

INSTANTIATE_TEST_SUITE_P(
    terminal, LineEdgeTest,
    testing::Values(
        // The terminal's own characters, where the user has put them, do their work; the
        // editor's own keys stay where the user put none.
        LineEdge{"KillCharacter", [](termios& set) { set.c_cc[VKILL] = kCtrlX; },
                 "12\x18"
                 "3\r",
                 "3"},
        LineEdge{"KillCharacterKeepsCtrlU", [](termios& set) { set.c_cc[VKILL] = kCtrlX; },
                 "12\x15"
                 "3\r",
                 "3"},
        LineEdge{"WordEraseCharacter", [](termios& set) { set.c_cc[VWERASE] = kCtrlX; },
                 "12\x18"
                 "3\r",
                 "3"},
        LineEdge{"WordEraseCharacterWithoutIexten",
                 [](termios& set) {
                   set.c_cc[VWERASE] = kCtrlX;
                   set.c_lflag &= ~tcflag_t{IEXTEN};
                 },
                 "12\x18"
                 "3\r",
                 "12"},
        LineEdge{"EraseCharacter", [](termios& set) { set.c_cc[VERASE] = '#'; }, "12#3\r", "13"},
        LineEdge{"EndOfFileCharacter", [](termios& set) { set.c_cc[VEOF] = kCtrlX; }, "\x18", "0"},
        LineEdge{"LiteralNextCharacter", [](termios& set) { set.c_cc[VLNEXT] = kCtrlX; },
                 "1\x18\x15"
                 "2\r",
                 "1"},
        LineEdge{"LiteralNextByDefault", nullptr,
                 "1\x16\x15"
                 "2\r",
                 "1"},
        // After the literal-next key the signal keys are keys too, and an Esc is that one byte,
        // whatever came with it.
        LineEdge{"LiteralNextInterrupt", nullptr,
                 "1\x16\x03"
                 "2\r",
                 "1"},
        LineEdge{"LiteralNextQuit", nullptr,
                 "1\x16\x1c"
                 "2\r",
                 "1"},
        LineEdge{"LiteralNextEscapeThenEnter", nullptr, "1\x16\x1b\r", "1"},
        // The end-of-line characters end the line as Enter does.
        LineEdge{"EndOfLineCharacter", [](termios& set) { set.c_cc[VEOL] = 0x0e; }, "12\x0e", "12"},
        LineEdge{"SecondEndOfLineCharacter", [](termios& set) { set.c_cc[VEOL2] = 0x0e; }, "12\x0e",
                 "12"},
        // A character set to undef is none: Ctrl+@ (NUL) is then typed like any other control
        // key, and the editor's own key for that work stays.
        LineEdge{"UndefinedWordErase",
                 [](termios& set) { set.c_cc[VWERASE] = static_cast<cc_t>(_POSIX_VDISABLE); },
                 std::string("12\x00"
                             "3\r",
                             5),
                 "12"},
        LineEdge{"UndefinedLiteralNext",
                 [](termios& set) { set.c_cc[VLNEXT] = static_cast<cc_t>(_POSIX_VDISABLE); },
                 std::string("1\x00\x15"
                             "2\r",
                             5),
                 "2"},
        // Sequences taken whole, by their grammar: nothing of them goes into the answer.
        LineEdge{"OldMouseReport", nullptr,
                 "\x1b[M 15"
                 "7\r",
                 "7"},
        LineEdge{"ControlSequenceLongerThanAnyKey", nullptr,
                 "\x1b[1;1;1;1;1;1;1;1;1;1;1;1~"
                 "7\r",
                 "7"},
        LineEdge{"OperatingSystemCommandReply", nullptr,
                 "\x1b]11;rgb:0000/0000/0000\x07"
                 "7\r",
                 "7"},
        LineEdge{"DeviceControlStringReply", nullptr,
                 "\x1bP1$r0 q\x1b\\"
                 "7\r",
                 "7"},
        LineEdge{"ApplicationProgramCommand", nullptr,
                 "\x1b_15\x1b\\"
                 "7\r",
                 "7"},
        // The keypad left in application mode types its digits, and its Enter ends the line.
        LineEdge{"KeypadInApplicationMode", nullptr, "\x1bOr\x1bOs\x1bOM", "23"},
        // Escape and a key right after it, within the wait: the line is cleared, and the key is
        // not lost.
        LineEdge{"EscapeAndAKeyWithinTheWait", nullptr,
                 "12\x1b"
                 "5\r",
                 "5"}),
    ByName{});

void echo_off(termios& t) {
  t.c_lflag &= ~tcflag_t{ECHO};
}

// With the terminal's ECHO off (stty -echo), nothing typed shows, as at the terminal's own line
// editing: the prompts follow one another on the row.
TEST(terminal, NothingTypedShowsWhereTheUserHasTheEchoOff) {
  TerminalRun run;
  run.set_up(echo_off);
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n", "5\n"}));
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("5"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(run.terminal.screen(),
            std::string{kClear} + header("\r\n") + grade_prompt(1) + kMeanLabel + "5");
  run.expect_as_found();
}

// A suspend key the user has put on another key than Ctrl+Z stops the program while a line is
// typed, as the terminal's own line editing would; continued, it goes on with the line.
TEST(terminal, ASuspendKeyOfTheUsersOwnStopsTheProgram) {
  TerminalRun run;
  termios users = run.terminal.settings();
  users.c_cc[VSUSP] = kCtrlX;
  ASSERT_EQ(tcsetattr(run.terminal.slave(), TCSANOW, &users), 0);
  run.before = run.terminal.settings();
  Child child(run.terminal, Job::kForeground);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  run.terminal.type("4");
  ASSERT_TRUE(run.terminal.wait_for("4")) << run.terminal.screen();
  run.terminal.type("\x18");  // the terminal's driver drops what is not yet read, as for Ctrl+C
  ASSERT_TRUE(child.wait_stopped()) << "not stopped by the suspend key";
  EXPECT_TRUE(same_settings(run.before, run.terminal.settings()));
  child.fg();
  ASSERT_TRUE(run.terminal.wait_settings(edits_lines))
      << "the line editor's settings are not back on";
  run.terminal.type("5\r");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("45"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

// Where the output finds no room while no line is read, the signal keys are the terminal's until
// the program reads the next line; then they are the line editor's again, and the literal-next key
// takes Ctrl+C as it is. The user's echo is off, so that only the prompts are written: they find
// the terminal full while the test does not read what it shows.
TEST(terminal, TheSignalKeysAreTheEditorsAgainOnceTheOutputHasRoom) {
  TerminalRun run;
  run.set_up(echo_off);
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"3000\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  ASSERT_TRUE(run.terminal.wait_settings(edits_lines)) << "no line editor";
  run.terminal.type(repeated("5\n", 2999));
  const auto deadline = std::chrono::steady_clock::now() + kHangTimeout;
  for (;;) {
    const termios now = run.terminal.settings();  // read without taking what the terminal shows
    if ((now.c_lflag & ISIG) != 0 && now.c_cc[VSUSP] == run.before.c_cc[VSUSP]) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "the signal keys are not the terminal's while the output waits";
    pause_for(10);
  }
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(3000))) << "the run does not go on";
  EXPECT_TRUE(run.terminal.wait_settings(edits_lines)) << "the editor's settings are not back";
  run.terminal.type(
      "4\x16\x03"
      "\r");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("4.999667"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  run.expect_as_found();
}

// A paste far longer than a line can hold: the line takes what fits, and the bell rings for the
// keys refused, once for the paste, not once for each.
TEST(terminal, APasteTooLongForTheLineRingsTheBellOnce) {
  TerminalRun run;
  Child child(run.terminal);
  ASSERT_NO_FATAL_FAILURE(run.answer({"1\n"}));
  ASSERT_TRUE(run.terminal.wait_for(grade_prompt(1))) << run.terminal.screen();
  run.terminal.type(std::string(5000, '7'));
  ASSERT_TRUE(run.terminal.wait_for("\a")) << "no bell";
  run.terminal.type(
      "\x15"
      "3\r");
  ASSERT_NO_FATAL_FAILURE(run.reach_key_wait("3"));
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  const std::string& shown = run.terminal.screen();
  const auto bells = std::count(shown.begin(), shown.end(), '\a');
  EXPECT_GE(bells, 1);
  EXPECT_LT(bells, 10) << "the bell rang for each key refused";
  run.expect_as_found();
}

// What was typed before the program asked for it is kept: the answers typed ahead are read at
// their prompts, where the line editor shows each as it takes it, and the rest of the line, not
// yet ended, is the key.
TEST(terminal, TypedAheadAnswersAndKeyAreKept) {
  TerminalRun run;
  run.terminal.type("2\n4\n5\nk");
  // The terminal takes typed keys in on its own time; they are typed ahead once it has echoed them.
  ASSERT_TRUE(run.terminal.wait_for("2\r\n4\r\n5\r\nk")) << run.terminal.screen();
  Child child(run.terminal);
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_TRUE(run.terminal.screen().ends_with(
      "examenov:2\r\nOcenka examena1:4\r\nOcenka examena2:5\r\nVasha srednia ocenka:4.5"))
      << run.terminal.screen();
  run.expect_as_found();
  EXPECT_EQ(run.terminal.queued_input(), "");
}

// Output redirected, input at the terminal: the screen clear goes to the terminal itself, and
// the pipe gets exactly the dialogue text.
TEST(terminal, ClearGoesToTheTerminalWhenOutputIsRedirected) {
  TerminalRun run;
  Child child(run.terminal, Output::kPipe);
  ASSERT_TRUE(child.wait_output(header())) << child.output();
  run.terminal.type("2\n");
  ASSERT_TRUE(child.wait_output(grade_prompt(1))) << child.output();
  run.terminal.type("4\n");
  ASSERT_TRUE(child.wait_output(grade_prompt(2))) << child.output();
  run.terminal.type("5\n");
  ASSERT_TRUE(run.terminal.wait_settings(waits_for_key)) << "no key wait";
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(child.output(), dialogue(2, "4.5"));
  EXPECT_EQ(run.terminal.screen(), std::string{kClear} + "2\r\n4\r\n5\r\n");
  run.expect_as_found();
}

// Output on a terminal that is not the program's controlling one (another window's, say), input
// at the controlling terminal: the screen clear goes to the output's terminal, with the dialogue;
// the controlling terminal shows the echo of what is typed there, and is not cleared.
TEST(terminal, ClearGoesToTheOutputsTerminalWhenThatIsAnother) {
  TerminalRun run;
  Terminal output;
  Child child(run.terminal, output);
  ASSERT_TRUE(output.wait_for(kCountPrompt)) << output.screen();
  run.terminal.type("1\n");
  ASSERT_TRUE(output.wait_for(grade_prompt(1))) << output.screen();
  run.terminal.type("5\n");
  ASSERT_TRUE(output.wait_for(std::string{kMeanLabel} + "5")) << output.screen();
  ASSERT_TRUE(run.terminal.wait_settings(waits_for_key)) << "no key wait";
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(0));
  output.drain();
  EXPECT_EQ(output.screen(),
            std::string{kClear} + header("\r\n") + grade_prompt(1) + kMeanLabel + "5");
  EXPECT_EQ(run.terminal.screen(), "1\r\n5\r\n");
  run.expect_as_found();
}

// Answers from a pipe, output at the terminal: what shows at the terminal shows at once, so the
// mean is on the screen while the program waits for its key, read from the pipe.
TEST(terminal, MeanShowsBeforeTheKeyWhenTheAnswersComeFromAPipe) {
  TerminalRun run;
  Child child(run.terminal, Output::kTerminal, Input::kPipe);
  ASSERT_TRUE(child.write("2\n4\n5\n"));
  ASSERT_TRUE(run.terminal.wait_for(std::string{kMeanLabel} + "4.5"))
      << "the mean is not shown before the key:\n"
      << run.terminal.screen();
  ASSERT_TRUE(child.wait_input_taken());
  ASSERT_TRUE(child.write("k"));
  EXPECT_EQ(child.finish(), exited(0));
  EXPECT_EQ(run.terminal.screen(),
            std::string{kClear} +
                "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                "Vvedite kolichestvo examenov:Ocenka examena1:Ocenka examena2:"
                "Vasha srednia ocenka:4.5");
  run.expect_as_found();
}

// The screen is cleared only at a terminal whose type says it interprets escape sequences, and
// that holds where the clear goes to the terminal itself as well. Everything is typed ahead, so
// the screen is the echo, then the clear or nothing, then the dialogue; at a terminal that moves
// its cursor, the line editor shows each answer again as it takes it, at its prompt when the
// output is on the terminal.
struct TerminalType {
  const char* name;
  const char* term;  // the program's TERM; null: not set
  Output output;
  bool cleared;
};

class TerminalTypeTest : public testing::TestWithParam<TerminalType> {};

TEST_P(TerminalTypeTest, ClearsOnlyATerminalThatInterpretsEscapes) {
  const TerminalType& type = GetParam();
  TerminalRun run(type.term);
  run.terminal.type("1\n5\nk");
  // Typed ahead only once the terminal has taken the keys in and echoed them, before the program
  // turns the echo off; else the last of them may never be echoed.
  ASSERT_TRUE(run.terminal.wait_for("1\r\n5\r\nk")) << run.terminal.screen();
  Child child(run.terminal, type.output);
  EXPECT_EQ(child.finish(), exited(0));
  std::string shown;
  if (type.output == Output::kTerminal) {
    shown = type.cleared ? "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                           "Vvedite kolichestvo examenov:1\r\nOcenka examena1:5\r\n"
                           "Vasha srednia ocenka:5"
                         : "Vasha perv programma\r\nvisiliaet srednuu ocenku\r\n"
                           "Vvedite kolichestvo examenov:Ocenka examena1:"
                           "Vasha srednia ocenka:5";
  } else if (type.cleared) {
    shown = "1\r\n5\r\n";
  }
  EXPECT_EQ(run.terminal.screen(), "1\r\n5\r\nk" + std::string{type.cleared ? kClear : ""} + shown);
  run.expect_as_found();
}

INSTANTIATE_TEST_SUITE_P(
    terminal, TerminalTypeTest,
    testing::Values(TerminalType{"Xterm", "xterm", Output::kTerminal, true},
                    TerminalType{"Dumb", "dumb", Output::kTerminal, false},
                    TerminalType{"TermUnset", nullptr, Output::kTerminal, false},
                    TerminalType{"TermEmpty", "", Output::kTerminal, false},
                    TerminalType{"XtermOutputRedirected", "xterm", Output::kPipe, true},
                    TerminalType{"DumbOutputRedirected", "dumb", Output::kPipe, false}),
    ByName{});

// Output closed, input at the terminal: the terminal opened for the screen clear must not take
// the free descriptor 1, or the dialogue would reach the screen and the lost output go unnoticed.
TEST(terminal, ClosedOutputStaysClosedWhenTheTerminalIsOpenedToClear) {
  TerminalRun run;
  Child child(run.terminal, Output::kClosed);
  ASSERT_TRUE(run.terminal.wait_for(kClear)) << run.terminal.screen();
  run.terminal.type("1\n");
  run.terminal.type("5\n");
  ASSERT_TRUE(run.terminal.wait_settings(waits_for_key)) << "no key wait";
  run.terminal.type("k");
  EXPECT_EQ(child.finish(), exited(1));
  EXPECT_EQ(run.terminal.screen(), std::string{kClear} + "1\r\n5\r\n");
  run.expect_as_found();
}

}  // namespace
}  // namespace e2e
