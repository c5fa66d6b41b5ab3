#pragma once

// The terminal's settings on POSIX, and the signals that must not leave them changed: see the top
// of terminal_modes.cpp for the settings, job control and how signals are met.

#include <poll.h>
#include <sys/types.h>

#include <span>

#include "console/prompt_row.h"

namespace console::posix {

// Whether standard input is a terminal, as start_line_input found it.
bool input_is_terminal();

// At program start: when standard input is a terminal, waits until the program is in the
// foreground, then switches its suspend key off, so that Ctrl+Z reaches the input as the byte
// that ends it. With `edit`, the program's line editor reads the answers: the terminal echoes
// nothing and passes each byte on as it is typed, its signal keys kept, and a change of the
// terminal's size is met (set_line_events).
void start_line_input(bool edit);

// What to do, while a line is being read, once the program has been stopped and continued (its
// settings are on the terminal again), and once the terminal's size has changed; null: nothing.
// They are called from the waits below, never from a signal handler.
void set_line_events(void (*continued)(), void (*resized)());

// At program start: the row standard output leaves on the terminal (prompt_row.h), written again
// from its first column when the program is continued during the key wait, so that the result
// shows before the key is pressed. It holds bytes only while the line editor follows the row.
void set_key_wait_row(const PromptRow& row);

// While getch waits for a key, when standard input is a terminal: no echo, no line editing, no
// signal keys, each key's bytes as the terminal sends them. restore_terminal ends the wait.
void start_key_wait();

// Puts the terminal back as the program found it; nothing happens when it is unchanged.
void restore_terminal();

// Reads `fd` once, as read() does. A read of the terminal while the program has changed it is
// where job control may stop the program (SIGTTIN in the background): -1 with EINTR then, once
// it is continued in the foreground, and the read is to be made again.
ssize_t read_once(int fd, std::span<char> into);

// Waits until `fd` is ready for `events`, for at most `timeout_ms` (-1: no limit); false when the
// time ran out. While the terminal is changed, this is where the signals from outside get
// through: one that ends the program (SIGHUP, SIGINT, SIGTERM, SIGUSR1, ...) restores the
// terminal and ends it by that same signal; SIGTSTP, SIGTTIN and SIGTTOU stop it, the terminal
// restored, until it is continued; after any stop, SIGSTOP's too, the program's settings are
// taken up again and the screen shown again once it is continued, and the wait goes on.
bool wait_ready(int fd, short events, int timeout_ms);

// Whether signals are held back outside wait_ready, so that I/O must wait there first.
bool signals_held();

}  // namespace console::posix
