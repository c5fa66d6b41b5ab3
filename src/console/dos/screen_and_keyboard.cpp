// The screen and the keyboard of the PC, for clrscr and getch.
//
// Clearing goes through the BIOS (int 10h), never through standard output, so nothing of it
// reaches a redirected output: the active page is blanked in the colours of the cell that was
// under the cursor when the program started, with blinking off (bit 7 of the attribute is the
// blink bit, or a bright background where the adapter is set so), and the cursor goes to the
// top-left corner.
//
// Reading a key: from the console, DOS's input without echo and without a Ctrl+C check
// (int 21h AH=07h). Ctrl+C is then a key like any other (3), and a key without a character code
// gives 0 and, on the next call, its scan code (F1 0 then 59), which DOS holds meanwhile. When
// standard input is a file or a device other than the console, the next byte of it is read with
// AH=3Fh, past what cin has taken into its buffer; at its end getch gives 26, the end-of-input
// character, at once: it never waits for a key that cannot come.

#include <cstdint>

#include "console.h"
#include "console/dos/handles.h"
#include "console/dos/screen_and_keyboard.h"
#include "console/streams/stream_state.h"

namespace console::dos {
namespace {

struct VideoMode {
  std::uint8_t columns;
  std::uint8_t page;
};

VideoMode video_mode() {
  std::uint16_t ax = 0x0f00;
  std::uint16_t bx = 0;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "cc");
  return {static_cast<std::uint8_t>(ax >> 8), static_cast<std::uint8_t>(bx >> 8)};
}

// The last row's number, as the BIOS keeps it (EGA and later; 24 before them).
std::uint8_t last_row() {
  std::uint8_t row = 0;
  asm volatile(
      "pushw %%fs\n\t"
      "movw $0x40, %%dx\n\t"
      "movw %%dx, %%fs\n\t"
      "movb %%fs:0x84, %0\n\t"
      "popw %%fs"
      : "=q"(row)
      :
      : "dx");
  return row == 0 ? 24 : row;
}

std::uint8_t attribute_under_cursor(std::uint8_t page) {
  std::uint16_t ax = 0x0800;
  asm volatile("int $0x10" : "+a"(ax) : "b"(static_cast<std::uint16_t>(page << 8)) : "cc");
  return static_cast<std::uint8_t>(ax >> 8);
}

// The colours found at the start, before main runs.
const std::uint8_t start_attribute = attribute_under_cursor(video_mode().page) & 0x7f;

bool half_key_pending = false;

}  // namespace

void drop_half_key() {
  if (!half_key_pending) return;
  half_key_pending = false;
  // Direct console input (AH=06h, DL=FFh) never waits: it takes the held code if there is one.
  std::uint16_t ax = 0x0600;
  asm volatile("int $0x21" : "+a"(ax) : "d"(static_cast<std::uint16_t>(0xff)) : "cc");
}

}  // namespace console::dos

void clrscr() {
  using namespace console::dos;
  const VideoMode mode = video_mode();
  const auto corner = static_cast<std::uint16_t>(last_row() << 8 | (mode.columns - 1));
  std::uint16_t ax = 0x0600;  // scroll the whole window up: all of it blank
  asm volatile("int $0x10"
               : "+a"(ax)
               : "b"(static_cast<std::uint16_t>(start_attribute << 8)), "c"(0), "d"(corner)
               : "cc", "si", "di", "bp");
  ax = 0x0200;  // the cursor to row 0, column 0
  asm volatile("int $0x10"
               : "+a"(ax)
               : "b"(static_cast<std::uint16_t>(mode.page << 8)), "d"(0)
               : "cc");
}

int getch() {
  using namespace console::dos;
  const std::uint16_t input = device_information(kStandardInput);
  if ((input & (kCharacterDevice | kConsoleInput)) == (kCharacterDevice | kConsoleInput)) {
    std::uint16_t ax = 0x0700;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    const auto code = static_cast<std::uint8_t>(ax);
    half_key_pending = code == 0 && !half_key_pending;
    return code;
  }
  char byte = 0;
  HandleReader reader{kStandardInput};
  return reader.read({&byte, 1}) == 1 ? static_cast<std::uint8_t>(byte) : console::kEndOfInput;
}
