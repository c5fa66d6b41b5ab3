// PROFILE.COM: counts the instructions a .COM program runs, by where it runs them, for the DOS
// benchmark.
//
//   PROFILE PROGRAM.COM COUNTS.BIN
//
// Runs PROGRAM.COM (with this program's standard handles, redirected as the batch says) with the
// processor's trap flag set: after each instruction the processor calls int 1, and the handler
// here adds one to the count of the offset the program goes on at, the instruction after the one
// just run. Only the program's own segment is counted: the instructions of DOS and the BIOS (in
// DOSBox, mostly the emulator's own code) are not. The trap flag is set by the program's first
// call of int 10h or int 21h, both hooked for the run to that end; the few instructions of the
// start-up before it are not counted.
//
// COUNTS.BIN gets "PC", the exit code (as int 21h AH=4Dh gives it), then a 32-bit count for each
// offset from 100h on, 16 Ki of them, little-endian.

#include <cstddef>
#include <cstdint>

#include "console/dos/runtime/program_start.h"
#include "dos_calls.h"

extern "C" {
// The counts' segment (64 KiB from DOS), the program's segment, and the vectors hooked.
[[gnu::used]] std::uint16_t profile_counts = 0;
[[gnu::used]] std::uint16_t profile_program = 0xffff;
[[gnu::used]] std::uint32_t profile_old_int10 = 0;
[[gnu::used]] std::uint32_t profile_old_int21 = 0;
void profile_int1();
void profile_int10();
void profile_int21();
}

// The trap: IP and CS of the next instruction are on the stack, above BP and AX.
extern "C" [[gnu::naked, gnu::used]] void profile_int1() {
  asm volatile(
      "pushw %bp\n\t"
      "movw %sp, %bp\n\t"
      "pushw %ax\n\t"
      "movw 4(%bp), %ax\n\t"
      "cmpw %cs:profile_program, %ax\n\t"
      "jne 2f\n\t"
      "pushw %bx\n\t"
      "pushw %ds\n\t"
      "movw 2(%bp), %bx\n\t"
      "subw $0x100, %bx\n\t"
      "cmpw $0x4000, %bx\n\t"
      "jae 1f\n\t"
      "shlw $2, %bx\n\t"
      "movw %cs:profile_counts, %ax\n\t"
      "movw %ax, %ds\n\t"
      "addw $1, (%bx)\n\t"
      "adcw $0, 2(%bx)\n"
      "1:\n\t"
      "popw %ds\n\t"
      "popw %bx\n"
      "2:\n\t"
      "popw %ax\n\t"
      "popw %bp\n\t"
      "iretw");
}

// A call of int 10h or 21h from another segment than this one is the program's: the trap flag is
// set in the flags it returns with, and the call goes on to the vector's old handler.
#define PROFILE_START_TRACING(old)    \
  "pushw %bp\n\t"                     \
  "movw %sp, %bp\n\t"                 \
  "pushw %ax\n\t"                     \
  "movw 4(%bp), %ax\n\t"              \
  "pushw %bx\n\t"                     \
  "movw %cs, %bx\n\t"                 \
  "cmpw %bx, %ax\n\t"                 \
  "popw %bx\n\t"                      \
  "je 1f\n\t"                         \
  "movw %ax, %cs:profile_program\n\t" \
  "orw $0x100, 6(%bp)\n"              \
  "1:\n\t"                            \
  "popw %ax\n\t"                      \
  "popw %bp\n\t"                      \
  "ljmpw *%cs:" old

extern "C" [[gnu::naked, gnu::used]] void profile_int10() {
  asm volatile(PROFILE_START_TRACING("profile_old_int10"));
}

extern "C" [[gnu::naked, gnu::used]] void profile_int21() {
  asm volatile(PROFILE_START_TRACING("profile_old_int21"));
}

namespace {

using namespace dos_calls;

constexpr std::uint16_t kCountBytesHalf = 0x8000;  // 16 Ki counts of 4 bytes: two halves

std::uint32_t here(void (*handler)()) {
  return static_cast<std::uint32_t>(our_segment()) << 16 |
         static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler));
}

// 64 KiB of DOS's memory, zeroed; 0 when DOS has none.
std::uint16_t allocate_counts() {
  std::uint16_t ax = 0x4800;
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry) : "b"(0x1000) : "cc");
  if (carry != 0) return 0;
  const std::uint16_t segment = ax;
  std::uint16_t count = 0x8000;
  std::uint16_t zero = 0;
  asm volatile(
      "pushw %%es\n\t"
      "movw %%dx, %%es\n\t"
      "xorw %%di, %%di\n\t"
      "rep stosw\n\t"
      "popw %%es"
      : "+c"(count), "+a"(zero)
      : "d"(segment)
      : "di", "memory");
  return segment;
}

// Writes half of the counts, from `offset` of their segment.
bool write_counts(std::uint16_t handle, std::uint16_t offset) {
  std::uint16_t ax = 0x4000;
  std::uint8_t carry = 0;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%si, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds\n\t"
      "setc %1"
      : "+a"(ax), "=qm"(carry)
      : "b"(handle), "c"(kCountBytesHalf), "d"(offset), "S"(profile_counts)
      : "memory", "cc");
  return carry == 0 && ax == kCountBytesHalf;
}

bool write_all(std::uint16_t handle, const void* bytes, std::uint16_t size) {
  std::uint16_t ax = 0x4000;
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(carry)
               : "b"(handle), "c"(size), "d"(bytes)
               : "memory", "cc");
  return carry == 0 && ax == size;
}

}  // namespace

int main() {
  Words words;
  split_command_line(words);
  if (words.count != 2) return 2;
  shrink_memory();
  profile_counts = allocate_counts();
  if (profile_counts == 0) return 3;

  const std::uint32_t old_int1 = get_vector(0x01);
  profile_old_int10 = get_vector(0x10);
  profile_old_int21 = get_vector(0x21);
  set_vector(0x01, here(&profile_int1));
  set_vector(0x10, here(&profile_int10));
  set_vector(0x21, here(&profile_int21));
  const std::uint16_t exit_code = run_program(words.word[0]);
  set_vector(0x21, profile_old_int21);
  set_vector(0x10, profile_old_int10);
  set_vector(0x01, old_int1);

  const DosCall created = open_file(words.word[1], true);
  if (created.failed) return 4;
  const std::uint16_t header[] = {'P' | 'C' << 8, exit_code};
  const bool written = write_all(created.ax, header, sizeof header) &&
                       write_counts(created.ax, 0) && write_counts(created.ax, kCountBytesHalf);
  close_handle(created.ax);
  return written ? 0 : 5;
}

int console::dos::finish_run(int main_status) {
  return main_status;
}
