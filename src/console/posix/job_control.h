#pragma once

// The terminal's settings on POSIX, and job control around them: the program's settings are made
// from the user's, taken in the foreground, and the user's are put back at every way out
// (docs/posix.md, "The terminal's settings" and "Job control").

#include <termios.h>

namespace console::posix {

// Whether standard input is a terminal, as start_line_input found it.
bool input_is_terminal();

// At program start: when standard input is a terminal, waits until the program is in the
// foreground, then switches its suspend key off where it is Ctrl+Z, so that Ctrl+Z reaches the
// input as the byte that ends it. With `edit`, the program's line editor reads the answers: the
// terminal neither echoes nor edits nor signals, and passes each byte on as it is typed.
void start_line_input(bool edit);

// Where line input is, for the signal keys. While a line is read (from when its keys are needed
// until it is delivered) and between two lines, Ctrl+Z ends the input, and the line editor takes
// the signal keys: keys typed ahead are the next line's. Once the output has to wait for room
// while no line is read (a full pipe, a terminal that takes no more), nothing reads the keys
// until it has room: the signal keys are the terminal's again, as the user has them, until the
// next line is read. At most one change each way a line, none for a key.
void reading_line(bool on);
void output_held_up();

// While getch waits for a key: no echo, no line editing, no signal keys, each key's bytes as the
// terminal sends them. restore_terminal ends the wait.
void start_key_wait();

// The user's settings, taken in the foreground, while the program's own are on the terminal;
// null at any other time.
const termios* user_settings();

// Puts the terminal back as the program found it, an answer still due read away first (before
// the shell or the next program reads it); nothing happens when it is unchanged.
void restore_terminal();

// What happened to the terminal while a reader waited for a key.
struct TerminalEvents {
  bool continued = false;  // stopped and continued: the program's settings are on again
  bool resized = false;
};

// While a line is read in the line editor, and during the key wait: the waits record the events
// for the reader. Off, nothing is recorded, and what was is forgotten.
void want_events(bool on);
bool events_wanted();
TerminalEvents take_events();
bool events_recorded();

// Whether signals are held back outside the waits (wait.h), so that I/O must wait there first.
bool signals_held();

// For the wait: acts on a signal recorded (an end ends the program, a stop stops it, the settings
// taken up again once continued); true when it was a stop, a continue or a change of size.
bool act_on_signals();
// Whether standard input is the controlling terminal and another process group has it.
bool in_background();
// A read of the terminal failed with EIO in the background, where nothing stopped the program:
// the user's settings back, it waits for the foreground; true once there, its settings on again.
bool retry_in_the_foreground();

}  // namespace console::posix
