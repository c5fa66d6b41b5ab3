#pragma once

// The calls of DOS that the programs which run another one (KEYS.COM, and the DOS benchmark's
// PROFILE.COM) make: files, interrupt vectors, the command line, memory, and running a program.

#include <cstddef>
#include <cstdint>

namespace dos_calls {

struct DosCall {
  std::uint16_t ax;
  bool failed;
};

// Opens a file for reading, or creates it empty (int 21h AH=3Dh, 3Ch); AX is the handle.
DosCall open_file(const char* name, bool create);
void close_handle(std::uint16_t handle);

// The program's command line, split at blanks into at most four words.
struct Words {
  char text[128];
  const char* word[4];
  std::size_t count = 0;
};
void split_command_line(Words& w);

// An interrupt vector, as segment (high) and offset (low).
std::uint32_t get_vector(std::uint8_t number);
void set_vector(std::uint8_t number, std::uint32_t far_address);
std::uint16_t our_segment();

// Keeps this program's 64 KiB segment and gives the rest of its memory back to DOS, for the
// program it runs.
void shrink_memory();

// Runs `program` (a file name) with an empty command line and gives its exit code (int 21h
// AH=4Dh: the code low, the way it ended high), or FFFF when it could not start.
std::uint16_t run_program(const char* program);

}  // namespace dos_calls
