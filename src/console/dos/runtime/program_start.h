#pragma once

// What the start-up finds and calls, besides main.

namespace console::dos {

// Whether the PC has a coprocessor (a 387, or a 486's own), found before the static constructors
// run; after its FNINIT, in its initial state (rounding to nearest, 64-bit precision, every
// exception masked).
extern bool has_coprocessor;

// Called by the start-up when main has returned with `main_status`: settles the run (the final
// flush, the keyboard left clean) and gives the exit status. The standard streams define it
// (standard_streams.cpp); a program of the tests that brings streams of its own defines its own.
int finish_run(int main_status);

}  // namespace console::dos
