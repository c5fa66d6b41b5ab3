/*
 * Picks the screen by asking each candidate handle for its buffer info, which fails for a file or
 * pipe, and keeps the starting colours after that handle is gone.
 */
#include "console/windows/console_screen.h"

namespace console::windows {

Screen::Screen() noexcept {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleScreenBufferInfo(out, &info_) != 0) {
    // owned_ stays false, so the destructor leaves the process's standard handle open.
    handle_ = out;
    return;
  }
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  if (GetConsoleScreenBufferInfo(console, &info_) != 0) {
    handle_ = console;
    owned_ = true;
  } else {
    CloseHandle(console);
  }
}

Screen::~Screen() {
  if (owned_) CloseHandle(handle_);
}

namespace {
constexpr WORD kColours = 0xFF;  // the colour bits of a cell's attributes
WORD colours = 0x07;
}  // namespace

void note_colours_at_start() noexcept {
  const Screen screen;
  // Attributes 0x011F, say, are kept as 0x1F; with no screen, 0x07 stays.
  if (screen.found()) colours = static_cast<WORD>(screen.info().wAttributes & kColours);
}

WORD colours_at_start() noexcept {
  return colours;
}

}  // namespace console::windows
