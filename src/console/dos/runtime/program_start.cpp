// The start and the end of the .COM program. DOS loads the file at offset 0x100 of one segment,
// which CS, DS, ES and SS all hold, with the stack at the segment's top: code, data and stack
// share the 64 KiB, and a pointer is an offset in it. The compiler's code uses the 386's 32-bit
// registers, so the stack pointer's high half must be zero, and the direction flag clear.
//
// Before anything else the start-up makes sure the program can run: on a processor older than
// the 386, with too little memory for its stack, or without a coprocessor for its float
// operations, it says so on standard error and ends with exit status 1, having done nothing. The
// processor is told first, by code that the 8086 runs: up to its verdict and in the message's
// write, no 386 instruction, no operand or address size prefix, nothing of the 186 or 286.

#include <cstdint>

#include "console/dos/runtime/program_start.h"

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the linker's names
extern "C" {
// From the linker script: the zeroed data, and the constructors of the static objects.
extern char __bss_start[];
extern char __bss_end[];
using StaticConstructor = void (*)();
extern StaticConstructor __init_array_start[];
extern StaticConstructor __init_array_end[];

[[noreturn]] void srednia_dos_run();
void _start();
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// The program's own; in a freestanding build an ordinary function.
int main();

// The first byte of the file, placed there by the linker script.
extern "C" [[gnu::naked, gnu::used, gnu::section(".text.start")]] void _start() {
  asm volatile(
      // The processor, by bits 12-15 of FLAGS, as Intel's manuals tell them apart: an 8086 or
      // 8088 (or a 186) always reads them set; a 286 in real mode cannot set them; a 386 can
      // (IOPL and NT; bit 15 stays clear). The flags are put back as they were.
      "pushfw\n\t"
      "popw %bx\n\t"
      // Cleared: an 8086 shows them all set still.
      "movw %bx, %ax\n\t"
      "andb $0x0f, %ah\n\t"
      "pushw %ax\n\t"
      "popfw\n\t"
      "pushfw\n\t"
      "popw %ax\n\t"
      "cmpb $0xf0, %ah\n\t"
      "jae 2f\n\t"
      // Set: a 286 shows none of them set; a 386 some, and goes on to its own start-up.
      "movw %bx, %ax\n\t"
      "orb $0xf0, %ah\n\t"
      "pushw %ax\n\t"
      "popfw\n\t"
      "pushfw\n\t"
      "popw %ax\n\t"
      "pushw %bx\n\t"
      "popfw\n\t"
      "testb $0xf0, %ah\n\t"
      "jnz 4f\n"
      "2:\n\t"
      "movw $7f, %dx\n\t"
      "movw $8f - 7f, %cx\n"
      // What stops the program, on standard error (int 21h AH=40h, handle 2: the console, even
      // when standard output is redirected).
      "1:\n\t"
      "movw $2, %bx\n\t"
      "movb $0x40, %ah\n\t"
      "int $0x21\n\t"
      "movw $0x4c01, %ax\n\t"
      "int $0x21\n"
      // A 386 or later from here on; the DOS suite checks the code above as the 8086's.
      "4:\n"
      "srednia_dos_386:\n\t"
      "movzwl %sp, %esp\n\t"
      // DOS gives a .COM file all the memory there is, up to the whole segment, and the stack
      // its top. With less, the top is where the memory ends (word 2 of the program segment
      // prefix, a segment), which not every DOS makes the stack's start; and it may lie too
      // close to the data for the program to run.
      "movw %cs, %ax\n\t"
      "movw 2, %bx\n\t"
      "subw %ax, %bx\n\t"
      "cmpw $0x1000, %bx\n\t"
      "jae 3f\n\t"
      "movzwl %bx, %ebx\n\t"
      "shll $4, %ebx\n\t"
      "cmpl %ebx, %esp\n\t"
      "jbe 3f\n\t"
      "movl %ebx, %esp\n"
      "3:\n\t"
      "andl $0xfffc, %esp\n\t"
      "cld\n\t"
      "movw $5f, %dx\n\t"
      "movw $6f - 5f, %cx\n\t"
      "cmpl $__bss_end + 0x1000, %esp\n\t"
      "jb 1b\n\t"
      // The coprocessor, found as Intel's manuals say. A PC's BIOS that finds none sets the
      // emulation bit (EM, bit 2) of the machine status word, with which the coprocessor's
      // instructions would trap; else, with none there, a 386 stores no status word for
      // FNSTSW and no control word for FNSTCW. After FNINIT one that is there is in its initial
      // state: rounding to nearest, 64-bit precision, every exception masked, and a status word
      // of 0 and a control word of 037Fh to show for it.
      "movw $6f, %dx\n\t"
      "movw $7f - 6f, %cx\n\t"
      "smsw %ax\n\t"
      "testb $4, %al\n\t"
      "jnz 1b\n\t"
      "pushw $0x5a5a\n\t"
      "movw %sp, %bx\n\t"
      "fninit\n\t"
      "fnstsw (%bx)\n\t"
      "cmpb $0, (%bx)\n\t"
      "jne 1b\n\t"
      "fnstcw (%bx)\n\t"
      "popw %ax\n\t"
      "andw $0x103f, %ax\n\t"
      "cmpw $0x003f, %ax\n\t"
      "jne 1b\n\t"
      "calll srednia_dos_run\n\t"
      ".pushsection .rodata\n"
      "5:\n\t"
      ".ascii \"Not enough memory\\r\\n\"\n"
      "6:\n\t"
      ".ascii \"Needs a math coprocessor (387)\\r\\n\"\n"
      "7:\n\t"
      ".ascii \"Needs a 386 or later\\r\\n\"\n"
      "8:\n\t"
      ".popsection");
}

extern "C" [[gnu::used]] void srednia_dos_run() {
  for (char* p = __bss_start; p != __bss_end; ++p) *p = 0;
  for (StaticConstructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  const int status = main();
  const auto exit_status = static_cast<std::uint8_t>(console::dos::finish_run(status));
  // Back to DOS with the exit status (int 21h AH=4Ch), which does not return.
  asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4c00 | exit_status)));
  __builtin_unreachable();
}
