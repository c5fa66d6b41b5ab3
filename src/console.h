#pragma once

// The console the dialogue talks through: its two standard streams and its two direct operations
// on the screen and the keyboard. Each system's device implements it, in a folder of its own
// under console/, and sets the run up around main (ARCHITECTURE.md, "The run's start and end").

#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

// The two streams are declared here and defined once, in the device. (Where statics are not
// thread-safe, as in WebAssembly, clang-tidy's check of dynamic initializers in headers runs, and
// takes every declaration of a variable in a header for one that initializes it.)

// Standard input, tied to `cout`, which is flushed before each read that goes ahead.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): a declaration, initialized in the device
extern console::input_stream cin;
// Standard output, flushed after every insertion when it is a terminal, and at normal exit.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): a declaration, initialized in the device
extern console::output_stream cout;

// Blanks the screen in the colours in force and puts the cursor in its top-left corner. It acts
// on the terminal itself and never writes to a redirected standard output.
void clrscr();

// Waits for one key and gives its code, 0 to 255, showing nothing and needing no Enter; Ctrl+C
// is a key like any other (3). Reads past `cin` and its buffer. A key that arrives as several
// bytes (a cursor or function key, a letter beyond ASCII) is taken whole: its first byte is given
// now, the rest by the next calls, which then do not wait. Once the input has ended, gives 26.
int getch();
