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
// on every signal that ends the program (below). The changes never discard what the user typed
// ahead (TCSANOW, never TCSAFLUSH).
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
//   SIGSTOP stops the program without a word, its own settings on the terminal, wherever it is:
//     in a wait or between two. Once continued (SIGCONT, met in the next wait) it does as after
//     the stops above, with one difference: settings found that are still the program's own
//     (nobody touched the terminal, or the shell put back the settings the job had when it
//     stopped) are not the user's, whose settings then stay those taken before. A SIGCONT that
//     follows no stop finds the program's own settings and changes nothing. Ended while so
//     stopped, in the background (a shell's kill of a stopped job sends SIGCONT after its
//     signal), the program puts the user's settings back only where its own are still on the
//     terminal: a shell that took the terminal back may have set its own since, the user's
//     stty among them.
//   Once continued, what was on the screen is to be shown again: the line being typed, or at the
//     key wait the row the output left, the result the user is to see before pressing the key.
//     Neither is drawn here, inside a wait: the wait records that the terminal was continued
//     (take_events) and ends, where it waits for a key's first byte, so that the reader of the
//     line or of the key draws again at a point between two keys, where it may ask the terminal
//     where its cursor is and read the answer among the keys (line_editor/redraw.h).
//   A read of the terminal from the background is made at once, never waited for (input there
//     is the shell's): SIGTTIN stops the program there as above. Where SIGTTIN is ignored or
//     blocked the read fails with EIO; then the user's settings go back and the check for the
//     foreground is made, and if that stopped the program, it reads again once in the
//     foreground. Only where nothing can stop it does the failure end the input.
//
// The signals that end the program: each catchable signal whose default action ends the
// process. From outside: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGXFSZ, and where the system has them SIGPOLL, SIGPWR, SIGSTKFLT, SIGLOST and
// the real-time signals. Raised by the program's own instructions, or by abort (faults): SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS, and SIGEMT where the system has it. Each puts
// the user's settings back, then ends the program by that same signal with the action it had
// before, so that the exit status and any core dump are as they would have been. A signal
// ignored when the program started stays ignored. One from outside that already had a handler
// (a profiler's, a library's loaded before the program) is left to that handler, which may not
// mean to end anything; a fault's earlier handler (a sanitizer's) takes the fault once the
// terminal is restored. SIGPIPE is not among them: the program ignores it
// (standard_streams.cpp). SIGKILL, which nothing can catch, leaves the terminal as it is.
//
// How signals are met: while the terminal is changed, the signals from outside (those that end
// the program, the three stops, SIGCONT, and SIGWINCH while the line editor is in use) are
// blocked, and let through only inside the wait, where the program waits for input or for room
// to write, and in the two calls job control acts on: a read of the terminal, and the write of
// unchanged settings that checks for the foreground. Their handler just records the signal; the
// call returns, and the program acts on it: the terminal is restored and the signal raised again
// with its earlier action, after which an ending signal has ended the program, and a stop signal
// has stopped it until it is continued. SIGWINCH (the terminal's size changed) is met the same
// way, and only recorded for the line being read (take_events); it ends or stops nothing.
// SIGCONT is trapped even where it was ignored, since that changes nothing a parent could see
// (the program is continued either way), and is let through in the wait even where it was
// blocked. A fault cannot
// wait: the instruction that raised it cannot go on. Its handler restores the terminal itself,
// with async-signal-safe calls alone, and raises the signal again, which takes the program once
// the handler returns.
//
// The wait swaps in the signal mask atomically, so that a signal can't slip in between a check
// and the wait: ppoll where the build finds it (SREDNIA_HAVE_PPOLL), else pselect, which every
// POSIX system has. pselect can watch only descriptors below FD_SETSIZE; one above it (never the
// standard three) is not waited for, and the read or write that follows goes ahead. The read is
// made only once the wait has found input, or in the background, where it does not wait.

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#ifndef SREDNIA_HAVE_PPOLL
#include <sys/select.h>
#endif

#include <atomic>
#include <csignal>
#include <iterator>

#include "console/posix/terminal_modes.h"
#include "console/streams/stream_state.h"

namespace console::posix {
namespace {

// From outside, the signals that end the program; the real-time ones are added where the system
// has them (for_each_ending). SIGPOLL is SIGIO where the two are one signal; where SIGIO is a
// signal of its own, its default is to carry on.
constexpr int kEnding[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Those that stop it.
constexpr int kStops[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The faults: raised by the instruction that meets them, or by abort, they are acted on at once.
constexpr int kFaults[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS,
#ifdef SIGEMT
    SIGEMT,
#endif
};

template <class Each>
void for_each_ending(Each each) {
  for (const int s : kEnding) each(s);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
#endif
}

bool stops(int signal_number) {
  return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

enum class Mode { kLine, kEdit, kKey };

// What the program has done to standard input's terminal and to the signals, and what to put back.
struct TerminalState {
  bool signals_trapped = false;  // from the start of line input until the terminal is restored
  Mode mode = Mode::kLine;       // which of the program's settings
  termios user_settings{};
  termios own_settings{};  // the program's, as the terminal gave them back once applied
  bool own_known = false;
  sigset_t mask_before{};  // the signal mask found
  sigset_t wait_mask{};    // the mask inside the wait: that one, SIGCONT let through
  sigset_t trapped{};      // the signals from outside whose handler records them
  struct sigaction continue_before {};
  bool resize_trapped = false;  // SIGWINCH, while the line editor is in use
  struct sigaction resize_before {};
  bool fault_trapped[std::size(kFaults)]{};
  struct sigaction fault_before[std::size(kFaults)]{};
};

bool stdin_is_terminal = false;
TerminalState terminal;
// The terminal has the program's settings, not the user's: what a fault's handler reads. It is set
// only once user_settings are complete, and cleared before they change.
volatile std::sig_atomic_t has_our_settings = 0;
volatile std::sig_atomic_t caught_end = 0;
volatile std::sig_atomic_t caught_stop = 0;
volatile std::sig_atomic_t caught_continue = 0;
volatile std::sig_atomic_t caught_resize = 0;
bool events_wanted = false;  // a reader waits for a key (want_events)
TerminalEvents recorded;     // the events for it since it last took them

void record(int signal_number) {
  if (signal_number == SIGWINCH) {
    caught_resize = 1;
  } else if (signal_number == SIGCONT) {
    caught_continue = 1;
  } else if (stops(signal_number)) {
    caught_stop = signal_number;
  } else {
    caught_end = signal_number;
  }
}

void restore_at_once(int signal_number);

// The action of a trapped signal: its handler, every signal held back while it runs, no
// SA_RESTART (the call must return to act on the signal).
struct sigaction action_of(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;
  return action;
}

struct sigaction default_action() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return action;
}

// Traps a signal from outside that has its default action, so that its handler records it.
void trap_if_default(int signal_number, const struct sigaction& trap) {
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  if (sigaction(signal_number, &trap, nullptr) == 0) sigaddset(&terminal.trapped, signal_number);
}

void trap_signals(bool resize) {
  const struct sigaction trap = action_of(record);
  sigemptyset(&terminal.trapped);
  for_each_ending([&](int s) { trap_if_default(s, trap); });
  for (const int s : kStops) trap_if_default(s, trap);
  // SIGCONT, ignored or not; a handler of someone else's it keeps.
  sigaction(SIGCONT, nullptr, &terminal.continue_before);
  if (terminal.continue_before.sa_handler == SIG_DFL ||
      terminal.continue_before.sa_handler == SIG_IGN) {
    if (sigaction(SIGCONT, &trap, nullptr) == 0) sigaddset(&terminal.trapped, SIGCONT);
  }
  terminal.resize_trapped = false;
  if (resize) {
    sigaction(SIGWINCH, nullptr, &terminal.resize_before);
    if (terminal.resize_before.sa_handler != SIG_IGN && sigaction(SIGWINCH, &trap, nullptr) == 0) {
      sigaddset(&terminal.trapped, SIGWINCH);
      terminal.resize_trapped = true;
    }
  }
  sigprocmask(SIG_BLOCK, &terminal.trapped, &terminal.mask_before);
  terminal.wait_mask = terminal.mask_before;
  if (sigismember(&terminal.trapped, SIGCONT) == 1) sigdelset(&terminal.wait_mask, SIGCONT);

  const struct sigaction fault = action_of(restore_at_once);
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    terminal.fault_trapped[i] = false;
    if (sigaction(kFaults[i], nullptr, &terminal.fault_before[i]) != 0) continue;
    if (terminal.fault_before[i].sa_handler == SIG_IGN) continue;  // ignored it was, and stays
    terminal.fault_trapped[i] = sigaction(kFaults[i], &fault, nullptr) == 0;
  }
}

// Gives each trapped signal its earlier action back, then the earlier mask: a signal still
// pending is taken now, the terminal already restored.
void release_signals() {
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (terminal.fault_trapped[i]) sigaction(kFaults[i], &terminal.fault_before[i], nullptr);
    terminal.fault_trapped[i] = false;
  }
  const struct sigaction by_default = default_action();
  const auto untrap = [&](int s) {
    if (sigismember(&terminal.trapped, s) == 1) sigaction(s, &by_default, nullptr);
  };
  for_each_ending(untrap);
  for (const int s : kStops) untrap(s);
  if (sigismember(&terminal.trapped, SIGCONT) == 1) {
    sigaction(SIGCONT, &terminal.continue_before, nullptr);
  }
  if (terminal.resize_trapped) sigaction(SIGWINCH, &terminal.resize_before, nullptr);
  terminal.resize_trapped = false;
  sigemptyset(&terminal.trapped);
  sigprocmask(SIG_SETMASK, &terminal.mask_before, nullptr);
}

// Makes `call` with the signals let through as inside the wait, and gives its result, errno kept.
template <class Call>
auto letting_signals_through(Call call) {
  sigset_t held;
  sigprocmask(SIG_SETMASK, &terminal.wait_mask, &held);
  const auto result = call();
  const int error = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return result;
}

// The one wait: until `fd` is ready for `events`, for at most `timeout_ms` (-1: no limit), with
// `mask` as the signal mask during the wait alone (null: the mask as it is). As poll: how many
// descriptors are ready, 0 when the time ran out, -1 and errno on failure (EINTR: a signal).
int wait_for(int fd, short events, int timeout_ms, const sigset_t* mask) {
  const timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  const timespec* const until = timeout_ms < 0 ? nullptr : &limit;
#ifdef SREDNIA_HAVE_PPOLL
  pollfd wanted{fd, events, 0};
  return ppoll(&wanted, 1, until, mask);
#else
  if (fd < 0 || fd >= FD_SETSIZE) return 1;  // beyond what select can watch: see the top
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  if ((events & POLLIN) != 0) FD_SET(fd, &readable);
  if ((events & POLLOUT) != 0) FD_SET(fd, &writable);
  return pselect(fd + 1, &readable, &writable, nullptr, until, mask);
#endif
}

void apply(const termios& settings) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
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

// Whether standard input is the controlling terminal and some other process group has it.
bool in_background();

// Whether the terminal has the settings the program last put on it.
bool has_own_settings() {
  termios now{};
  return terminal.own_known && tcgetattr(STDIN_FILENO, &now) == 0 &&
         same_settings(now, terminal.own_settings);
}

// Puts the user's settings back, if the program's are in force. In the background (stopped by
// SIGSTOP, then ended there, as a shell's kill of a stopped job does) the terminal is the shell's,
// which may have put settings of its own on it since: the user's go back only where the
// program's own are still there.
void give_back() {
  if (has_our_settings != 0 && (!in_background() || has_own_settings())) {
    apply(terminal.user_settings);
  }
  has_our_settings = 0;
}

// A fault's handler: the user's settings back, with async-signal-safe calls alone, then the
// signal raised again with its earlier action, which takes it once this handler returns and the
// signal is no longer held back.
void restore_at_once(int signal_number) {
  const int error = errno;
  if (has_our_settings != 0) {
    apply(terminal.user_settings);  // tcsetattr alone, which a handler may call
    has_our_settings = 0;
  }
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (kFaults[i] == signal_number) sigaction(signal_number, &terminal.fault_before[i], nullptr);
  }
  static_cast<void>(raise(signal_number));
  errno = error;
}

void stop_by(int signal_number);
[[noreturn]] void end_by(int signal_number);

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
// the user's when the program's are not on it already, and are not the program's own either.
void apply_mode() {
  if (has_our_settings == 0) {
    if (reach_foreground() == Foreground::kNever) return;
    termios found{};
    if (tcgetattr(STDIN_FILENO, &found) != 0) return;
    if (!terminal.own_known || !same_settings(found, terminal.own_settings)) {
      terminal.user_settings = found;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the settings before the flag
    has_our_settings = 1;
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
  terminal.own_known = tcgetattr(STDIN_FILENO, &terminal.own_settings) == 0;
}

// Stops the program by `signal_number`, the user's settings back on the terminal, and returns
// once it is continued.
void stop_by(int signal_number) {
  caught_stop = 0;
  give_back();
  const struct sigaction by_default = default_action();
  sigaction(signal_number, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // The SIGCONT that continues the program is taken here, as part of this stop.
  if (sigismember(&terminal.trapped, SIGCONT) == 1) sigaddset(&only, SIGCONT);
  static_cast<void>(raise(signal_number));   // pending until it is let through
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here, until continued
  sigprocmask(SIG_BLOCK, &only, nullptr);
  caught_continue = 0;
  const struct sigaction trap = action_of(record);
  sigaction(signal_number, &trap, nullptr);
}

[[noreturn]] void end_by(int signal_number) {
  restore_terminal();
  static_cast<void>(raise(signal_number));  // should it fail, the next line ends the program
  _exit(128 + signal_number);               // only if its earlier action was to carry on
}

// Once continued: the settings of the mode taken up again, and the reader waiting for a key told
// to show the screen again. A change of size is met only after a stop has been, whose drawing
// takes the new size anyway.
void take_up_again() {
  caught_continue = 0;
  apply_mode();
  caught_resize = 0;
  if (events_wanted) recorded.continued = true;
}

// Acts on a signal recorded; true when it was one that stopped the program, which has been
// continued and has its settings on the terminal again, or a change of size.
bool act_on_signals() {
  if (caught_end != 0) end_by(caught_end);
  if (caught_stop != 0) {
    stop_by(caught_stop);
    take_up_again();
    return true;
  }
  if (caught_continue != 0) {
    // A stop the program was not told of: whoever had the terminal meanwhile may have put
    // settings of their own on it, and from the background the terminal is not to be touched.
    has_our_settings = 0;
    take_up_again();
    return true;
  }
  if (caught_resize == 0) return false;
  caught_resize = 0;
  if (events_wanted) recorded.resized = true;
  return true;
}

// The one loop of waiting, for wait_ready and wait_for_key_byte: with `stop_at_events`, an event
// recorded for the reader ends it.
Waited wait_until(int fd, short wanted, int timeout_ms, bool stop_at_events) {
  // The terminal's input is no sign of the foreground; in the background, its read is where the
  // program is stopped, or finds it cannot be.
  if (terminal.signals_trapped && fd == STDIN_FILENO && (wanted & POLLIN) != 0 && in_background()) {
    return Waited::ready;
  }
  for (;;) {
    int ready = 0;
    if (terminal.signals_trapped) {
      const bool acted = act_on_signals();
      if (stop_at_events && events_recorded()) return Waited::event;
      if (acted) continue;
      ready = wait_for(fd, wanted, timeout_ms, &terminal.wait_mask);
      if (act_on_signals()) continue;  // stopped and continued, or resized: wait again
    } else {
      ready = wait_for(fd, wanted, timeout_ms, nullptr);
    }
    if (ready > 0) return Waited::ready;
    if (ready == 0) return Waited::timed_out;
    if (errno != EINTR) return Waited::ready;  // the read or write that follows says what is wrong
  }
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

void want_events(bool on) {
  events_wanted = on;
  if (!on) recorded = {};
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
  if (!terminal.signals_trapped) return;
  give_back();
  terminal.signals_trapped = false;
  release_signals();
}

const termios* user_settings() {
  return has_our_settings != 0 ? &terminal.user_settings : nullptr;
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

bool wait_ready(int fd, short wanted, int timeout_ms) {
  return wait_until(fd, wanted, timeout_ms, false) != Waited::timed_out;
}

Waited wait_for_key_byte(int timeout_ms, bool events_end_it) {
  return wait_until(STDIN_FILENO, POLLIN, timeout_ms, events_end_it && events_wanted);
}

ssize_t read_once(int fd, std::span<char> into) {
  if (!terminal.signals_trapped || fd != STDIN_FILENO) return ::read(fd, into.data(), into.size());
  const ssize_t got = letting_signals_through([&] { return ::read(fd, into.data(), into.size()); });
  const int error = errno;
  if (act_on_signals() && got < 0) {
    errno = EINTR;  // stopped by SIGTTIN, and continued in the foreground: read again
    return -1;
  }
  if (got < 0 && error == EIO && has_our_settings != 0) {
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
