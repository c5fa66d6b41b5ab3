// The standard streams over the standard handles, in text mode, and what the run needs around
// them.

#include "console.h"
#include "console/streams/crlf_writer.h"
#include "console/windows/console_screen.h"
#include "console/windows/handles.h"

namespace {

// A standard handle; the system's functions throw no exception.
HANDLE standard_handle(DWORD which) noexcept {
  return GetStdHandle(which);
}

console::windows::HandleReader standard_input{standard_handle(STD_INPUT_HANDLE)};
console::windows::HandleWriter output_handle{standard_handle(STD_OUTPUT_HANDLE)};
console::CrLfWriter standard_output{output_handle};

// Whether standard output is a character device: the console, and also NUL or a serial line,
// as the C runtime's isatty says and as DOS said of its devices. The serial line is a terminal
// too, whose user must see the mean before pressing the key.
bool output_is_character_device() noexcept {
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

}  // namespace

console::output_stream cout{standard_output, output_is_character_device()};
console::input_stream cin{standard_input, &cout};

namespace {

// Set up before main runs (the screen's colours noted, for clrscr); settles the run when main
// has returned.
struct Run {
  Run() noexcept { console::windows::note_colours_at_start(); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    cout.flush();
    if (cout.bad()) ExitProcess(1);  // some of the output was lost: the run did not succeed
  }
};
Run run;

}  // namespace
