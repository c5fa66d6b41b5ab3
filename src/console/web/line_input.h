#pragma once

// Standard input at the page's terminal, and the keys typed there.

#include "console/keys/key_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/input_stream.h"

namespace console::web {

// The keys, read whole (key_reader.h), for the line editor and for getch alike. The page's
// terminal delivers each key whole, in a data event of its own or with others typed or pasted
// at once, so a key ends where its data event ends: a lone Escape is told from the start of a
// sequence, or from a key held with Alt, without a wait.
KeyReader& page_keys();

// Standard input at the page's terminal: a line at a time, echoed as it is typed and edited with
// the line editor's keys; Enter or Ctrl+D ends it. The interrupt and quit keys, Ctrl+C and
// Ctrl+\, end the run there, as they end a program at a POSIX terminal. The line begins where the
// output left the cursor on `output_row`, when the output is at the page's terminal too (not
// null).
Reader& page_input(PromptRow* output_row);

}  // namespace console::web
