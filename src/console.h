#pragma once

// The console the dialogue talks through: its two standard streams and its two direct
// operations on the screen and the keyboard. Each system's device implements it, in a folder of
// its own under console/ (see ARCHITECTURE.md).
//
// The run's start and end. Before main runs, the device sets the run up: on POSIX, a reader that
// has gone (SIGPIPE) no longer ends the program, and when standard input is a terminal, its
// suspend key is switched off so that Ctrl+Z ends the input; on Windows, the screen's colours are
// noted for clrscr; on DOS, too. After main has returned, `cout` is flushed, the terminal is put
// back as the user had it (on DOS, the second code of a key is not left for the next program),
// and the exit status is 1 when some output was lost. Both happen in the device's
// standard_streams.cpp: on POSIX and Windows in an object's constructor and destructor
// (console/posix/standard_streams.cpp, console/windows/standard_streams.cpp); on DOS the start-up
// calls the run's end in console/dos/standard_streams.cpp, and the colours are taken by a
// constant of console/dos/screen_and_keyboard.cpp before main. In the web build the page or node
// says at the start what the streams are; and since no destructor runs once main has returned
// from a wait for a key, the page or node calls the device's srednia_finish after main for the
// end (console/web/standard_streams.cpp).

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
