#include "console/posix/signals.h"

#include <errno.h>
#include <signal.h>

#include <csignal>
#include <iterator>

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

constexpr int kStops[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Raised by the instruction that meets them, or by abort: acted on at once, by their handler.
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

struct Trapped {
  sigset_t mask_before{};
  sigset_t wait_mask{};
  sigset_t signals{};  // from outside, whose handler records them
  struct sigaction continue_before {};
  bool resize_trapped = false;
  struct sigaction resize_before {};
  bool fault_trapped[std::size(kFaults)]{};
  struct sigaction fault_before[std::size(kFaults)]{};
};
Trapped trapped;

volatile std::sig_atomic_t caught_end = 0;
volatile std::sig_atomic_t caught_stop = 0;
volatile std::sig_atomic_t caught_continue = 0;
volatile std::sig_atomic_t caught_resize = 0;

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

// A fault cannot wait: the user's settings back, then the fault raised again with its earlier
// action, which takes the program once this handler returns.
void restore_at_once(int signal_number) {
  const int error = errno;
  restore_for_fault();
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (kFaults[i] == signal_number) sigaction(signal_number, &trapped.fault_before[i], nullptr);
  }
  static_cast<void>(raise(signal_number));
  errno = error;
}

// Every signal held back while the handler runs, and no SA_RESTART: the call must return for the
// program to act on the signal.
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

// A signal ignored stays ignored, and one with a handler of someone else's keeps it.
void trap_if_default(int signal_number, const struct sigaction& trap) {
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  if (sigaction(signal_number, &trap, nullptr) == 0) sigaddset(&trapped.signals, signal_number);
}

}  // namespace

void trap_signals(bool resize) {
  const struct sigaction trap = action_of(record);
  sigemptyset(&trapped.signals);
  for_each_ending([&](int s) { trap_if_default(s, trap); });
  for (const int s : kStops) trap_if_default(s, trap);
  // Ignored or not: the program is continued either way, so that changes nothing anyone sees.
  sigaction(SIGCONT, nullptr, &trapped.continue_before);
  if (trapped.continue_before.sa_handler == SIG_DFL ||
      trapped.continue_before.sa_handler == SIG_IGN) {
    if (sigaction(SIGCONT, &trap, nullptr) == 0) sigaddset(&trapped.signals, SIGCONT);
  }
  trapped.resize_trapped = false;
  if (resize) {
    sigaction(SIGWINCH, nullptr, &trapped.resize_before);
    if (trapped.resize_before.sa_handler != SIG_IGN && sigaction(SIGWINCH, &trap, nullptr) == 0) {
      sigaddset(&trapped.signals, SIGWINCH);
      trapped.resize_trapped = true;
    }
  }
  sigprocmask(SIG_BLOCK, &trapped.signals, &trapped.mask_before);
  trapped.wait_mask = trapped.mask_before;
  if (sigismember(&trapped.signals, SIGCONT) == 1) sigdelset(&trapped.wait_mask, SIGCONT);

  const struct sigaction fault = action_of(restore_at_once);
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    trapped.fault_trapped[i] = false;
    if (sigaction(kFaults[i], nullptr, &trapped.fault_before[i]) != 0) continue;
    if (trapped.fault_before[i].sa_handler == SIG_IGN) continue;
    trapped.fault_trapped[i] = sigaction(kFaults[i], &fault, nullptr) == 0;
  }
}

void release_signals() {
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (trapped.fault_trapped[i]) sigaction(kFaults[i], &trapped.fault_before[i], nullptr);
    trapped.fault_trapped[i] = false;
  }
  const struct sigaction by_default = default_action();
  const auto untrap = [&](int s) {
    if (sigismember(&trapped.signals, s) == 1) sigaction(s, &by_default, nullptr);
  };
  for_each_ending(untrap);
  for (const int s : kStops) untrap(s);
  if (sigismember(&trapped.signals, SIGCONT) == 1) {
    sigaction(SIGCONT, &trapped.continue_before, nullptr);
  }
  if (trapped.resize_trapped) sigaction(SIGWINCH, &trapped.resize_before, nullptr);
  trapped.resize_trapped = false;
  sigemptyset(&trapped.signals);
  sigprocmask(SIG_SETMASK, &trapped.mask_before, nullptr);
}

Caught caught() {
  return {caught_end, caught_stop, caught_continue != 0, caught_resize != 0};
}

void forget_stop() {
  caught_stop = 0;
}

void forget_continue() {
  caught_continue = 0;
}

void forget_resize() {
  caught_resize = 0;
}

const sigset_t& wait_mask() {
  return trapped.wait_mask;
}

void stop_by_default(int signal_number) {
  caught_stop = 0;
  const struct sigaction by_default = default_action();
  sigaction(signal_number, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  if (sigismember(&trapped.signals, SIGCONT) == 1) sigaddset(&only, SIGCONT);
  static_cast<void>(raise(signal_number));   // pending until it is let through
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here, until continued
  sigprocmask(SIG_BLOCK, &only, nullptr);
  caught_continue = 0;
  const struct sigaction trap = action_of(record);
  sigaction(signal_number, &trap, nullptr);
}

}  // namespace console::posix
