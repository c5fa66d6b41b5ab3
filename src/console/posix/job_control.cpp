// The terminal's settings and job control: docs/posix.md tells what is changed, when the user's
// settings are taken and put back, and what a stop, a continue and each signal do.

#include "console/posix/job_control.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "console/posix/line_editing.h"
#include "console/posix/signals.h"
#include "console/streams/stream_state.h"

namespace console::posix {
namespace {

enum class Mode { line, edit, key };

struct Settings {
  bool signals_trapped = false;  // from the start of line input until the terminal is restored
  Mode mode = Mode::line;
  bool reading_line = false;
  // The output waits for room while no line is read: nothing reads the keys until the next line
  // is, so the signal keys are the terminal's meanwhile.
  bool output_held_up = false;
  termios user{};
  termios own{};  // the program's, as the terminal gave them back once applied
  bool own_known = false;
};

bool stdin_is_terminal = false;
Settings settings;
// The terminal has the program's settings, not the user's: what a fault's handler reads. Set only
// once the user's are complete, and cleared before they change.
volatile std::sig_atomic_t has_our_settings = 0;
bool wanted = false;      // a reader waits for a key (want_events)
TerminalEvents recorded;  // the events for it since it last took them

void apply(const termios& to) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &to) != 0 && errno == EINTR) {
  }
}

bool same_settings(const termios& a, const termios& b) {
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

termios line_settings() {
  termios line = settings.user;
  if (settings.output_held_up) return line;  // the signal keys as the user has them, Ctrl+Z too
  const long disabled = fpathconf(STDIN_FILENO, _PC_VDISABLE);
  const auto off = static_cast<cc_t>(disabled == -1 ? _POSIX_VDISABLE : disabled);
  // Ctrl+Z stops nothing; it comes through as the byte that ends the input.
  if (line.c_cc[VSUSP] == kEndOfInput) line.c_cc[VSUSP] = off;
#ifdef VDSUSP
  if (line.c_cc[VDSUSP] == kEndOfInput) line.c_cc[VDSUSP] = off;
#endif
  return line;
}

termios edit_settings() {
  termios edit = line_settings();
  // Each byte as it is typed, none shown and none acted on: the editor takes the terminal's own
  // characters, the signal keys among them, as its line editing would.
  edit.c_lflag &= ~tcflag_t{ICANON | ECHO | IEXTEN};
  if (!settings.output_held_up) edit.c_lflag &= ~tcflag_t{ISIG};
  edit.c_cc[VMIN] = 1;
  edit.c_cc[VTIME] = 0;
  return edit;  // the input and output flags as the user had them
}

termios key_settings() {
  termios key = settings.user;
  key.c_lflag &= ~tcflag_t{ECHO | ICANON | ISIG | IEXTEN};
  key.c_iflag &= ~tcflag_t{IXON};                   // Ctrl+S and Ctrl+Q are keys
  key.c_iflag &= ~tcflag_t{ICRNL | INLCR | IGNCR};  // Enter gives 13, as sent
  key.c_iflag &= ~tcflag_t{ISTRIP | BRKINT};        // all eight bits; a break is no signal
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  return key;  // output settings stay as they were
}

bool has_own_settings() {
  termios now{};
  return settings.own_known && tcgetattr(STDIN_FILENO, &now) == 0 &&
         same_settings(now, settings.own);
}

// The user's settings back, if the program's are on. In the background (stopped by SIGSTOP, then
// ended there) the terminal is the shell's, which may have set its own since: the user's go back
// only where the program's own are still there.
void give_back() {
  if (has_our_settings != 0 && (!in_background() || has_own_settings())) apply(settings.user);
  has_our_settings = 0;
}

void stop_by(int signal_number);
[[noreturn]] void end_by(int signal_number);

enum class Foreground {
  yes,      // in the foreground, or the terminal is not the controlling one
  allowed,  // in the background, but the system lets the program change the terminal
  never,    // in the background for good, or no terminal any more: leave it alone
};

// Waits, stopped, until the program is in the foreground: writing back the settings found, as
// any background job that touches the terminal, stops it by SIGTTOU.
Foreground reach_foreground() {
  for (;;) {
    if (!in_background()) return Foreground::yes;
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0) return Foreground::never;
    const int done =
        letting_signals_through([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &now); });
    const int error = errno;
    const Caught signals = caught();
    if (signals.end != 0) end_by(signals.end);
    if (signals.stop != 0 && signals.stop != SIGTSTP && !in_background()) {
      // Brought to the foreground since the write raised it (fg right after bg): the stop no
      // longer stands, as a continue cancels a stop still pending.
      forget_stop();
    } else if (signals.stop != 0) {
      stop_by(signals.stop);  // and continued: check again
    } else if (done == 0) {
      return Foreground::allowed;
    } else if (error != EINTR) {
      return Foreground::never;
    }
  }
}

// The settings of the mode on the terminal, first taking those in force as the user's when they
// are neither the program's nor its own from before a stop.
void apply_mode() {
  if (has_our_settings == 0) {
    if (reach_foreground() == Foreground::never) return;
    termios found{};
    if (tcgetattr(STDIN_FILENO, &found) != 0) return;
    if (!settings.own_known || !same_settings(found, settings.own)) settings.user = found;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the settings before the flag
    has_our_settings = 1;
  }
  switch (settings.mode) {
    case Mode::line:
      apply(line_settings());
      break;
    case Mode::edit:
      apply(edit_settings());
      break;
    case Mode::key:
      apply(key_settings());
      break;
  }
  settings.own_known = tcgetattr(STDIN_FILENO, &settings.own) == 0;
}

// Line input's settings again, for where it is now, where the program's are on the terminal.
void change_line_settings() {
  if (has_our_settings != 0) apply_mode();
}

void stop_by(int signal_number) {
  forget_stop();
  read_away_answer();
  give_back();
  stop_by_default(signal_number);
}

[[noreturn]] void end_by(int signal_number) {
  restore_terminal();
  static_cast<void>(raise(signal_number));  // should it fail, the next line ends the program
  _exit(128 + signal_number);               // only if its earlier action was to carry on
}

// Once continued: the settings of the mode taken up again, and the reader told. A change of size
// is met only after a stop has been, whose drawing takes the new size anyway.
void take_up_again() {
  forget_continue();
  apply_mode();
  forget_resize();
  if (wanted) recorded.continued = true;
}

}  // namespace

bool act_on_signals() {
  const Caught signals = caught();
  if (signals.end != 0) end_by(signals.end);
  if (signals.stop != 0) {
    stop_by(signals.stop);
    take_up_again();
    return true;
  }
  if (signals.continued) {
    // A stop the program was not told of: whoever had the terminal meanwhile may have put
    // settings of their own on it, and from the background it is not to be touched.
    has_our_settings = 0;
    take_up_again();
    return true;
  }
  if (!signals.resized) return false;
  forget_resize();
  if (wanted) recorded.resized = true;
  return true;
}

bool in_background() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground != -1 && foreground != getpgrp();
}

bool retry_in_the_foreground() {
  if (has_our_settings == 0) return false;
  give_back();
  if (!in_background() || reach_foreground() != Foreground::yes) return false;
  apply_mode();
  return true;
}

void restore_for_fault() {
  if (has_our_settings != 0) {
    apply(settings.user);  // tcsetattr alone, which a handler may call
    has_our_settings = 0;
  }
}

void start_line_input(bool edit) {
  termios found{};
  stdin_is_terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &found) == 0;
  if (!stdin_is_terminal) return;
  trap_signals(edit);
  settings.signals_trapped = true;
  settings.mode = edit ? Mode::edit : Mode::line;
  apply_mode();
}

void reading_line(bool on) {
  settings.reading_line = on;
  if (on && settings.output_held_up) {
    settings.output_held_up = false;
    change_line_settings();
  }
}

void output_held_up() {
  if (!settings.signals_trapped || settings.mode == Mode::key || settings.reading_line ||
      settings.output_held_up) {
    return;
  }
  settings.output_held_up = true;
  change_line_settings();
}

void want_events(bool on) {
  wanted = on;
  if (!on) recorded = {};
}

bool events_wanted() {
  return wanted;
}

bool events_recorded() {
  return recorded.continued || recorded.resized;
}

TerminalEvents take_events() {
  const TerminalEvents taken = recorded;
  recorded = {};
  return taken;
}

void restore_terminal() {
  if (!settings.signals_trapped) return;
  read_away_answer();
  give_back();
  settings.signals_trapped = false;
  release_signals();
}

const termios* user_settings() {
  return has_our_settings != 0 ? &settings.user : nullptr;
}

bool input_is_terminal() {
  return stdin_is_terminal;
}

void start_key_wait() {
  if (!stdin_is_terminal) return;
  settings.mode = Mode::key;
  apply_mode();
}

bool signals_held() {
  return settings.signals_trapped;
}

}  // namespace console::posix
