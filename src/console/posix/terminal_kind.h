#pragma once

// What kind of terminal the program meets on POSIX, and how it reaches it for writing.

namespace console::posix {

// Whether TERM names a terminal that moves its cursor and erases as escape sequences say.
// TERM=dumb says the terminal interprets no escape sequence (an editor's shell buffer, a printing
// terminal), and an unset or empty TERM says nothing of what it interprets; any other TERM is
// taken as one that does: every terminal in use today knows the sequences the program sends.
bool terminal_moves_cursor();

// Opens the process's terminal for writing, on a descriptor above 2 (never one of the standard
// three, even while one of them is closed), closed on exec; -1 if there is none.
int open_terminal();

// A descriptor for writing to standard input's terminal, above 2 and closed on exec: standard
// input's own, where it was opened for writing too, else the terminal it names opened anew; -1
// if neither can be had.
int open_input_terminal();

}  // namespace console::posix
