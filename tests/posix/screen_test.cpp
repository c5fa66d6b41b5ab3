// The built program as a person sees it: in a pane of a real terminal emulator, 80 by 24 cells,
// started from a shell whose earlier output fills the screen. The test types as a person does,
// each answer once its prompt is on the screen, and checks the screen as it ends up, the shell's
// terminal settings before and after, and what the shell would read next.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "posix/tmux_pane.h"
#include "support/dialogue_text.h"
#include "support/named_cases.h"
#include "support/terminal_scenarios.h"

namespace e2e {
namespace {

using namespace support;  // the dialogue's text and the cases every system runs

using support::PrintTo;  // so that a case of this file prints by its name

// The whole screen: `top`, then blank rows.
std::vector<std::string> screen_of(std::vector<std::string> top) {
  top.resize(kPaneHeight);
  return top;
}

// The rows `text` takes from the first column of a screen `width` columns wide, each without its
// trailing blanks; one, empty, for no text.
std::vector<std::string> rows_at(const std::string& text, int width) {
  std::vector<std::string> rows;
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t at = 0; at < text.size() || rows.empty(); at += w) {
    const std::string piece = at < text.size() ? text.substr(at, w) : "";
    rows.push_back(piece.substr(0, piece.find_last_not_of(' ') + 1));
  }
  return rows;
}

// The screen asks for an answer with `prompt`: the prompt ends the cursor's row, and the cursor
// waits right behind it.
bool asks(const Screen& screen, std::string_view prompt) {
  const std::string& row = screen.lines[static_cast<std::size_t>(screen.cursor_y)];
  return !screen.ended && row.ends_with(prompt) && screen.cursor_x == static_cast<int>(row.size());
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

// Polls until the pane shows exactly `top` on a blank screen, the cursor at `x`, `y`, while
// the program still runs.
testing::AssertionResult shows(Pane& pane, const std::vector<std::string>& top, int x, int y) {
  const Screen wanted{screen_of(top), x, y, false};
  Screen last;
  if (pane.wait_until(
          [&](const Screen& s) {
            return s.lines == wanted.lines && s.cursor_x == x && s.cursor_y == y && !s.ended;
          },
          last)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the pane shows" << testing::PrintToString(last)
                                     << "instead of" << testing::PrintToString(wanted);
}

// Waits until the run is over, then: the screen is exactly `top`, the cursor at `x`, `y`.
testing::AssertionResult ends_showing(Pane& pane, const std::vector<std::string>& top, int x,
                                      int y) {
  const Screen wanted{screen_of(top), x, y, true};
  Screen last;
  if (!pane.wait_until([](const Screen& s) { return s.ended; }, last)) {
    return testing::AssertionFailure() << "the run did not end:" << testing::PrintToString(last);
  }
  if (last.lines == wanted.lines && last.cursor_x == x && last.cursor_y == y) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the pane ends showing" << testing::PrintToString(last)
                                     << "instead of" << testing::PrintToString(wanted);
}

// What the shell around the program meets once it has ended normally: status 0, its terminal
// settings as it had them, and no byte of the program's input left over.
void expect_clean_ending(Pane& pane) {
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
  EXPECT_EQ(pane.file("left"), "") << "left in the terminal's input for the shell";
}

// The typical run, step by step: the earlier text is cleared, the title fills rows 1 and 2, each
// prompt is on the screen before it is answered, the mean stays visible while the program waits
// for a key with the cursor right behind it, and the key is not shown.
TEST(screen, ShowsTheDialogueLineByLine) {
  Pane pane;
  std::vector<std::string> top{kTitle1, kTitle2, std::string{kCountPrompt}};
  ASSERT_TRUE(shows(pane, top, 29, 2));
  const char* const answers[] = {"3", "5", "4", "4"};
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    pane.type(answers[i]);
    pane.press("Enter");
    top.back() += answers[i];
    top.push_back(i + 1 < std::size(answers) ? prompt_for(i + 1) : typical_run_rows().back());
    ASSERT_TRUE(shows(pane, top, static_cast<int>(top.back().size()), static_cast<int>(i) + 3));
  }
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  ASSERT_TRUE(shows(pane, top, 29, 6)) << "changed during the key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, top, 29, 6));
  expect_clean_ending(pane);
}

// The key named as the table of scenarios names it, as tmux names it.
std::string tmux_key(const std::string& name) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"Backspace", "BSpace"}, {"Delete", "DC"}, {"Ctrl+", "C-"}};
  for (const auto& [ours, tmux] : kNames) {
    if (name.starts_with(ours)) return tmux + name.substr(std::string_view{ours}.size());
  }
  return name;
}

void take(Pane& pane, const Typing& step) {
  if (step.is_key) {
    pane.press(tmux_key(step.value));
  } else {
    pane.type(step.value);
  }
}

// Types each answer once its prompt is at the cursor.
void answer_each(Pane& pane, const std::vector<ScenarioAnswer>& answers) {
  for (const ScenarioAnswer& answer : answers) {
    Screen last;
    ASSERT_TRUE(pane.wait_until([&](const Screen& s) { return asks(s, answer.prompt); }, last))
        << "no prompt " << answer.prompt << " at the cursor:" << testing::PrintToString(last);
    for (const Typing& step : answer.typing) take(pane, step);
  }
}

// The screen's top rows: the title, then `rows`.
std::vector<std::string> below_the_title(const std::vector<std::string>& rows) {
  std::vector<std::string> top{kTitle1, kTitle2};
  top.insert(top.end(), rows.begin(), rows.end());
  return top;
}

class ScenarioTest : public testing::TestWithParam<TerminalScenario> {};

// The table every terminal runs (support/terminal_scenarios.h): each answer typed once its prompt
// is at the cursor, the screen at the key wait, then a key that ends the run, taken whole and not
// shown; the shell gets its terminal back as it was.
TEST_P(ScenarioTest, ShowsTheDialogueAndEndsAtAnyKey) {
  const TerminalScenario& run = GetParam();
  Pane pane;
  ASSERT_NO_FATAL_FAILURE(answer_each(pane, run.answers));
  const std::vector<std::string> top = below_the_title(run.shown);
  const int x = static_cast<int>(top.back().size());
  const int y = static_cast<int>(top.size()) - 1;
  ASSERT_TRUE(shows(pane, top, x, y));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  take(pane, run.ending);
  EXPECT_TRUE(ends_showing(pane, top, x, y));
  expect_clean_ending(pane);
}

INSTANTIATE_TEST_SUITE_P(screen, ScenarioTest, testing::ValuesIn(terminal_scenarios()), ByName{});

// A signal from outside ends the program by that signal, while it reads a line or while it waits
// for the key; either way the shell gets its terminal back exactly as it was. So does each signal
// whose default action ends a process, from outside or a fault, with a shell that repairs nothing
// after its child (sh -c). In a sanitized build the sanitizer's own handler, there first, takes
// SIGSEGV once the terminal is restored, and ends the program its own way.
enum class Phase { kLine, kKey };

struct Signal {
  std::string name;
  Phase phase;
  int number;
  bool sanitizer_takes = false;
};

std::vector<Signal> signal_runs() {
  struct Sent {
    const char* name;
    int number;
    bool sanitizer_takes = false;
  };
  const std::vector<Sent> sent {
    {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigusr1", SIGUSR1}, {"Sigalrm", SIGALRM},
#if defined(SIGRTMIN) && defined(SIGRTMAX)
        {"FirstRealTime", first_real_time_signal()},
#endif
        {"Sigabrt", SIGABRT}, {
      "Sigsegv", SIGSEGV, true
    }
  };
  std::vector<Signal> runs;
  for (const Sent& signal : sent) {
    runs.push_back({std::string{signal.name} + "AtALine", Phase::kLine, signal.number,
                    signal.sanitizer_takes});
    runs.push_back({std::string{signal.name} + "AtTheKeyWait", Phase::kKey, signal.number,
                    signal.sanitizer_takes});
  }
  return runs;
}

class SignalTest : public testing::TestWithParam<Signal> {};

TEST_P(SignalTest, LeavesTheTerminalAsItWas) {
  const Signal& signal = GetParam();
  Pane pane;
  const std::vector<std::string> top{kTitle1, kTitle2, std::string{kCountPrompt}};
  ASSERT_TRUE(shows(pane, top, 29, 2));
  if (signal.phase == Phase::kLine) {
    pane.type("3");
    pane.press("Enter");
    ASSERT_TRUE(shows(
        pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:3", "Ocenka examena1:"}, 16, 3));
    // The suspend key is off now, so the settings are the program's to put back.
    ASSERT_EQ(pane.settings().c_cc[VSUSP], _POSIX_VDISABLE);
  } else {
    pane.type("0");
    pane.press("Enter");
    ASSERT_TRUE(shows(
        pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:0", "Vasha srednia ocenka:nan"}, 24,
        3));
    ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  }
  kill(pane.program(), signal.number);
  Screen last;
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last))
      << testing::PrintToString(last);
#ifdef SREDNIA_SANITIZED
  EXPECT_EQ(pane.exit_status(), signal.sanitizer_takes ? 86 : 128 + signal.number);
#else
  EXPECT_EQ(pane.exit_status(), 128 + signal.number);
#endif
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
}

INSTANTIATE_TEST_SUITE_P(screen, SignalTest, testing::ValuesIn(signal_runs()), ByName{});

// Job control in an interactive shell: the program stopped from outside at a prompt or at the
// key wait, by SIGTSTP or by SIGSTOP (which it is not told of), or started in the background,
// and then brought back with fg, goes on where it was as if nothing had happened: the line being
// typed or the result shown again, the program's own settings back on; a background run touches
// the terminal only once it is in the foreground. The shell's own settings (those of its line
// editor) are never taken for the user's.
enum class Stop {
  kAtAPrompt,         // kill while a grade is being typed
  kAtTheKeyWait,      // kill during the key wait
  kInTheBackground,   // started with &, stopped before it shows anything
  kBackgroundThenBg,  // the same, then continued with bg, still in the background
};

struct JobControl {
  std::string name;
  const char* shell;
  Stop stop;
  int signal;  // the one the test stops it by, at a prompt or at the key wait
};

class JobControlTest : public testing::TestWithParam<JobControl> {};

// The state of process `pid` as the system shows it: R, S, T (stopped), ...; 0 once it is gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? 0 : line[name_end + 2];
}

// How often the process has been switched out so far: it grows each time a stopped process is
// continued and runs, whatever state it is in when it is looked at.
long switches_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long switches = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:")) {
      switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return switches;
}

// Waits until the process is stopped; with `switches_before` given, only a stop that comes
// after it has run again counts, not the stop it was in before it was continued.
testing::AssertionResult becomes_stopped(pid_t pid, long switches_before = -1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char state = 0;
  while ((state = process_state(pid)) != 'T' ||
         (switches_before >= 0 && switches_of(pid) == switches_before)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return testing::AssertionFailure() << "not stopped; state " << (state == 0 ? '-' : state);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testing::AssertionSuccess();
}

// Waits until the process has ended: gone, or a zombie whose parent has not taken its status.
testing::AssertionResult has_ended(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char state = 0;
  while ((state = process_state(pid)) != 0 && state != 'Z') {
    if (std::chrono::steady_clock::now() >= deadline) {
      return testing::AssertionFailure() << "process " << pid << " still runs; state " << state;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testing::AssertionSuccess();
}

// The row the cursor is on.
const std::string& cursor_row(const Screen& s) {
  return s.lines[static_cast<std::size_t>(s.cursor_y)];
}

// The shell asks for a command: its prompt ends the cursor's row.
bool at_shell_prompt(const Screen& s) {
  return asks(s, "$>");
}

// In a pane with an interactive shell: `setup` run there first, as a user types it (stty, printf;
// none where empty), the shell's settings recorded, the program run from it in the foreground
// (through sh -c, which records its process id and becomes the program), once its first prompt
// shows. Gives the program's process id.
pid_t run_from_the_shell(Pane& pane, const std::string& setup = "") {
  const std::string binary = std::string{"'"} + SREDNIA_BINARY + "'";
  Screen last;
  EXPECT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type((setup.empty() ? "" : setup + "; ") +
            "stty -g >before; sh -c 'echo $$ >pid; exec \"$0\"' " + binary);
  pane.press("Enter");
  const pid_t program = pane.program();
  EXPECT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  return program;
}

// Once the run has ended and the shell asks for a command: the shell makes the rest of its
// records (the exit status, its settings after the run), and the screen says the run is over.
void end_in_the_shell(Pane& pane) {
  Screen last;
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("echo $? >status; stty -g >after; printf '\\033]2;srednia-run-ended\\033\\\\'");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last))
      << testing::PrintToString(last);
}

// The key ends a run started from the pane's shell, which then meets what a clean ending
// leaves: status 0, and its terminal settings as it had them.
void key_ends_the_run_in_the_shell(Pane& pane) {
  pane.type("k");
  ASSERT_NO_FATAL_FAILURE(end_in_the_shell(pane));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
}

TEST_P(JobControlTest, GoesOnWhereItWasOnceInTheForeground) {
  const Stop stop = GetParam().stop;
  const std::string binary = std::string{"'"} + SREDNIA_BINARY + "'";
  Pane pane(Start{.shell = GetParam().shell});
  Screen last;
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  const bool background = stop == Stop::kInTheBackground || stop == Stop::kBackgroundThenBg;
  if (background) {
    pane.type("stty -g >before; " + binary + " & echo $! >pid");
  } else {
    pane.type("stty -g >before; sh -c 'echo $$ >pid; exec \"$0\"' " + binary);
  }
  pane.press("Enter");
  const pid_t program = pane.program();

  if (background) {
    ASSERT_TRUE(becomes_stopped(program));
    if (stop == Stop::kBackgroundThenBg) {
      ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
      const long switches = switches_of(program);
      pane.type("bg");
      pane.press("Enter");
      // Continued, it must stop again at once rather than take the terminal from the shell.
      ASSERT_TRUE(pane.wait_until([](const Screen& s) { return cursor_row(s) == "$>"; }, last))
          << testing::PrintToString(last);
      ASSERT_TRUE(becomes_stopped(program, switches));
    }
    ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
    for (const std::string& row : last.lines) {
      EXPECT_EQ(row.find("Vasha"), std::string::npos) << "shown from the background";
    }
    pane.type("fg");
    pane.press("Enter");
    // Brought back, it starts from the beginning: the screen cleared, the count asked for, and
    // what is typed echoed as at any prompt.
    ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
    pane.type("2");
    pane.press("Enter");
    ASSERT_TRUE(shows(
        pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:2", "Ocenka examena1:"}, 16, 3));
    pane.type("4");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(2)); }, last))
        << testing::PrintToString(last);
  } else {
    ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
    pane.type("2");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(1)); }, last))
        << testing::PrintToString(last);
    if (stop == Stop::kAtTheKeyWait) {
      pane.type("4");
      pane.press("Enter");
      ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(2)); }, last))
          << testing::PrintToString(last);
      pane.type("4");
      pane.press("Enter");
      ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
    } else {
      pane.type("5");
      ASSERT_TRUE(
          pane.wait_until([](const Screen& s) { return asks(s, "Ocenka examena1:5"); }, last))
          << testing::PrintToString(last);
    }
    kill(program, GetParam().signal);
    ASSERT_TRUE(becomes_stopped(program));
    ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
    pane.type("fg");
    // Stopped by SIGSTOP, the program could not put the user's settings back: a shell that puts
    // none of its own back reads the command in the program's settings, where Enter gives CR
    // (as it must at the key wait), and the line is ended with Ctrl+J.
    pane.press(GetParam().signal == SIGSTOP ? "C-j" : "Enter");
    if (stop == Stop::kAtAPrompt) {
      // The grade is still being typed, shown again below the shell's lines, and read by the line
      // editor with the suspend key off again: Backspace is the editor's.
      ASSERT_TRUE(pane.wait_settings([](const termios& t) {
        return edits_lines(t) && t.c_cc[VSUSP] == _POSIX_VDISABLE;
      })) << "the suspend key is not off";
      ASSERT_TRUE(
          pane.wait_until([](const Screen& s) { return asks(s, "Ocenka examena1:5"); }, last))
          << "the line is not shown again:" << testing::PrintToString(last);
      pane.press("BSpace");
      pane.type("4");
      pane.press("Enter");
      ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(2)); }, last))
          << testing::PrintToString(last);
    }
  }
  if (stop != Stop::kAtTheKeyWait) {
    // Ctrl+Z and Enter still end the input: the second grade counts as the first.
    pane.press("C-z Enter");
  }
  // The mean at the cursor; stopped at the key wait, it is shown again below the shell's lines,
  // so that the user sees it before pressing the key.
  ASSERT_TRUE(
      pane.wait_until([](const Screen& s) { return asks(s, "Vasha srednia ocenka:4"); }, last))
      << testing::PrintToString(last);
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");  // one key, no Enter, ends the run
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last))
      << "the key did not end the run:" << testing::PrintToString(last);
  // The key is not shown: the shell's prompt follows the mean.
  EXPECT_EQ(cursor_row(last), "Vasha srednia ocenka:4$>") << testing::PrintToString(last);
  ASSERT_NO_FATAL_FAILURE(end_in_the_shell(pane));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
}

// In a shell with a line editor of its own, whose settings are not the user's, and in one
// without, which puts back no settings of its own after a job.
std::vector<JobControl> job_control_runs() {
  std::vector<JobControl> runs;
  for (const auto& [shell_name, shell] :
       {std::pair{"Bash", "bash --norc --noprofile -i"}, std::pair{"PlainSh", "dash -i"}}) {
    for (const auto& [name, stop, signal] :
         {std::tuple{"StoppedAtAPromptThenFg", Stop::kAtAPrompt, SIGTSTP},
          std::tuple{"StoppedAtTheKeyWaitThenFg", Stop::kAtTheKeyWait, SIGTSTP},
          std::tuple{"SigstopAtAPromptThenFg", Stop::kAtAPrompt, SIGSTOP},
          std::tuple{"SigstopAtTheKeyWaitThenFg", Stop::kAtTheKeyWait, SIGSTOP},
          std::tuple{"StartedInTheBackgroundThenFg", Stop::kInTheBackground, 0},
          std::tuple{"StartedInTheBackgroundThenBgThenFg", Stop::kBackgroundThenBg, 0}}) {
      runs.push_back({std::string{shell_name} + "_" + name, shell, stop, signal});
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(screen, JobControlTest, testing::ValuesIn(job_control_runs()), ByName{});

// Stopped at the shell (SIGTSTP, as a suspend key of the user's gives it) and brought back with
// fg, the shell's lines below what the program showed: the prompt and the line are drawn again
// below them, whole, the cursor where it was on any row of a wrapped line; at the key wait, the
// result row, and of a row longer than the program keeps, its last rows as they stand, each whole
// from its first column. Editing goes on there.
struct ShellStop {
  const char* name;
  std::string count_line;  // typed at the count's prompt, then Enter
  std::string typed;       // then at the grade's, with `keys`, leaving the cursor at `cursor`;
  std::string keys;        // "": the key wait is reached
  std::size_t cursor;
};

class ShellStopTest : public testing::TestWithParam<ShellStop> {};

// Polls until the last rows of the screen that are not blank are the last rows of `rows`, at
// least `at_least` of them, the cursor at `x` on the row `from_last` rows above the last of them.
testing::AssertionResult ends_with_rows(Pane& pane, const std::vector<std::string>& rows,
                                        std::size_t at_least, int x, std::size_t from_last) {
  Screen last;
  const auto right = [&](const Screen& s) {
    std::size_t end = s.lines.size();
    while (end > 0 && s.lines[end - 1].empty()) --end;
    std::size_t matched = 0;
    while (matched < rows.size() && matched < end &&
           s.lines[end - 1 - matched] == rows[rows.size() - 1 - matched]) {
      ++matched;
    }
    return matched >= at_least && s.cursor_x == x &&
           s.cursor_y == static_cast<int>(end - 1 - from_last) && !s.ended;
  };
  if (pane.wait_until(right, last)) return testing::AssertionSuccess();
  std::ostringstream rows_wanted;
  for (const std::string& row : rows) rows_wanted << "|" << row << "\n";
  return testing::AssertionFailure() << "the pane shows" << testing::PrintToString(last)
                                     << "not ending with (at least " << at_least << " of)\n"
                                     << rows_wanted.str() << "the cursor at column " << x << ", "
                                     << from_last << " rows above the last";
}

TEST_P(ShellStopTest, DrawsTheRowAgainBelowTheShellsLines) {
  const ShellStop& c = GetParam();
  Pane pane(Start{.shell = "bash --norc --noprofile -i"});
  const pid_t program = run_from_the_shell(pane);
  ASSERT_FALSE(HasFailure());
  pane.type(c.count_line);
  pane.press("Enter");
  Screen last;
  std::vector<std::string> rows;
  std::size_t at_least = 0;
  std::size_t at = 0;  // the cursor's column, from the row's start
  if (c.typed.empty()) {
    ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
    const std::string row = grade_prompts(std::stoi(c.count_line)) + kMeanLabel + "5";
    rows = rows_at(row, kPaneWidth);
    at = row.size();
    // Of a row longer than it keeps (512 bytes, console::kKeptRowBytes), the program keeps the
    // last 256 at least: three whole rows of the pane.
    at_least = row.size() > 512 ? 3 : rows.size();
  } else {
    ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(1)); }, last))
        << testing::PrintToString(last);
    pane.type(c.typed);
    if (!c.keys.empty()) pane.press(c.keys);
    rows = rows_at(grade_prompt(1) + c.typed, kPaneWidth);
    at = grade_prompt(1).size() + c.cursor;
    at_least = rows.size();
  }
  const auto w = static_cast<std::size_t>(kPaneWidth);
  const std::size_t from_last = rows.size() - 1 - at / w;
  ASSERT_TRUE(ends_with_rows(pane, rows, rows.size(), static_cast<int>(at % w), from_last));
  kill(program, SIGTSTP);
  ASSERT_TRUE(becomes_stopped(program));
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("fg");
  pane.press("Enter");
  ASSERT_TRUE(ends_with_rows(pane, rows, at_least, static_cast<int>(at % w), from_last))
      << "not drawn again below the shell's lines";
  if (!c.typed.empty()) {
    pane.type("9");
    std::string line = c.typed;
    line.insert(c.cursor, "9");
    rows = rows_at(grade_prompt(1) + line, kPaneWidth);
    ASSERT_TRUE(ends_with_rows(pane, rows, rows.size(), static_cast<int>((at + 1) % w),
                               rows.size() - 1 - (at + 1) / w));
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  }
  ASSERT_NO_FATAL_FAILURE(key_ends_the_run_in_the_shell(pane));
}

INSTANTIATE_TEST_SUITE_P(
    screen, ShellStopTest,
    testing::Values(
        ShellStop{"AWrappedLineTheCursorOnItsLastRow", "1", repeated("1234567890", 10), "", 100},
        ShellStop{"AWrappedLineTheCursorOnItsFirstRow", "1", repeated("1234567890", 10),
                  "Home Right Right", 2},
        ShellStop{"TheKeyWaitARowWiderThanThePane", "4 5 5 5 5", "", "", 0},
        ShellStop{"TheKeyWaitARowLongerThanIsKept", "40" + repeated(" 5", 40), "", "", 0}),
    ByName{});

// Stopped by SIGSTOP and continued by SIGCONT with no shell to write anything in between (sh -c
// runs the program, and no job control), the shell's settings put back meanwhile as a shell with a
// line editor would: the program takes up its own settings again, and the screen is as it was,
// row for row, the cursor where it was: a line of one row or wrapped onto more, the cursor on any
// of them; or at the key wait, the result row wider than the pane, or longer than the program
// keeps of a row.
struct QuietStop {
  const char* name;
  std::string count_line;  // typed at the count's prompt, then Enter
  std::string typed;       // then at the grade's, with `keys`; "": the key wait is reached
  std::string keys;
};

class QuietStopTest : public testing::TestWithParam<QuietStop> {};

TEST_P(QuietStopTest, TakesUpItsSettingsAndLeavesTheScreenAsItWas) {
  const QuietStop& c = GetParam();
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type(c.count_line);
  pane.press("Enter");
  Screen before;
  if (c.typed.empty()) {
    ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  } else {
    ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(1)); }, before))
        << testing::PrintToString(before);
    pane.type(c.typed);
    if (!c.keys.empty()) pane.press(c.keys);
  }
  // The screen before the stop, once it has stayed the same a while.
  for (int i = 0; i < 50; ++i) {
    const Screen now = pane.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    before = pane.screen();
    if (before.lines == now.lines && before.cursor_x == now.cursor_x &&
        before.cursor_y == now.cursor_y) {
      break;
    }
  }
  const termios own = pane.settings();
  const pid_t program = pane.program();
  kill(program, SIGSTOP);
  ASSERT_TRUE(becomes_stopped(program));
  pane.put_back_settings_before();
  kill(program, SIGCONT);
  ASSERT_TRUE(pane.wait_settings([&](const termios& t) {
    return t.c_lflag == own.c_lflag && t.c_iflag == own.c_iflag;
  })) << "the program's settings are not back on";
  // Whatever it draws again is drawn within a moment of being continued.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> top(before.lines.begin(), before.lines.end());
  ASSERT_TRUE(shows(pane, top, before.cursor_x, before.cursor_y)) << "not as it was";
  if (!c.typed.empty()) {
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  }
  pane.type("k");
  Screen last;
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last));
  expect_clean_ending(pane);
}

INSTANTIATE_TEST_SUITE_P(
    screen, QuietStopTest,
    testing::Values(
        QuietStop{"AtALine", "1", "5", ""},
        QuietStop{"AtAWrappedLineTheCursorOnItsLastRow", "1", repeated("1234567890", 10), ""},
        QuietStop{"AtAWrappedLineTheCursorOnItsFirstRow", "1", repeated("1234567890", 10),
                  "Home Right"},
        QuietStop{"AtAWrappedLineTheCursorOnItsMiddleRow", "1", repeated("1234567890", 20),
                  repeated("Left ", 70)},
        QuietStop{"AtTheKeyWait", "1 5", "", ""},
        QuietStop{"AtTheKeyWaitARowWiderThanThePane", "4 5 4 4 5", "", ""},
        QuietStop{"AtTheKeyWaitARowLongerThanIsKept", "40" + repeated(" 5", 40), "", ""}),
    ByName{});

// A job stopped by SIGSTOP and then killed at the shell (SIGTERM, then SIGCONT: bash's kill sends
// both, dash's the first alone) ends in the background, where the terminal is the shell's. A shell
// with a line editor has put its own settings back meanwhile, here with the user's stty since, and
// the program leaves them as they are; a shell that puts none back still has the program's on the
// terminal, which then give way to the user's.
struct KilledJob {
  const char* name;
  const char* shell;
  const char* at_the_shell;  // typed while the job is stopped: the kill, and what comes before
  const char* expected;      // the file of the shell's records that "after" must equal
};

class KilledJobTest : public testing::TestWithParam<KilledJob> {};

TEST_P(KilledJobTest, LeavesTheShellItsSettings) {
  Pane pane(Start{.shell = GetParam().shell});
  const pid_t program = run_from_the_shell(pane);
  ASSERT_FALSE(HasFailure());
  Screen last;
  pane.type("1");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, grade_prompt(1)); }, last))
      << testing::PrintToString(last);
  pane.type("5");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return asks(s, "Ocenka examena1:5"); }, last))
      << testing::PrintToString(last);
  kill(program, SIGSTOP);
  ASSERT_TRUE(becomes_stopped(program));
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type(GetParam().at_the_shell);
  pane.press("Enter");
  ASSERT_TRUE(has_ended(program)) << "the job was not killed";
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("stty -g >after; printf '\\033]2;srednia-run-ended\\033\\\\'");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last))
      << testing::PrintToString(last);
  EXPECT_NE(pane.file(GetParam().expected), "");
  EXPECT_EQ(pane.file("after"), pane.file(GetParam().expected)) << "stty -g after the kill differs";
}

INSTANTIATE_TEST_SUITE_P(
    screen, KilledJobTest,
    testing::Values(KilledJob{"Bash", "bash --norc --noprofile -i",
                              "stty erase ^H; stty -g >changed; kill %1", "changed"},
                    KilledJob{"PlainSh", "dash -i", "kill %1; kill -CONT %1", "before"}),
    ByName{});

// Standard output redirected to a file from the terminal: the screen is cleared all the same and
// then shows only the echo of what was typed; the file holds the dialogue's text and nothing else.
TEST(screen, RedirectedOutputStillClearsTheScreen) {
  Pane pane(Start{.output_to_file = true});
  // The title reaches the file when the program first reads, after it has cleared the screen.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pane.file("out").ends_with(kCountPrompt)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no prompt in the file";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(shows(pane, {}, 0, 0));
  std::vector<std::string> typed;
  for (const char* answer : {"3", "5", "4", "4"}) {
    pane.type(answer);
    pane.press("Enter");
    typed.emplace_back(answer);
    ASSERT_TRUE(shows(pane, typed, 0, static_cast<int>(typed.size())));
  }
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, typed, 0, 4));
  expect_clean_ending(pane);
  EXPECT_EQ(pane.file("out"), dialogue(3, "4.333333"));
}

// The background of every cell, as capture-pane -e shows the screen: 0 for the default colour,
// else the code that set it (44 is blue). A colour written stays in force, row after row, until
// the next one.
std::vector<std::vector<int>> backgrounds(std::string_view captured) {
  std::vector<std::vector<int>> rows(1);
  int background = 0;
  for (std::size_t i = 0; i < captured.size();) {
    if (captured[i] == '\n') {
      rows.emplace_back();
      ++i;
    } else if (captured.substr(i, 2) == "\x1b[") {
      const std::size_t end = captured.find_first_of(
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
          "abcdefghijklmnopqrstuvwxyz{|}~",
          i + 2);
      if (end == std::string_view::npos) break;
      if (captured[end] == 'm') {
        std::vector<int> codes;
        std::string_view rest = captured.substr(i + 2, end - i - 2);
        while (true) {
          const std::size_t semicolon = rest.find(';');
          const std::string code{rest.substr(0, semicolon)};
          codes.push_back(code.empty() ? 0 : std::stoi(code));
          if (semicolon == std::string_view::npos) break;
          rest.remove_prefix(semicolon + 1);
        }
        for (std::size_t c = 0; c < codes.size(); ++c) {
          const int code = codes[c];
          if (code == 0 || code == 49) {
            background = 0;
          } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
            background = code;
          } else if (code == 38 || code == 48) {  // 256 colours or RGB: their numbers follow
            const std::size_t more = c + 1 < codes.size() && codes[c + 1] == 5 ? 2 : 4;
            if (code == 48) background = 1000 + (c + 2 < codes.size() ? codes[c + 2] : 0);
            c += more;
          }
        }
      }
      i = end + 1;
    } else {
      rows.back().push_back(background);
      ++i;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// A background set before the start stays in force on the cleared screen: every cell, written or
// only cleared, is blue. The shell's mark in the last column of each row, in the default colours,
// is what makes capture-pane show the cells before it.
TEST(screen, ClearKeepsTheColoursInForce) {
  Pane pane(Start{.background = true});
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("1");
  pane.press("Enter");
  ASSERT_TRUE(
      shows(pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", "Ocenka examena1:"}, 16, 3));
  pane.type("5");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  Screen last;
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last))
      << testing::PrintToString(last);
  EXPECT_EQ(last.lines[0], std::string{kTitle1} + std::string(kPaneWidth - 21, ' ') + "|");
  const std::string captured = pane.screen_with_colours();
  expect_clean_ending(pane);

  const std::vector<std::vector<int>> cells = backgrounds(captured);
  ASSERT_EQ(cells.size(), std::size_t{kPaneHeight}) << captured;
  for (std::size_t row = 0; row < cells.size(); ++row) {
    ASSERT_EQ(cells[row].size(), std::size_t{kPaneWidth}) << "row " << row << " of\n" << captured;
    ASSERT_EQ(cells[row].back(), 0) << "the mark in row " << row << " of\n" << captured;
    for (std::size_t column = 0; column + 1 < cells[row].size(); ++column) {
      ASSERT_EQ(cells[row][column], 44)
          << "the background (44 is blue) at row " << row << ", column " << column << " of\n"
          << captured;
    }
  }
}

// Line input at a terminal that moves its cursor: the program's line editor. Each case types at
// the first grade's prompt (one exam, so the mean is the grade read), step by step, each step
// once the one before shows; then Enter, and the mean tells what was read.
struct EditStep {
  const char* text;   // typed as it stands
  const char* keys;   // then these keys, by their tmux names
  std::string shows;  // what the row then shows after the prompt, trailing blanks dropped
  int cursor;         // and the cursor's column, counted from the end of the prompt
};

struct Editing {
  const char* name;
  std::vector<EditStep> steps;
  const char* mean;
};

// Takes `step` at the prompt on row `y`, and waits until the row shows what it should.
testing::AssertionResult edit(Pane& pane, const std::string& prompt, int y, const EditStep& step) {
  if (*step.text != '\0') pane.type(step.text);
  if (*step.keys != '\0') pane.press(step.keys);
  const std::string row = prompt + step.shows;
  const int x = static_cast<int>(prompt.size()) + step.cursor;
  Screen last;
  if (pane.wait_until(
          [&](const Screen& s) {
            return s.lines[static_cast<std::size_t>(y)] == row && s.cursor_x == x &&
                   s.cursor_y == y && !s.ended;
          },
          last)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "after \"" << step.text << "\" " << step.keys << ", row "
                                     << y << " is not \"" << row << "\" with the cursor"
                                     << " at column " << x << ":" << testing::PrintToString(last);
}

class EditingTest : public testing::TestWithParam<Editing> {};

TEST_P(EditingTest, EditsTheLineAndReadsWhatItShows) {
  const Editing& editing = GetParam();
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("1");
  pane.press("Enter");
  const std::string prompt = grade_prompt(1);
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", prompt}, 16, 3));
  for (const EditStep& step : editing.steps) ASSERT_TRUE(edit(pane, prompt, 3, step));
  std::string line = prompt + editing.steps.back().shows;
  pane.press("Enter");
  const std::vector<std::string> top{kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", line,
                                     std::string{kMeanLabel} + editing.mean};
  const int x = static_cast<int>(top.back().size());
  ASSERT_TRUE(shows(pane, top, x, 4));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, top, x, 4));
  expect_clean_ending(pane);
}

INSTANTIATE_TEST_SUITE_P(
    screen, EditingTest,
    testing::Values(
        Editing{"Left", {{"12", "Left", "12", 1}, {"3", "", "132", 2}}, "132"},
        Editing{"Right",
                {{"12", "Left Left", "12", 0}, {"", "Right", "12", 1}, {"3", "", "132", 2}},
                "132"},
        Editing{"Home", {{"12", "Home", "12", 0}, {"3", "", "312", 1}}, "312"},
        Editing{"End", {{"12", "Home", "12", 0}, {"", "End", "12", 2}, {"3", "", "123", 3}}, "123"},
        Editing{"Backspace", {{"123", "BSpace", "12", 2}}, "12"},
        Editing{"BackspaceInTheLine", {{"123", "Left BSpace", "13", 1}}, "13"},
        Editing{"Delete", {{"123", "Home DC", "23", 0}, {"", "End DC", "23", 2}}, "23"},
        Editing{"CtrlA", {{"12", "C-a", "12", 0}, {"3", "", "312", 1}}, "312"},
        Editing{
            "CtrlE", {{"12", "C-a", "12", 0}, {"", "C-e", "12", 2}, {"3", "", "123", 3}}, "123"},
        Editing{"CtrlB", {{"12", "C-b", "12", 1}, {"3", "", "132", 2}}, "132"},
        Editing{"CtrlF",
                {{"12", "C-b C-b", "12", 0}, {"", "C-f", "12", 1}, {"3", "", "132", 2}},
                "132"},
        Editing{"CtrlU", {{"12", "Left", "12", 1}, {"", "C-u", "2", 0}}, "2"},
        Editing{"CtrlK", {{"123", "Left Left", "123", 1}, {"", "C-k", "1", 1}}, "1"},
        Editing{"CtrlW", {{"7 12", "C-w", "7", 2}, {"", "C-w", "", 0}, {"9", "", "9", 1}}, "9"},
        // Escape clears the line; the key typed after it is a key of its own.
        Editing{"Escape", {{"12", "Escape", "", 0}, {"5", "", "5", 1}}, "5"},
        // Keys without a character are taken whole and change nothing.
        Editing{"KeysWithoutACharacter",
                {{"12", "F1 IC PPage NPage F12 Left", "12", 1}, {"3", "", "132", 2}},
                "132"},
        Editing{"TwoByteCharacter",
                {{"5\xc3\xa9", "Left", "5\xc3\xa9", 1},
                 {"", "BSpace", "\xc3\xa9", 0},
                 {"3", "", "3\xc3\xa9", 1}},
                "3"},
        Editing{"WideCharacter",
                {{"7\xe6\xbc\xa2", "", "7\xe6\xbc\xa2", 3},
                 {"", "Left", "7\xe6\xbc\xa2", 1},
                 {"8", "", "78\xe6\xbc\xa2", 2},
                 {"", "End BSpace", "78", 2}},
                "78"},
        // Ctrl+Z is a character of the line, shown as ^Z; it ends the input where it is read.
        Editing{
            "CtrlZ", {{"4", "C-z", "4^Z", 3}, {"", "Left", "4^Z", 1}, {"5", "", "45^Z", 2}}, "45"}),
    ByName{});

// Up and Down bring back the lines typed before in the run, the oldest staying at the top and an
// empty line past the newest; a recalled line is edited as if typed.
TEST(screen, UpAndDownRecallTheLinesTypedBefore) {
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("3");
  pane.press("Enter");
  ASSERT_TRUE(edit(pane, grade_prompt(1), 3, {"4", "", "4", 1}));
  pane.press("Enter");
  for (const EditStep& step : std::vector<EditStep>{{"", "Up", "4", 1},
                                                    {"", "Up", "3", 1},
                                                    {"", "Up", "3", 1},
                                                    {"", "Down", "4", 1},
                                                    {"", "Down", "", 0},
                                                    {"", "Up", "4", 1},
                                                    {"1", "", "41", 2}}) {
    ASSERT_TRUE(edit(pane, grade_prompt(2), 4, step));
  }
  pane.press("Enter");
  for (const EditStep& step :
       std::vector<EditStep>{{"", "Up", "41", 2}, {"", "Up", "4", 1}, {"", "Up", "3", 1}}) {
    ASSERT_TRUE(edit(pane, grade_prompt(3), 5, step));
  }
  pane.press("Enter");
  const std::vector<std::string> top{kTitle1,
                                     kTitle2,
                                     "Vvedite kolichestvo examenov:3",
                                     "Ocenka examena1:4",
                                     "Ocenka examena2:41",
                                     "Ocenka examena3:3",
                                     "Vasha srednia ocenka:16"};
  ASSERT_TRUE(shows(pane, top, 23, 6));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, top, 23, 6));
  expect_clean_ending(pane);
}

// A block of lines pasted at once is taken line by line, as if each were typed at its prompt:
// nothing of it is lost, and nothing is left for the shell. The byte after the last line is the
// key the program waits for.
TEST(screen, PastedLinesAreTakenOneByOneAtTheirPrompts) {
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.paste("3\n5\n4\n4\nk");
  const std::vector<std::string> top = typical_run_rows();
  EXPECT_TRUE(ends_showing(pane, top, 29, 6));
  expect_clean_ending(pane);
}

// A line wider than the pane goes on in the rows below, and stays editable there: Home goes
// back to its first row, End to its end.
TEST(screen, ALineWiderThanThePaneWrapsAndStaysEditable) {
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("1");
  pane.press("Enter");
  const std::string prompt = grade_prompt(1);
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", prompt}, 16, 3));
  // 16 columns of prompt, then 1, 70 blanks and 2: 64 columns on the prompt's row, 8 below.
  pane.type("1" + std::string(70, ' ') + "2");
  std::vector<std::string> top{kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", prompt + "1",
                               std::string(7, ' ') + "2"};
  ASSERT_TRUE(shows(pane, top, 8, 4));
  pane.press("Home");
  ASSERT_TRUE(shows(pane, top, 16, 3));
  pane.press("DC");
  pane.type("3");
  top[3] = prompt + "3";
  ASSERT_TRUE(shows(pane, top, 17, 3));
  pane.press("End");
  ASSERT_TRUE(shows(pane, top, 8, 4));
  pane.press("BSpace");
  top[4] = "";
  ASSERT_TRUE(shows(pane, top, 7, 4));
  pane.type("24");
  top[4] = std::string(7, ' ') + "24";
  ASSERT_TRUE(shows(pane, top, 9, 4));
  pane.press("Enter");
  top.emplace_back("Vasha srednia ocenka:3");
  ASSERT_TRUE(shows(pane, top, 22, 5));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, top, 22, 5));
  expect_clean_ending(pane);
}

// Polls until the pane, `width` columns wide, shows the rows `earlier` (each as the terminal
// wraps it at that width) and below them, once, the prompt and the line laid out at that width,
// the cursor on byte `cursor` of the line, and nothing below. The first rows may have gone above
// the top of the screen; or above them may be rows the terminal brought back from above it (what
// the shell showed before the screen was cleared).
testing::AssertionResult shows_in_place(Pane& pane, const std::vector<std::string>& earlier,
                                        const std::string& prompt, const std::string& line,
                                        std::size_t cursor, int width) {
  std::vector<std::string> all;
  for (const std::string& row : earlier) {
    for (const std::string& piece : rows_at(row, width)) all.push_back(piece);
  }
  const std::size_t top = all.size();
  for (const std::string& piece : rows_at(prompt + line, width)) all.push_back(piece);
  const std::size_t at = prompt.size() + cursor;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t cursor_row = top + at / w;
  if (cursor_row >= all.size()) all.emplace_back();  // the row a full last row wrapped on to
  Screen last;
  const auto right = [&](const Screen& s) {
    if (s.ended || s.cursor_x != static_cast<int>(at % w)) return false;
    for (std::size_t gone = 0; gone < all.size(); ++gone) {
      for (std::size_t from = 0; from + all.size() - gone <= kPaneHeight; ++from) {
        if (gone > 0 && from > 0) break;
        std::vector<std::string> wanted(s.lines.begin(),
                                        s.lines.begin() + static_cast<std::ptrdiff_t>(from));
        wanted.insert(wanted.end(), all.begin() + static_cast<std::ptrdiff_t>(gone), all.end());
        wanted.resize(kPaneHeight);
        if (s.lines == wanted && s.cursor_y == static_cast<int>(from + cursor_row - gone)) {
          return true;
        }
      }
    }
    return false;
  };
  if (pane.wait_until(right, last)) return testing::AssertionSuccess();
  std::vector<std::string> wanted = all;
  wanted.resize(kPaneHeight);
  return testing::AssertionFailure()
         << "the pane shows" << testing::PrintToString(last) << "instead of (the first rows may be "
         << "above the top)"
         << testing::PrintToString(
                Screen{wanted, static_cast<int>(at % w), static_cast<int>(cursor_row), false});
}

// The pane made narrower or wider while a line is typed: the prompt and the line are drawn again
// at the new width over the rows they took, whether the terminal wraps its rows again at the new
// width, as this one does, or not; a change of size that leaves the width as it was, a burst of
// SIGWINCH with no change, draws nothing. Editing goes on where the cursor was. The widths are
// the window's, or the pane's own beside another pane.
struct Resizing {
  const char* name;
  std::string typed;        // at the first grade's prompt
  std::string keys;         // then, by their tmux names
  std::size_t cursor;       // where that leaves the cursor in the line
  bool beside_another;      // the pane's own width, not the window's
  std::vector<int> widths;  // one after the other; 0: ten SIGWINCH, the size unchanged
};

class ResizingTest : public testing::TestWithParam<Resizing> {};

TEST_P(ResizingTest, DrawsTheLineAgainInPlace) {
  const Resizing& c = GetParam();
  Pane pane(Start{.beside_another = c.beside_another});
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("1");
  pane.press("Enter");
  const std::string prompt = grade_prompt(1);
  const std::vector<std::string> earlier{kTitle1, kTitle2, std::string{kCountPrompt} + "1"};
  pane.type(c.typed);
  if (!c.keys.empty()) pane.press(c.keys);
  ASSERT_TRUE(shows_in_place(pane, earlier, prompt, c.typed, c.cursor, kPaneWidth));
  int width = kPaneWidth;
  for (const int next : c.widths) {
    if (next == 0) {
      for (int i = 0; i < 10; ++i) kill(pane.program(), SIGWINCH);
    } else if (c.beside_another) {
      pane.resize_pane(next);
      width = next;
    } else {
      pane.resize_width(next);
      width = next;
    }
    ASSERT_TRUE(shows_in_place(pane, earlier, prompt, c.typed, c.cursor, width))
        << "at width " << next;
  }
  pane.type("9");
  std::string line = c.typed;
  line.insert(c.cursor, "9");
  ASSERT_TRUE(shows_in_place(pane, earlier, prompt, line, c.cursor + 1, width));
  pane.press("Enter");
  Screen last;
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  ASSERT_TRUE(
      pane.wait_until([](const Screen& s) { return cursor_row(s).starts_with(kMeanLabel); }, last))
      << testing::PrintToString(last);
  pane.type("k");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last));
  expect_clean_ending(pane);
}

const std::string kHundredDigits = repeated("1234567890", 10);

INSTANTIATE_TEST_SUITE_P(
    screen, ResizingTest,
    testing::Values(
        Resizing{"AShortLine", "12345", "", 5, false, {50, 80, 20, 80}},
        Resizing{"ALineOfTwoRows", kHundredDigits, "", 100, false, {50, 80, 30, 120, 80}},
        Resizing{"ALineOfTwoRowsTheCursorOnItsFirst",
                 kHundredDigits,
                 "Home Right Right Right",
                 3,
                 false,
                 {50, 30, 80}},
        Resizing{"ALineOfThreeRowsTheCursorOnItsMiddle",
                 kHundredDigits + kHundredDigits + "123",
                 repeated("Left ", 80),
                 123,
                 false,
                 {50, 80}},
        Resizing{"ABurstOfSignalsWithNoChange",
                 kHundredDigits,
                 "Left Left",
                 98,
                 false,
                 {0, 0, 50, 0, 80}},
        Resizing{"ThePaneBesideAnother", kHundredDigits, "", 100, true, {50, 80, 30, 80}}),
    ByName{});

// A line holds 4095 bytes at most: a key past that is refused with the bell, and the line read
// is the one shown, cut there. The blanks before the number make it too tall for the pane: the
// rows above scroll away.
TEST(screen, ALineStopsAtItsBoundWithTheBell) {
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("1");
  pane.press("Enter");
  ASSERT_TRUE(
      shows(pane, {kTitle1, kTitle2, "Vvedite kolichestvo examenov:1", grade_prompt(1)}, 16, 3));
  pane.type(std::string(4093, ' ') + "12");
  // 16 + 4095 columns: the line ends in column 31 of its 52nd row, now the pane's last.
  Screen last;
  ASSERT_TRUE(pane.wait_until(
      [](const Screen& s) {
        return s.lines[kPaneHeight - 1] == std::string(29, ' ') + "12" && s.cursor_x == 31 &&
               s.cursor_y == kPaneHeight - 1;
      },
      last))
      << testing::PrintToString(last);
  EXPECT_FALSE(pane.rang_bell());
  pane.type("3");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pane.rang_bell()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no bell";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(pane.wait_until(
      [](const Screen& s) {
        return s.lines[kPaneHeight - 1] == std::string(29, ' ') + "12" && s.cursor_x == 31;
      },
      last))
      << "the refused key changed the line:" << testing::PrintToString(last);
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_until(
      [](const Screen& s) {
        return s.lines[kPaneHeight - 2] == std::string(29, ' ') + "12" &&
               s.lines[kPaneHeight - 1] == "Vasha srednia ocenka:12";
      },
      last))
      << testing::PrintToString(last);
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  ASSERT_TRUE(pane.wait_until([](const Screen& s) { return s.ended; }, last));
  expect_clean_ending(pane);
}

// Ctrl+C while a line is typed ends the program by SIGINT, the terminal as the shell had it. In
// an interactive shell, which runs the program as a job of its own: the signal reaches the job.
TEST(screen, CtrlCWhileTypingEndsTheRun) {
  const std::string binary = std::string{"'"} + SREDNIA_BINARY + "'";
  Pane pane(Start{.shell = "bash --norc --noprofile -i"});
  Screen last;
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("stty -g >before; " + binary);
  pane.press("Enter");
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  ASSERT_TRUE(edit(pane, kCountPrompt, 2, {"12", "Left", "12", 1}));
  pane.press("C-c");
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  ASSERT_NO_FATAL_FAILURE(end_in_the_shell(pane));
  EXPECT_EQ(pane.exit_status(), 128 + SIGINT);
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
}

// Ctrl+C and Ctrl+Z while the program reads no line but waits to write: a letter for the first
// grade ends the input, and the grades' prompts then fill a pipe whose reader never reads. The
// signal keys are the terminal's then, as the shell's job control expects: Ctrl+C ends the
// pipeline; Ctrl+Z stops it, and fg and Ctrl+C, or kill, end it then. At the line editor and at a
// terminal that edits the line itself (TERM=dumb) alike, nothing is left running, and the shell
// has its settings as they were.
enum class AfterTheKey {
  kEnded,          // Ctrl+C: the pipeline has ended
  kFgThenCtrlC,    // Ctrl+Z: stopped; fg, and then Ctrl+C ends it
  kKilledStopped,  // Ctrl+Z: stopped; the shell's kill ends it
};

struct KeyWhileWriting {
  const char* name;
  bool editor;  // the line editor's, else TERM=dumb
  const char* key;
  AfterTheKey after;
};

class KeyWhileWritingTest : public testing::TestWithParam<KeyWhileWriting> {};

// Whether the pipe process `pid` writes to as its standard output has no room left.
bool output_pipe_full(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd/1";
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  pollfd room{fd, POLLOUT, 0};
  const bool full = poll(&room, 1, 0) == 0;
  close(fd);
  return full;
}

// The program's settings while its output waits: the shell's own signal keys (Ctrl+C interrupts,
// Ctrl+Z suspends), and at the line editor still no echo and no line editing.
bool signal_keys_are_the_shells(const termios& t, bool editor) {
  const bool keys = (t.c_lflag & ISIG) != 0 && t.c_cc[VINTR] == 3 && t.c_cc[VSUSP] == 26;
  return keys && (!editor || (t.c_lflag & (ICANON | ECHO)) == 0);
}

TEST_P(KeyWhileWritingTest, IsTheTerminalsSignalKey) {
  const KeyWhileWriting& c = GetParam();
  const std::string binary = std::string{"'"} + SREDNIA_BINARY + "'";
  Pane pane(Start{.shell = "bash --norc --noprofile -i"});
  Screen last;
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("stty -g >before; " + std::string{c.editor ? "" : "TERM=dumb "} +
            "sh -c 'echo $$ >pid; exec \"$0\"' " + binary +
            " | sh -c 'echo $$ >reader; exec sleep 1000'");
  pane.press("Enter");
  const pid_t program = pane.program();
  // Line input has begun once the suspend key is off.
  ASSERT_TRUE(pane.wait_settings([](const termios& t) { return t.c_cc[VSUSP] != 26; }))
      << "no line input";
  pane.type("32767");
  pane.press("Enter");
  pane.type("a");
  pane.press("Enter");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!output_pipe_full(program)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the prompts do not fill the pipe";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string reader_pid = pane.file("reader");
  ASSERT_TRUE(reader_pid.ends_with('\n')) << "no reader";
  const auto reader = static_cast<pid_t>(std::stol(reader_pid));
  EXPECT_TRUE(pane.wait_settings([&](const termios& t) {
    return signal_keys_are_the_shells(t, c.editor);
  })) << "the signal keys are not the terminal's while the program waits to write";
  pane.press(c.key);
  if (c.after != AfterTheKey::kEnded) {
    ASSERT_TRUE(becomes_stopped(program)) << "Ctrl+Z did not stop the program";
    ASSERT_TRUE(becomes_stopped(reader));
    ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
    if (c.after == AfterTheKey::kFgThenCtrlC) {
      const long switches = switches_of(program);
      pane.type("fg");
      pane.press("Enter");
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (process_state(program) == 'T' || switches_of(program) == switches) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "not continued";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(pane.wait_settings([&](const termios& t) {
        return signal_keys_are_the_shells(t, c.editor);
      })) << "the signal keys are not the terminal's once continued";
      pane.press("C-c");
    } else {
      pane.type("kill %1");
      pane.press("Enter");
    }
  }
  ASSERT_TRUE(has_ended(program));
  ASSERT_TRUE(has_ended(reader));
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  ASSERT_NO_FATAL_FAILURE(end_in_the_shell(pane));
  if (c.after != AfterTheKey::kKilledStopped) {
    EXPECT_EQ(pane.exit_status(), 128 + SIGINT);
  }
  EXPECT_NE(pane.file("before"), "");
  EXPECT_EQ(pane.file("after"), pane.file("before")) << "stty -g after the run differs";
}

INSTANTIATE_TEST_SUITE_P(
    screen, KeyWhileWritingTest,
    testing::Values(
        KeyWhileWriting{"CtrlCEndsThePipeline", true, "C-c", AfterTheKey::kEnded},
        KeyWhileWriting{"CtrlZStopsItFgAndCtrlCEndIt", true, "C-z", AfterTheKey::kFgThenCtrlC},
        KeyWhileWriting{"CtrlZStopsItKillEndsIt", true, "C-z", AfterTheKey::kKilledStopped},
        KeyWhileWriting{"AtADumbTerminalCtrlZStopsItFgAndCtrlCEndIt", false, "C-z",
                        AfterTheKey::kFgThenCtrlC}),
    ByName{});

// Stopped from outside while a line is typed, and brought back with fg: the prompt and the line
// are shown again, with the cursor where it was, and editing goes on.
TEST(screen, AStopWhileTypingShowsTheLineAgainOnFg) {
  Pane pane(Start{.shell = "bash --norc --noprofile -i"});
  const pid_t program = run_from_the_shell(pane);
  ASSERT_FALSE(HasFailure());
  Screen last;
  ASSERT_TRUE(edit(pane, kCountPrompt, 2, {"01", "Left", "01", 1}));
  kill(program, SIGTSTP);
  ASSERT_TRUE(becomes_stopped(program));
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type("fg");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_until(
      [](const Screen& s) {
        return cursor_row(s) == "Vvedite kolichestvo examenov:01" && s.cursor_x == 30;
      },
      last))
      << "the prompt and the line are not shown again:" << testing::PrintToString(last);
  const int y = last.cursor_y;
  ASSERT_TRUE(edit(pane, kCountPrompt, y, {"", "DC", "0", 1}));
  ASSERT_TRUE(edit(pane, kCountPrompt, y, {"", "BSpace", "", 0}));
  ASSERT_TRUE(edit(pane, kCountPrompt, y, {"1", "", "1", 1}));
  pane.press("Enter");
  ASSERT_TRUE(edit(pane, grade_prompt(1), y + 1, {"4", "", "4", 1}));
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  ASSERT_TRUE(pane.wait_until(
      [&](const Screen& s) {
        return s.lines[static_cast<std::size_t>(y) + 2] == "Vasha srednia ocenka:4";
      },
      last))
      << testing::PrintToString(last);
  ASSERT_NO_FATAL_FAILURE(key_ends_the_run_in_the_shell(pane));
}

// Standard output through a pipe, typed as a user types it in a shell: to a program that writes
// it to the terminal (tee), so that the prompt stands before the line where the program cannot
// know it; or to one that does not (cat to /dev/null), so that the terminal shows only the echo.
// Either way the line is where the screen shows it: short, beside what is before it; long, wrapped
// from there once the terminal has told where its cursor is; and Home goes to its start.
struct PipedOutput {
  const char* name;
  const char* through;               // after `srednia |`
  std::vector<std::string> earlier;  // the rows the screen shows above the count's row
  std::string before_the_line;       // the count's row before the line
};

class PipedOutputTest : public testing::TestWithParam<PipedOutput> {};

TEST_P(PipedOutputTest, ShowsTheLineWhereTheScreenHasIt) {
  const PipedOutput& c = GetParam();
  Pane pane(Start{.shell = "bash --norc --noprofile -i"});
  Screen last;
  ASSERT_TRUE(pane.wait_until(at_shell_prompt, last)) << testing::PrintToString(last);
  pane.type(std::string{"stty -g >before; '"} + SREDNIA_BINARY + "' | " + c.through);
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_settings(edits_lines)) << "no line editor";
  // The line read within the wrap: the editor's row, as it would be at a terminal.
  const std::string short_line = "12";
  pane.type(short_line);
  pane.press("Home");
  ASSERT_TRUE(shows_in_place(pane, c.earlier, c.before_the_line, short_line, 0, kPaneWidth));
  pane.press("End");
  const std::string long_line = short_line + std::string(100, ' ');
  pane.type(std::string(100, ' '));
  ASSERT_TRUE(
      shows_in_place(pane, c.earlier, c.before_the_line, long_line, long_line.size(), kPaneWidth));
  pane.press("Home");
  ASSERT_TRUE(shows_in_place(pane, c.earlier, c.before_the_line, long_line, 0, kPaneWidth))
      << "Home is not at the line's start";
  pane.press("Delete Delete");
  pane.type("1");  // a count of one
  pane.press("Enter");
  pane.type("5");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  ASSERT_NO_FATAL_FAILURE(key_ends_the_run_in_the_shell(pane));
}

INSTANTIATE_TEST_SUITE_P(
    screen, PipedOutputTest,
    testing::Values(PipedOutput{"ThroughTee", "tee /dev/null", {kTitle1, kTitle2}, kCountPrompt},
                    PipedOutput{"ThroughAProgramThatShowsNothing", "cat >/dev/null", {}, ""}),
    ByName{});

// Line input at a terminal the user has set up in a shell first: the line editor honours the
// terminal's own characters and its echo as the terminal's line editing would, and keys a
// terminal sends in its other modes are keys. Each answer is typed once its prompt is at the
// cursor; the screen is then as it must be at the key wait.
struct TerminalSetUp {
  const char* name;
  const char* setup;  // typed at the shell before the program starts
  std::vector<ScenarioAnswer> answers;
  std::vector<std::string> shown;  // the rows below the title at the key wait
};

class TerminalSetUpTest : public testing::TestWithParam<TerminalSetUp> {};

TEST_P(TerminalSetUpTest, ReadsAndShowsTheLinesAsTheTerminalWould) {
  const TerminalSetUp& run = GetParam();
  Pane pane(Start{.shell = "dash -i"});
  run_from_the_shell(pane, run.setup);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(answer_each(pane, run.answers));
  const std::vector<std::string> top = below_the_title(run.shown);
  ASSERT_TRUE(
      shows(pane, top, static_cast<int>(top.back().size()), static_cast<int>(top.size()) - 1));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  ASSERT_NO_FATAL_FAILURE(key_ends_the_run_in_the_shell(pane));
}

std::vector<TerminalSetUp> set_ups() {
  const std::string count = kCountPrompt;
  const std::string grade = grade_prompt(1);
  const std::string mean = kMeanLabel;
  const Typing enter = key("Enter");
  return {
      {"KillCharacterOfTheUsers",
       "stty kill ^X",
       {at(0, {text("1"), enter}), at(1, {text("12"), key("Ctrl+x"), text("3"), enter})},
       {count + "1", grade + "3", mean + "3"}},
      {"WordEraseCharacterOfTheUsers",
       "stty werase ^X",
       {at(0, {text("1"), enter}), at(1, {text("12"), key("Ctrl+x"), text("3"), enter})},
       {count + "1", grade + "3", mean + "3"}},
      {"EndOfFileCharacterOfTheUsers",
       "stty eof ^X",
       {at(0, {key("Ctrl+x")})},
       {count + mean + "nan"}},
      {"EchoOffByTheUser",
       "stty -echo",
       {at(0, {text("1"), enter}), {count + grade, {text("5"), enter}}},
       {count + grade + mean + "5"}},
      // The keypad left in application mode (as a program that crashed leaves it): its digits
      // and its Enter are keys like the others.
      {"KeypadInApplicationMode",
       "printf '\\033='",
       {at(0, {key("KP1"), key("KPEnter")}), at(1, {key("KP2"), key("KP3"), key("KPEnter")})},
       {count + "1", grade + "23", mean + "23"}},
      // A mouse report of the old form, as a terminal sends it when a program that crashed left
      // mouse tracking on: taken whole, nothing of it goes into the answer.
      {"OldMouseReport",
       "true",
       {at(0, {text("1"), enter}), at(1, {text("\x1b[M 15"), text("7"), enter})},
       {count + "1", grade + "7", mean + "7"}},
      // Escape, and a key pressed at once after it, within the wait for the rest of a sequence:
      // the line is cleared, and the key is not lost.
      {"EscapeAndAKeyAtOnce",
       "true",
       {at(0, {text("1"), enter}), at(1, {text("12"), key("Escape 5"), enter})},
       {count + "1", grade + "5", mean + "5"}},
  };
}

INSTANTIATE_TEST_SUITE_P(screen, TerminalSetUpTest, testing::ValuesIn(set_ups()), ByName{});

// Ctrl+D gives the text typed so far, whose echo stays on the row, and the output goes on behind
// it: the next line begins where that output ends. Here the grade's line wraps, and Home goes
// back to its start behind the prompt.
TEST(screen, ALineBeginsBehindTheOutputThatFollowedTextCtrlDGave) {
  Pane pane;
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, std::string{kCountPrompt}}, 29, 2));
  pane.type("3");
  pane.press("C-d");
  pane.type(" ");
  pane.press("C-d");
  const std::string row = std::string{kCountPrompt} + "3 " + grade_prompt(1);
  ASSERT_TRUE(shows(pane, {kTitle1, kTitle2, row}, 47, 2));
  const std::string digits = repeated("1234567890", 4);
  pane.type(digits);
  const std::vector<std::string> wrapped{kTitle1, kTitle2, row + digits.substr(0, 33),
                                         digits.substr(33)};
  ASSERT_TRUE(shows(pane, wrapped, 7, 3));
  pane.press("Home");
  ASSERT_TRUE(shows(pane, wrapped, 47, 2)) << "Home did not go to the line's start";
  pane.press("C-k");
  pane.type("5");
  pane.press("Enter");
  std::vector<std::string> top{kTitle1, kTitle2, row + "5", grade_prompt(2)};
  ASSERT_TRUE(shows(pane, top, 16, 3));
  pane.type("4");
  pane.press("Enter");
  pane.type("4");
  pane.press("Enter");
  top.back() += "4";
  top.push_back(grade_prompt(3) + "4");
  top.push_back(std::string{kMeanLabel} + "4.333333");
  ASSERT_TRUE(shows(pane, top, 29, 5));
  ASSERT_TRUE(pane.wait_settings(waits_for_key)) << "no key wait";
  pane.type("k");
  EXPECT_TRUE(ends_showing(pane, top, 29, 5));
  expect_clean_ending(pane);
}

}  // namespace
}  // namespace e2e
