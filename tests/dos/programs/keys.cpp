// KEYS.COM: runs SREDNIA.COM at a keyboard that types from a script, and keeps what the screen
// shows meanwhile, for the DOS tests on the host.
//
//   KEYS [/Ahh] [/B] [/C] [/E] [/Mhhhh] SCRIPT RESULT
//
// SCRIPT holds 16-bit words: each a key as the BIOS gives it (scan code high, character low), or
// FFFF: take a snapshot of the screen when the program next asks for a key. The keys are given
// through int 16h, hooked for the run, one each time the program reads one, so that a script of
// any length goes through the BIOS's 15-key buffer untouched. Before the run the screen is filled
// with a pattern of characters in attribute 4Fh and the cursor put at row 10, column 40 on a cell
// in attribute 07h, or hh with /A. /B puts the script's keys (at most 15) into the BIOS's own
// buffer before the run instead, with int 16h left as it is (its snapshot marks are passed
// over); /C runs the program with its standard output closed; /E with the coprocessor's
// emulation bit (EM) of the machine status word set, as the BIOS of a PC without a coprocessor
// leaves it; /M leaves it only hhhh paragraphs (16 bytes each) of memory.
//
// RESULT gets, in little-endian words: "KS", the exit code (int 21h AH=4Dh: the code low, the way
// it ended high), the script words read, 1 if the script ran out (keys were then made up to end
// the run: Ctrl+Z and Enter), 1 if the BIOS's key buffer was empty after the run, 1 if DOS had no
// input pending then (int 21h AH=0Bh), the number of snapshots; then each snapshot: the cursor's
// row and column (a word each) and the 80x25 cells of the text screen, character and attribute.
// The last snapshot is the screen after the run.

#include <cstddef>
#include <cstdint>

#include "console/dos/handles.h"
#include "console/dos/runtime/program_start.h"
#include "dos_calls.h"

namespace {

constexpr std::uint16_t kSnapshotMark = 0xffff;
constexpr std::size_t kMostScript = 4096;
constexpr std::size_t kMostSnapshots = 7;  // and the one after the run
constexpr std::size_t kScreenBytes = 80 * 25 * 2;

struct Snapshot {
  std::uint16_t row;
  std::uint16_t column;
  std::uint8_t cells[kScreenBytes];
};

std::uint16_t script[kMostScript];
std::size_t script_size = 0;
std::size_t script_next = 0;
bool script_ran_out = false;
unsigned made_up_keys = 0;
Snapshot snapshots[kMostSnapshots + 1];
std::size_t snapshot_count = 0;

std::uint8_t peek_bios(std::uint16_t offset) {
  std::uint8_t value = 0;
  asm volatile(
      "pushw %%fs\n\t"
      "movw $0x40, %%dx\n\t"
      "movw %%dx, %%fs\n\t"
      "movb %%fs:(%%bx), %0\n\t"
      "popw %%fs"
      : "=q"(value)
      : "b"(offset)
      : "dx");
  return value;
}

void take_snapshot() {
  if (snapshot_count == kMostSnapshots + 1) return;
  Snapshot& s = snapshots[snapshot_count++];
  const std::uint8_t page = peek_bios(0x62);
  s.column = peek_bios(static_cast<std::uint16_t>(0x50 + 2 * page));
  s.row = peek_bios(static_cast<std::uint16_t>(0x51 + 2 * page));
  std::uint8_t* to = s.cells;
  std::size_t count = kScreenBytes;
  asm volatile(
      "pushw %%ds\n\t"
      "movw $0xb800, %%ax\n\t"
      "movw %%ax, %%ds\n\t"
      "xorw %%si, %%si\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+D"(to), "+c"(count)
      :
      : "ax", "si", "memory");
}

}  // namespace

// The hooked int 16h, on a stack of its own with all segments ours: the next key for a read
// (AH=00h, 10h) or a look (AH=01h, 11h), taking the snapshots that come before it. The key in
// the low word; bit 16 set for a look that finds no key.
extern "C" [[gnu::used]] std::uint32_t keys_next_key(std::uint32_t ax) {
  const std::uint32_t function = (ax >> 8) & 0xff;
  const bool look = function == 0x01 || function == 0x11;
  while (script_next < script_size && script[script_next] == kSnapshotMark) {
    take_snapshot();
    ++script_next;
  }
  std::uint16_t key = 0;
  if (script_next < script_size) {
    key = script[script_next];
    if (!look) ++script_next;
  } else {
    script_ran_out = true;
    key = (made_up_keys % 2 == 0) ? 0x2c1a : 0x1c0d;  // Ctrl+Z, Enter: a run that waits ends
    if (!look) ++made_up_keys;
  }
  if (function == 0x00 && (key & 0xff) == 0xe0) key &= 0xff00;  // the old call's grey keys
  return key;
}

extern "C" {
[[gnu::used]] std::uint32_t keys_old_int16 = 0;
[[gnu::used]] std::uint16_t keys_saved_ss = 0;
[[gnu::used]] std::uint32_t keys_saved_esp = 0;
[[gnu::used, gnu::aligned(4)]] unsigned char keys_hook_stack[2048];
void keys_int16();
}

extern "C" [[gnu::naked, gnu::used]] void keys_int16() {
  asm volatile(
      "cmpb $0x00, %ah\n\t"
      "je 1f\n\t"
      "cmpb $0x10, %ah\n\t"
      "je 1f\n\t"
      "cmpb $0x01, %ah\n\t"
      "je 1f\n\t"
      "cmpb $0x11, %ah\n\t"
      "je 1f\n\t"
      "ljmpw *%cs:keys_old_int16\n"
      "1:\n\t"
      "pushw %ds\n\t"
      "pushw %es\n\t"
      "pushl %ecx\n\t"
      "pushl %edx\n\t"
      "pushl %ebx\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "pushl %ebp\n\t"
      "movw %ss, %cs:keys_saved_ss\n\t"
      "movl %esp, %cs:keys_saved_esp\n\t"
      "movw %cs, %dx\n\t"
      "movw %dx, %ds\n\t"
      "movw %dx, %es\n\t"
      "movw %dx, %ss\n\t"
      "movl $keys_hook_stack+2048, %esp\n\t"
      "movzwl %ax, %eax\n\t"  // the argument, in EAX (-mregparm)
      "calll keys_next_key\n\t"
      "movw %cs:keys_saved_ss, %ss\n\t"
      "movl %cs:keys_saved_esp, %esp\n\t"
      "popl %ebp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "popl %ebx\n\t"
      "popl %edx\n\t"
      "popl %ecx\n\t"
      "popw %es\n\t"
      "popw %ds\n\t"
      "sti\n\t"
      "testl $0x10000, %eax\n\t"  // ZF set: no key
      "lretw $2");
}

namespace {

using console::dos::HandleReader;
using console::dos::HandleWriter;
using namespace dos_calls;

constexpr char kProgram[] = "SREDNIA.COM";

// Fills the screen with a pattern and puts the cursor on a cell of `attribute`.
void prepare_screen(std::uint8_t attribute) {
  std::uint16_t ax = 0x0200;
  asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(0) : "cc");
  ax = 0x0900 | '#';
  asm volatile("int $0x10" : "+a"(ax) : "b"(0x4f), "c"(80 * 25) : "cc");
  ax = 0x0200;
  asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(10 << 8 | 40) : "cc");
  ax = 0x0900 | '*';
  asm volatile("int $0x10" : "+a"(ax) : "b"(attribute), "c"(1) : "cc");
}

// Takes all free memory but `paragraphs`, until this program ends.
void leave_memory(std::uint16_t paragraphs) {
  std::uint16_t ax = 0x4800;
  std::uint16_t largest = 0xffff;
  asm volatile("int $0x21" : "+a"(ax), "+b"(largest) : : "cc");
  if (largest <= paragraphs) return;
  ax = 0x4800;
  auto size = static_cast<std::uint16_t>(largest - paragraphs - 1);  // and one for DOS's header
  asm volatile("int $0x21" : "+a"(ax), "+b"(size) : : "cc");
}

// Types the script's keys into the BIOS's buffer (int 16h AH=05h), as a user typing ahead.
void type_into_bios_buffer() {
  for (std::size_t i = 0; i < script_size; ++i) {
    if (script[i] == kSnapshotMark) continue;
    std::uint16_t ax = 0x0500;
    asm volatile("int $0x16" : "+a"(ax) : "c"(script[i]) : "cc");
  }
  script_next = script_size;
}

bool bios_buffer_empty() {
  const std::uint16_t head = static_cast<std::uint16_t>(peek_bios(0x1a) | peek_bios(0x1b) << 8);
  const std::uint16_t tail = static_cast<std::uint16_t>(peek_bios(0x1c) | peek_bios(0x1d) << 8);
  return head == tail;
}

bool dos_input_pending() {
  std::uint16_t ax = 0x0b00;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return (ax & 0xff) != 0;
}

// The emulation bit (EM, bit 2) of CR0, whose low word is the machine status word.
void set_emulation_bit(bool set) {
  std::uint32_t cr0 = 0;
  asm volatile("movl %%cr0, %0" : "=r"(cr0));
  cr0 = set ? cr0 | 4u : cr0 & ~4u;
  asm volatile("movl %0, %%cr0" : : "r"(cr0));
}

std::uint16_t hex_value(const char* text) {
  unsigned value = 0;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                           : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                           : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                  : 0;
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

int main() {
  Words words;
  split_command_line(words);
  std::uint8_t attribute = 0x07;
  bool close_output = false;
  bool no_coprocessor = false;
  bool through_bios = false;
  std::uint16_t memory_left = 0;
  const char* files[2] = {nullptr, nullptr};
  std::size_t file_count = 0;
  for (std::size_t i = 0; i < words.count; ++i) {
    const char* w = words.word[i];
    if (w[0] == '/' && (w[1] == 'A' || w[1] == 'a')) {
      attribute = static_cast<std::uint8_t>(hex_value(w + 2));
    } else if (w[0] == '/' && (w[1] == 'M' || w[1] == 'm')) {
      memory_left = hex_value(w + 2);
    } else if (w[0] == '/' && (w[1] == 'B' || w[1] == 'b')) {
      through_bios = true;
    } else if (w[0] == '/' && (w[1] == 'C' || w[1] == 'c')) {
      close_output = true;
    } else if (w[0] == '/' && (w[1] == 'E' || w[1] == 'e')) {
      no_coprocessor = true;
    } else if (file_count < 2) {
      files[file_count++] = w;
    }
  }
  if (file_count != 2) return 2;

  const DosCall opened = open_file(files[0], false);
  if (opened.failed) return 3;
  HandleReader script_file{opened.ax};
  script_size = script_file.read({reinterpret_cast<char*>(script), sizeof script}) / 2;
  close_handle(opened.ax);

  shrink_memory();
  if (memory_left != 0) leave_memory(memory_left);
  prepare_screen(attribute);
  keys_old_int16 = get_vector(0x16);
  if (through_bios) {
    type_into_bios_buffer();
  } else {
    set_vector(0x16, static_cast<std::uint32_t>(our_segment()) << 16 |
                         static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&keys_int16)));
  }
  if (close_output) close_handle(console::dos::kStandardOutput);
  if (no_coprocessor) set_emulation_bit(true);
  const std::uint16_t exit_code = run_program(kProgram);
  if (no_coprocessor) set_emulation_bit(false);
  set_vector(0x16, keys_old_int16);
  take_snapshot();
  const bool buffer_empty = bios_buffer_empty();
  const bool nothing_pending = !dos_input_pending();

  const DosCall created = open_file(files[1], true);
  if (created.failed) return 4;
  HandleWriter result{created.ax};
  const std::uint16_t header[] = {'K' | 'S' << 8,
                                  exit_code,
                                  static_cast<std::uint16_t>(script_next),
                                  script_ran_out ? std::uint16_t{1} : std::uint16_t{0},
                                  buffer_empty ? std::uint16_t{1} : std::uint16_t{0},
                                  nothing_pending ? std::uint16_t{1} : std::uint16_t{0},
                                  static_cast<std::uint16_t>(snapshot_count)};
  bool written = result.write({reinterpret_cast<const char*>(header), sizeof header});
  for (std::size_t i = 0; i < snapshot_count; ++i) {
    written = written &&
              result.write({reinterpret_cast<const char*>(&snapshots[i]), sizeof snapshots[i]});
  }
  close_handle(created.ax);
  return written ? 0 : 5;
}

int console::dos::finish_run(int main_status) {
  return main_status;
}
