#pragma once

// The start-up's one call out besides main: the run's end.

namespace console::dos {

// Called by the start-up when main has returned with `main_status`: settles the run (the final
// flush, the keyboard left clean) and gives the exit status. The standard streams define it
// (standard_streams.cpp); a program of the tests that brings streams of its own defines its own.
int finish_run(int main_status);

}  // namespace console::dos
