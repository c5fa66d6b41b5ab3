#pragma once

// Standard input at the page's terminal, and the keys typed there.

#include "console/keys/key_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/input_stream.h"

namespace console::web {

// The keys, read whole, for the line editor and for getch alike: each data event of the page's
// terminal holds whole keys, so a key ends where its data event ends, with no wait.
KeyReader& page_keys();

// Standard input at the page's terminal, a line at a time, as at a POSIX terminal; the line
// begins where the output left the cursor on `output_row` (null: the output goes elsewhere).
Reader& page_input(PromptRow* output_row);

}  // namespace console::web
