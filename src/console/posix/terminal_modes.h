#pragma once

// The terminal's settings on POSIX, and the signals that must not leave them changed: see the top
// of terminal_modes.cpp for the settings, job control and how signals are met.

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <span>

namespace console::posix {

// Whether standard input is a terminal, as start_line_input found it.
bool input_is_terminal();

// At program start: when standard input is a terminal, waits until the program is in the
// foreground, then switches its suspend key off where it is Ctrl+Z, so that Ctrl+Z reaches the
// input as the byte that ends it. With `edit`, the program's line editor reads the answers: the
// terminal echoes nothing and passes each byte on as it is typed, its signal keys kept, and a
// change of the terminal's size is met (set_line_events).
void start_line_input(bool edit);

// What happened to the terminal while a reader waited for a key: the program was stopped and
// continued (its settings are on the terminal again, and what it showed is to be shown again),
// or the terminal's size changed.
struct TerminalEvents {
  bool continued = false;
  bool resized = false;
};

// While a line is read in the line editor, and during the key wait: the waits below record the
// events for the reader, and a wait for a key's first byte ends by them (wait_for_key_byte).
// Off, nothing is recorded, and what was is forgotten.
void want_events(bool on);
// The events recorded since the last call; whether there are any.
TerminalEvents take_events();
bool events_recorded();

// While getch waits for a key, when standard input is a terminal: no echo, no line editing, no
// signal keys, each key's bytes as the terminal sends them. restore_terminal ends the wait.
void start_key_wait();

// The terminal's settings as the user has them, taken in the foreground, while the program's own
// are on it; null at any other time.
const termios* user_settings();

// Puts the terminal back as the program found it; nothing happens when it is unchanged.
void restore_terminal();

// Reads `fd` once, as read() does. A read of the terminal while the program has changed it is
// where job control may stop the program (SIGTTIN in the background): -1 with EINTR then, once
// it is continued in the foreground, and the read is to be made again.
ssize_t read_once(int fd, std::span<char> into);

// Waits until `fd` is ready for `wanted` (poll's events), for at most `timeout_ms` (-1: no limit);
// false when the time ran out. While the terminal is changed, this is where the signals from
// outside get through: one that ends the program (SIGHUP, SIGINT, SIGTERM, SIGUSR1, ...) restores
// the terminal and ends it by that same signal; SIGTSTP, SIGTTIN and SIGTTOU stop it, the terminal
// restored, until it is continued; after any stop, SIGSTOP's too, the program's settings are
// taken up again once it is continued, the event recorded for the reader (want_events), and the
// wait goes on.
bool wait_ready(int fd, short wanted, int timeout_ms);

// How wait_for_key_byte ended.
enum class Waited { ready, timed_out, event };

// Waits as wait_ready does for standard input, but ends (Waited::event) once an event has been
// recorded for the reader (want_events), when `events_end_it`: a wait for a key's first byte.
Waited wait_for_key_byte(int timeout_ms, bool events_end_it);

// Whether signals are held back outside wait_ready, so that I/O must wait there first.
bool signals_held();

}  // namespace console::posix
