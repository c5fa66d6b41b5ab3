/*
 * Wraps DOS's int 21h services for a program that starts another one. Its near pointers work as
 * DOS addresses because code, data, stack and program segment prefix (PSP) share one segment, as
 * in a .COM program. A caller shrinks its own memory block first, since a .COM program normally
 * owns all free memory and the child would find none.
 */
#include "dos_calls.h"

// Where run_program keeps the stack while DOS runs the program: in the code segment, the only
// one that DOS gives back.
extern "C" {
[[gnu::used]] std::uint16_t saved_exec_ss = 0;
[[gnu::used]] std::uint32_t saved_exec_esp = 0;
}

namespace dos_calls {
namespace {

// The parameter block of AH=4Bh; DOS fixes the order and width of its fields. Environment 0 gives
// the child a copy of ours.
struct ExecBlock {
  std::uint16_t environment;
  std::uint16_t tail_offset;
  std::uint16_t tail_segment;
  std::uint16_t fcb1_offset;
  std::uint16_t fcb1_segment;
  std::uint16_t fcb2_offset;
  std::uint16_t fcb2_segment;
};

// A length byte of 0, then the CR that ends a command tail.
const char kEmptyTail[] = {0, '\r'};

}  // namespace

DosCall open_file(const char* name, bool create) {
  std::uint16_t ax = create ? 0x3c00 : 0x3d00;
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(carry)
               : "c"(0), "d"(name)
               : "memory", "cc");
  return {ax, carry != 0};
}

void close_handle(std::uint16_t handle) {
  std::uint16_t ax = 0x3e00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

// The PSP holds the tail's length at 80h and its text from 81h. Blanks become NULs, so the words
// point into w.text and live only as long as w. The tail " A /B" (length 5) gives words at text+1
// and text+3; a fifth word is dropped.
void split_command_line(Words& w) {
  const auto* tail = reinterpret_cast<const volatile char*>(0x80);
  const std::size_t size = static_cast<unsigned char>(tail[0]);
  bool in_word = false;
  for (std::size_t i = 0; i < size && i < sizeof w.text - 1; ++i) {
    const char c = tail[1 + i];
    if (c == ' ' || c == '\t' || c == '\r') {
      w.text[i] = '\0';
      in_word = false;
    } else {
      w.text[i] = c;
      if (!in_word && w.count < 4) w.word[w.count++] = &w.text[i];
      in_word = true;
    }
  }
  w.text[size < sizeof w.text ? size : sizeof w.text - 1] = '\0';
}

std::uint32_t get_vector(std::uint8_t number) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x3500 | number);
  std::uint16_t es = 0;
  std::uint16_t bx = 0;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
               : "+a"(ax), "=r"(es), "=b"(bx)
               :
               : "cc");
  return static_cast<std::uint32_t>(es) << 16 | bx;
}

void set_vector(std::uint8_t number, std::uint32_t far_address) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x2500 | number);
  // DOS takes the handler's segment in DS, which must be ours again before C++ code touches data.
  asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "c"(static_cast<std::uint16_t>(far_address >> 16)),
                 "d"(static_cast<std::uint16_t>(far_address))
               : "cc");
}

std::uint16_t our_segment() {
  std::uint16_t cs = 0;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

std::uint16_t run_program(const char* program) {
  const std::uint16_t segment = our_segment();
  static ExecBlock block;
  block = {0,       static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(kEmptyTail)),
           segment, 0x5c,
           segment, 0x6c,
           segment};
  std::uint16_t ax = 0x4b00;
  // Moves and pops leave the flags alone, so setc after them still sees DOS's carry.
  std::uint8_t carry = 0;
  // DOS may return with any register changed but CS and IP: the stack is put back by hand.
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %%ss, %%cs:saved_exec_ss\n\t"
      "movl %%esp, %%cs:saved_exec_esp\n\t"
      "int $0x21\n\t"
      "movw %%cs:saved_exec_ss, %%ss\n\t"
      "movl %%cs:saved_exec_esp, %%esp\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "setc %1\n\t"
      "cld"
      : "+a"(ax), "=qm"(carry)
      : "d"(program), "b"(&block)
      : "ecx", "esi", "edi", "memory", "cc");
  if (carry != 0) return 0xffff;
  ax = 0x4d00;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return ax;
}

void shrink_memory() {
  std::uint16_t ax = 0x4a00;
  // 1000h paragraphs of 16 bytes are 64 KiB; ES must still hold the PSP's segment.
  asm volatile("int $0x21" : "+a"(ax) : "b"(0x1000) : "cc");
}

}  // namespace dos_calls
