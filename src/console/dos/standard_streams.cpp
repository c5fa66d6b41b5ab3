// The standard streams over handles 0 and 1, in DOS's text mode (a line ends in CR LF), and what
// the run needs at its end.

#include "console.h"
#include "console/crlf_writer.h"
#include "console/dos/handles.h"
#include "console/dos/runtime/program_start.h"
#include "console/dos/screen_and_keyboard.h"

namespace {

console::dos::HandleReader standard_input{console::dos::kStandardInput};
console::dos::HandleWriter output_handle{console::dos::kStandardOutput};
console::CrLfWriter standard_output{output_handle};

// The console, and also NUL, a printer or a serial line: DOS's character devices, each of which
// shows or takes the output at once.
bool output_is_character_device() {
  return (console::dos::device_information(console::dos::kStandardOutput) &
          console::dos::kCharacterDevice) != 0;
}

}  // namespace

console::output_stream cout{standard_output, output_is_character_device()};
console::input_stream cin{standard_input, &cout};

int console::dos::finish_run(int main_status) {
  cout.flush();
  drop_half_key();
  return cout.bad() ? 1 : main_status;  // some of the output was lost: the run did not succeed
}
