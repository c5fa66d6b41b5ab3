#include "console/posix/wait.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#ifndef SREDNIA_HAVE_PPOLL
#include <sys/select.h>
#endif

#include "console/posix/job_control.h"
#include "console/posix/signals.h"

namespace console::posix {
namespace {

// Until `fd` is ready for `events`, for at most `timeout_ms` (-1: no limit), with `mask` the
// signal mask during the wait alone (null: the mask as it is); as poll gives. The mask is swapped
// in atomically, so that no signal slips in between a check and the wait: ppoll where the build
// finds it, else pselect, which can watch only descriptors below FD_SETSIZE; one above it (never
// the standard three) is not waited for.
int wait_for(int fd, short events, int timeout_ms, const sigset_t* mask) {
  const timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  const timespec* const until = timeout_ms < 0 ? nullptr : &limit;
#ifdef SREDNIA_HAVE_PPOLL
  pollfd wanted{fd, events, 0};
  return ppoll(&wanted, 1, until, mask);
#else
  if (fd < 0 || fd >= FD_SETSIZE) return 1;
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  if ((events & POLLIN) != 0) FD_SET(fd, &readable);
  if ((events & POLLOUT) != 0) FD_SET(fd, &writable);
  return pselect(fd + 1, &readable, &writable, nullptr, until, mask);
#endif
}

Waited wait_until(int fd, short wanted, int timeout_ms, bool stop_at_events) {
  // In the background, the terminal's read is where the program is stopped, or finds it cannot be.
  if (signals_held() && fd == STDIN_FILENO && (wanted & POLLIN) != 0 && in_background()) {
    return Waited::ready;
  }
  for (;;) {
    int ready = 0;
    if (signals_held()) {
      const bool acted = act_on_signals();
      if (stop_at_events && events_recorded()) return Waited::event;
      if (acted) continue;
      ready = wait_for(fd, wanted, timeout_ms, &wait_mask());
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

bool wait_ready(int fd, short wanted, int timeout_ms) {
  return wait_until(fd, wanted, timeout_ms, false) != Waited::timed_out;
}

Waited wait_for_key_byte(int timeout_ms, bool events_end_it) {
  return wait_until(STDIN_FILENO, POLLIN, timeout_ms, events_end_it && events_wanted());
}

std::size_t bytes_within(int timeout_ms, std::span<unsigned char> into) {
  if (wait_for(STDIN_FILENO, POLLIN, timeout_ms, nullptr) <= 0) return 0;
  const ssize_t got = ::read(STDIN_FILENO, into.data(), into.size());
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

ssize_t read_once(int fd, std::span<char> into) {
  if (!signals_held() || fd != STDIN_FILENO) return ::read(fd, into.data(), into.size());
  const ssize_t got = letting_signals_through([&] { return ::read(fd, into.data(), into.size()); });
  const int error = errno;
  if (act_on_signals() && got < 0) {
    errno = EINTR;  // stopped by SIGTTIN, and continued in the foreground: read again
    return -1;
  }
  if (got < 0 && error == EIO && retry_in_the_foreground()) {
    errno = EINTR;
    return -1;
  }
  errno = error;
  return got;
}

void take_signals() {
  if (!signals_held()) return;
  letting_signals_through([] { return 0; });
  act_on_signals();
}

}  // namespace console::posix
