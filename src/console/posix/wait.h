#pragma once

// The one wait, for input or for room to write, and the reads of the terminal around it: while
// the terminal is changed, the only place the signals from outside get through (docs/posix.md,
// "The wait").

#include <poll.h>
#include <sys/types.h>

#include <span>

namespace console::posix {

// Waits until `fd` is ready for `wanted` (poll's events), at most `timeout_ms` (-1: no limit);
// false when the time ran out. A signal that ends the program ends it here, the terminal
// restored; a stop stops it until it is continued, and the wait goes on.
bool wait_ready(int fd, short wanted, int timeout_ms);

enum class Waited { ready, timed_out, event };

// As wait_ready for standard input, but ends (Waited::event) once an event has been recorded for
// the reader (want_events), when `events_end_it`: a wait for a key's first byte.
Waited wait_for_key_byte(int timeout_ms, bool events_end_it);

// The bytes of standard input there within `timeout_ms`, as many as `into` holds, the signals
// held back meanwhile (acted on at the next wait); 0 when none came.
std::size_t bytes_within(int timeout_ms, std::span<unsigned char> into);

// Reads `fd` once, as read() does. A read of the terminal while the program has changed it is
// where job control may stop the program (SIGTTIN in the background): -1 with EINTR then, once
// it is continued in the foreground, and the read is to be made again.
ssize_t read_once(int fd, std::span<char> into);

// Lets the signals through now, and acts on what they were.
void take_signals();

}  // namespace console::posix
