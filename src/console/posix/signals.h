#pragma once

// The signals met while the program has changed the terminal (docs/posix.md, "Signals"): trapped
// while it is changed, held back but in the waits, and recorded by their handler for the program
// to act on; a fault's handler puts the user's settings back itself.

#include <errno.h>
#include <signal.h>

#include <csignal>

namespace console::posix {

// Traps the signals from outside that end or stop the program and have their default action,
// SIGCONT whatever its action but another's handler, SIGWINCH with `resize`, and the faults; and
// holds back all but the faults.
void trap_signals(bool resize);
// Gives each its earlier action back, then the earlier mask: a signal pending is taken now.
void release_signals();

// What the handler recorded since: a signal that ends the program, or one that stops it (0 for
// none), a continue, a change of size.
struct Caught {
  int end = 0;
  int stop = 0;
  bool continued = false;
  bool resized = false;
};
[[nodiscard]] Caught caught();
void forget_stop();
void forget_continue();
void forget_resize();

// The mask inside a wait: the one found, SIGCONT let through.
const sigset_t& wait_mask();

// Makes `call` with the signals let through as inside a wait, and gives its result, errno kept.
template <class Call>
auto letting_signals_through(Call call) {
  sigset_t held;
  sigprocmask(SIG_SETMASK, &wait_mask(), &held);
  const auto result = call();
  const int error = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = error;
  return result;
}

// Stops the program by `signal_number` with its default action, and returns once continued; the
// SIGCONT that continues it is taken as part of the stop.
void stop_by_default(int signal_number);

// Called by a fault's handler before the fault is raised again: async-signal-safe (job_control).
void restore_for_fault();

}  // namespace console::posix
