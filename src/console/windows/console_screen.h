#pragma once

// The console's screen on Windows, and the colours it had when the program started.

#include "console/windows/win32.h"

namespace console::windows {

// The console's screen, for as long as one operation takes: standard output's when that is the
// console's screen, else the screen of the console the program runs in (CONOUT$), as on a PC.
// Without a console, none is found.
class Screen {
 public:
  Screen() noexcept;
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  [[nodiscard]] bool found() const noexcept { return handle_ != nullptr; }
  [[nodiscard]] HANDLE handle() const noexcept { return handle_; }
  [[nodiscard]] const CONSOLE_SCREEN_BUFFER_INFO& info() const noexcept { return info_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;  // opened here, and closed here
  CONSOLE_SCREEN_BUFFER_INFO info_{};
};

// Notes the screen's colours as they are now; the run's start calls it, before main.
void note_colours_at_start() noexcept;

// The colours noted at the start, without the flags of single cells (underline, the halves of a
// wide character); grey on black where there was no console.
WORD colours_at_start() noexcept;

}  // namespace console::windows
