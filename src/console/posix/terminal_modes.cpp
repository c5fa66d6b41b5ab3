// The terminal's settings on POSIX, and the signals and job control around them.
//
// The settings, changed only on standard input's terminal and always from the user's:
//   while the dialogue reads its answers, a suspend key on Ctrl+Z is off, so Ctrl+Z and Enter
//     bring the byte 26 that ends the input instead of stopping the program (a suspend key the
//     user has put on another key stays, and stops it); at a terminal that cannot
//     move its cursor the line editing is the terminal's own, and Ctrl+D ends the input too; at
//     any other, the program's line editor reads the answers, and the terminal neither echoes
//     nor edits (no ICANON, ECHO or IEXTEN; each byte as it comes: VMIN 1, VTIME 0), while
//     Ctrl+C and Ctrl+\ still signal (ISIG); the input and output flags stay the user's;
//   while getch waits for a key, no echo, no line editing, no signal keys, no flow control and
//     no translation of Enter, so each key arrives as the bytes the terminal sends for it.
// The user's settings are put back after the key wait and at every way out: at normal exit, and
// on SIGHUP, SIGINT, SIGQUIT or SIGTERM, which then end the program as they would have. The
// changes never discard what the user typed ahead (TCSANOW, never TCSAFLUSH).
//
// Job control. The user's settings are those in force when the program is in the foreground:
// at the start, and again each time it is continued after a stop.
//   Started in the background, the program touches nothing until it is in the foreground. It
//     asks tcgetpgrp; while another group has the terminal, it writes back the settings it finds,
//     unchanged, which stops it by SIGTTOU as any background job that touches the terminal is
//     stopped. Continued, by fg or by bg (still in the background: stopped again), it asks again.
//     Where SIGTTOU cannot stop it, ignored or blocked by whoever started it, the system lets it
//     change the terminal from the background, and it goes ahead. Where the system refuses (an
//     orphaned process group, which nobody can bring back), it leaves the terminal alone; its
//     reads then fail, which ends the input.
//   SIGTSTP (kill -TSTP; no key raises it), SIGTTIN and SIGTTOU, while the settings are changed,
//     put the user's settings back and stop the program, by the same signal with its default
//     action. Continued, it waits for the foreground as above, takes the settings in force then as
//     the user's, applies its own again (line input or the key wait, whichever it was in), and
//     goes on where it was: a key wait keeps waiting, a line being typed keeps being read.
//   A read of the terminal from the background is made at once, never waited for in ppoll (input
//     there is the shell's): SIGTTIN stops the program there as above. Where SIGTTIN is ignored or
//     blocked the read fails with EIO; then the user's settings go back and the check for the
//     foreground is made, and if that stopped the program, it reads again once in the
//     foreground. Only where nothing can stop it does the failure end the input.
//
// How signals are met: while the terminal is changed, those seven are blocked, and let through
// only inside ppoll, where the program waits for input or for room to write, and in the two calls
// job control acts on: a read of the terminal, and the write of unchanged settings that checks
// for the foreground. Their handler just records the signal; the call returns, and the program
// acts on it: the terminal is restored and the signal raised again with its earlier action, after
// which an ending signal has ended the program, and a stop signal has stopped it until it is
// continued. While the line editor is in use, SIGWINCH (the terminal's size changed) is met the
// same way, and only the line being read is drawn again; it ends or stops nothing. A signal
// can't slip in between a check and the wait in ppoll, which swaps the mask
// atomically; the read is made only once ppoll has found input, or in the background, where it
// does not wait.

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

#include "console/posix/terminal_modes.h"
#include "console/streams/stream_state.h"

namespace console::posix {
namespace {

// The signals that end the program, then those that stop it.
constexpr int kTrapped[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU};

bool stops(int signal_number) {
  return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

enum class Mode { kLine, kEdit, kKey };

// What the program has done to standard input's terminal and to the signals, and what to put back.
struct TerminalState {
  bool signals_trapped = false;   // from the start of line input until the terminal is restored
  bool has_our_settings = false;  // the terminal has the program's settings, not the user's
  Mode mode = Mode::kLine;        // which of the program's settings
  termios user_settings{};
  sigset_t mask_before{};  // the signal mask found, which is the mask inside ppoll too
  struct sigaction actions_before[std::size(kTrapped)]{};
  bool resize_trapped = false;  // SIGWINCH, while the line editor is in use
  struct sigaction resize_before {};
};

bool stdin_is_terminal = false;
TerminalState terminal;
volatile std::sig_atomic_t caught_end = 0;
volatile std::sig_atomic_t caught_stop = 0;
volatile std::sig_atomic_t caught_resize = 0;
void (*on_continued)() = nullptr;
void (*on_resized)() = nullptr;

void record(int signal_number) {
  if (signal_number == SIGWINCH) {
    caught_resize = 1;
  } else if (stops(signal_number)) {
    caught_stop = signal_number;
  } else {
    caught_end = signal_number;
  }
}

struct sigaction trap_action() {
  struct sigaction trap {};
  trap.sa_handler = record;
  sigemptyset(&trap.sa_mask);
  for (const int s : kTrapped) sigaddset(&trap.sa_mask, s);
  sigaddset(&trap.sa_mask, SIGWINCH);
  trap.sa_flags = 0;  // no SA_RESTART: the call must return to act on the signal
  return trap;
}

std::size_t index_of(int signal_number) {
  std::size_t i = 0;
  while (kTrapped[i] != signal_number) ++i;
  return i;
}

void trap_signals(bool resize) {
  const struct sigaction trap = trap_action();
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int s : kTrapped) sigaddset(&blocked, s);
  if (resize) sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &terminal.mask_before);
  for (std::size_t i = 0; i < std::size(kTrapped); ++i) {
    sigaction(kTrapped[i], nullptr, &terminal.actions_before[i]);
    if (terminal.actions_before[i].sa_handler == SIG_IGN) continue;  // ignored it was, and stays
    sigaction(kTrapped[i], &trap, nullptr);
  }
  terminal.resize_trapped = resize;
  if (resize) {
    sigaction(SIGWINCH, nullptr, &terminal.resize_before);
    if (terminal.resize_before.sa_handler != SIG_IGN) sigaction(SIGWINCH, &trap, nullptr);
  }
}

// Gives each trapped signal its earlier action back, then the earlier mask: a signal still
// pending is taken now, the terminal already restored.
void release_signals() {
  for (std::size_t i = 0; i < std::size(kTrapped); ++i) {
    sigaction(kTrapped[i], &terminal.actions_before[i], nullptr);
  }
  if (terminal.resize_trapped) sigaction(SIGWINCH, &terminal.resize_before, nullptr);
  terminal.resize_trapped = false;
  sigprocmask(SIG_SETMASK, &terminal.mask_before, nullptr);
}

// Makes `call` with the signals let through as inside ppoll, and gives its result, errno kept.
template <class Call>
auto letting_signals_through(Call call) {
  sigset_t held;
  sigprocmask(SIG_SETMASK, &terminal.mask_before, &held);
  const auto result = call();
  const int error = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return result;
}

void apply(const termios& settings) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

termios line_settings() {
  termios line = terminal.user_settings;
  const long disabled = fpathconf(STDIN_FILENO, _PC_VDISABLE);
  const auto off = static_cast<cc_t>(disabled == -1 ? _POSIX_VDISABLE : disabled);
  // Ctrl+Z stops nothing; it comes through as the byte that ends the input.
  if (line.c_cc[VSUSP] == kEndOfInput) line.c_cc[VSUSP] = off;
#ifdef VDSUSP
  if (line.c_cc[VDSUSP] == kEndOfInput) line.c_cc[VDSUSP] = off;  // the delayed suspend key
#endif
  return line;
}

termios edit_settings() {
  termios edit = line_settings();
  edit.c_lflag &= ~tcflag_t{ICANON};  // each byte arrives as it is typed, for the editor
  edit.c_lflag &= ~tcflag_t{ECHO};    // the editor shows the line
  edit.c_lflag &= ~tcflag_t{IEXTEN};  // Ctrl+V and Ctrl+O are keys, not taken by the driver
  edit.c_cc[VMIN] = 1;                // a read waits for one byte,
  edit.c_cc[VTIME] = 0;               // however long that takes
  return edit;                        // ISIG, the input and output flags as the user had them
}

termios key_settings() {
  termios key = terminal.user_settings;
  key.c_lflag &= ~tcflag_t{ECHO};    // the key is not shown
  key.c_lflag &= ~tcflag_t{ICANON};  // each byte arrives as it is typed, no Enter needed
  key.c_lflag &= ~tcflag_t{ISIG};    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys, not signals
  key.c_lflag &= ~tcflag_t{IEXTEN};  // nor are Ctrl+V and Ctrl+O taken by the driver
  key.c_iflag &= ~tcflag_t{IXON};    // Ctrl+S and Ctrl+Q are keys, not flow control
  key.c_iflag &= ~tcflag_t{ICRNL | INLCR | IGNCR};  // Enter gives 13, as sent
  key.c_iflag &= ~tcflag_t{ISTRIP};                 // all eight bits of each byte
  key.c_iflag &= ~tcflag_t{BRKINT};                 // a break is no signal either
  key.c_cc[VMIN] = 1;                               // a read waits for one byte,
  key.c_cc[VTIME] = 0;                              // however long that takes
  return key;                                       // output settings stay as they were
}

// Puts the user's settings back, if the program's are in force.
void give_back() {
  if (terminal.has_our_settings) apply(terminal.user_settings);
  terminal.has_our_settings = false;
}

void stop_by(int signal_number);
[[noreturn]] void end_by(int signal_number);

// Whether standard input is the controlling terminal and some other process group has it.
bool in_background() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground != -1 && foreground != getpgrp();
}

enum class Foreground {
  kYes,      // in the foreground, or the terminal is not the controlling one
  kAllowed,  // in the background, but the system lets the program change the terminal
  kNever,    // in the background for good, or no terminal any more: leave it alone
};

// Waits, stopped, until the program is in the foreground; see the top of this file.
Foreground reach_foreground() {
  for (;;) {
    if (!in_background()) return Foreground::kYes;
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0) return Foreground::kNever;
    const int done =
        letting_signals_through([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &now); });
    const int error = errno;
    if (caught_end != 0) end_by(caught_end);
    if (caught_stop != 0 && caught_stop != SIGTSTP && !in_background()) {
      // Brought to the foreground since the write raised it (fg right after bg): the stop the
      // system asked for no longer stands, as a continue cancels a stop still pending.
      caught_stop = 0;
    } else if (caught_stop != 0) {
      stop_by(caught_stop);  // and continued: check again
    } else if (done == 0) {
      return Foreground::kAllowed;
    } else if (error != EINTR) {
      return Foreground::kNever;
    }
  }
}

// Puts the settings of the mode in force on the terminal, first taking the settings in force as
// the user's when the program's are not on it already.
void apply_mode() {
  if (!terminal.has_our_settings) {
    if (reach_foreground() == Foreground::kNever) return;
    if (tcgetattr(STDIN_FILENO, &terminal.user_settings) != 0) return;
    terminal.has_our_settings = true;
  }
  switch (terminal.mode) {
    case Mode::kLine:
      apply(line_settings());
      break;
    case Mode::kEdit:
      apply(edit_settings());
      break;
    case Mode::kKey:
      apply(key_settings());
      break;
  }
}

// Stops the program by `signal_number`, the user's settings back on the terminal, and returns
// once it is continued.
void stop_by(int signal_number) {
  caught_stop = 0;
  give_back();
  const std::size_t i = index_of(signal_number);
  sigaction(signal_number, &terminal.actions_before[i], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  static_cast<void>(raise(signal_number));   // pending until it is let through
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here, until continued
  sigprocmask(SIG_BLOCK, &only, nullptr);
  const struct sigaction trap = trap_action();
  sigaction(signal_number, &trap, nullptr);
}

[[noreturn]] void end_by(int signal_number) {
  restore_terminal();
  static_cast<void>(raise(signal_number));  // should it fail, the next line ends the program
  _exit(128 + signal_number);               // only if its earlier action was to carry on
}

// Acts on a signal recorded; true when it was one that stopped the program, which has been
// continued and has its settings on the terminal again.
// A change of size is met only after a stop has been, whose drawing takes the new size anyway.
bool act_on_signals() {
  if (caught_end != 0) end_by(caught_end);
  if (caught_stop != 0) {
    stop_by(caught_stop);
    apply_mode();
    caught_resize = 0;
    if (on_continued != nullptr) on_continued();
    return true;
  }
  if (caught_resize == 0) return false;
  caught_resize = 0;
  if (on_resized != nullptr) on_resized();
  return true;
}

}  // namespace

void start_line_input(bool edit) {
  termios found{};
  stdin_is_terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &found) == 0;
  if (!stdin_is_terminal) return;
  trap_signals(edit);
  terminal.signals_trapped = true;
  terminal.mode = edit ? Mode::kEdit : Mode::kLine;
  apply_mode();
}

void set_line_events(void (*continued)(), void (*resized)()) {
  on_continued = continued;
  on_resized = resized;
}

void restore_terminal() {
  if (!terminal.signals_trapped) return;
  give_back();
  terminal.signals_trapped = false;
  release_signals();
}

const termios* user_settings() {
  return terminal.has_our_settings ? &terminal.user_settings : nullptr;
}

bool input_is_terminal() {
  return stdin_is_terminal;
}

void start_key_wait() {
  if (!stdin_is_terminal) return;
  terminal.mode = Mode::kKey;
  apply_mode();
}

bool signals_held() {
  return terminal.signals_trapped;
}

bool wait_ready(int fd, short events, int timeout_ms) {
  // The terminal's input is no sign of the foreground; in the background, its read is where the
  // program is stopped, or finds it cannot be.
  if (terminal.signals_trapped && fd == STDIN_FILENO && (events & POLLIN) != 0 && in_background()) {
    return true;
  }
  pollfd wanted{fd, events, 0};
  for (;;) {
    int ready = 0;
    if (terminal.signals_trapped) {
      if (act_on_signals()) continue;
      const timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
      ready = ppoll(&wanted, 1, timeout_ms < 0 ? nullptr : &limit, &terminal.mask_before);
      if (act_on_signals()) continue;  // stopped and continued: wait again
    } else {
      ready = poll(&wanted, 1, timeout_ms);
    }
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // the read or write that follows says what is wrong
  }
}

ssize_t read_once(int fd, std::span<char> into) {
  if (!terminal.signals_trapped || fd != STDIN_FILENO) return ::read(fd, into.data(), into.size());
  const ssize_t got = letting_signals_through([&] { return ::read(fd, into.data(), into.size()); });
  const int error = errno;
  if (act_on_signals() && got < 0) {
    errno = EINTR;  // stopped by SIGTTIN, and continued in the foreground: read again
    return -1;
  }
  if (got < 0 && error == EIO && terminal.has_our_settings) {
    // In the background, where the read could not stop the program: the check for the
    // foreground may, with the user's settings back.
    give_back();
    if (in_background() && reach_foreground() == Foreground::kYes) {
      apply_mode();
      errno = EINTR;
      return -1;
    }
  }
  errno = error;
  return got;
}

}  // namespace console::posix
