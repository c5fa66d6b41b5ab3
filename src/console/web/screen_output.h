#pragma once

// What is written to the page's terminal.

#include <cstddef>
#include <string_view>

#include "console/line_editor/prompt_row.h"
#include "console/streams/output_stream.h"

namespace console::web {

// Sends `bytes` to the terminal as they stand: what the line editor shows of the line, and the
// screen clear. Where the run has no terminal, nothing is sent.
void show(std::string_view bytes);

// `show` as a Writer: the screen takes whatever it is sent.
class Screen final : public Writer {
 public:
  bool write(std::string_view bytes) override {
    show(bytes);
    return true;
  }
};

// Standard output at the page's terminal, written to as a POSIX terminal is, through its
// driver's output processing: the terminal moves down a row on LF alone and back to the first
// column on CR, so each "\n" goes out as CR LF (CrLfWriter). The bytes since the last line end
// are kept (PromptRow), for the line editor, which begins its line where the prompt left the
// cursor.
PromptRow& screen_output();

}  // namespace console::web
