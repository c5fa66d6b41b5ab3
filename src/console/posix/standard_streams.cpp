// The standard streams over descriptors 0 and 1, and the run's start and end around main.

#include <signal.h>
#include <unistd.h>

#include "console.h"
#include "console/posix/descriptors.h"
#include "console/posix/terminal_modes.h"

namespace {
console::posix::DescriptorReader standard_input{STDIN_FILENO};
console::posix::DescriptorWriter standard_output{STDOUT_FILENO};
}  // namespace

console::output_stream cout{standard_output, isatty(STDOUT_FILENO) == 1};
console::input_stream cin{standard_input, &cout};

namespace {

// Set up before main runs; settles the run when main has returned.
struct Run {
  Run() noexcept {
    // A reader that has gone makes a write fail, which marks cout bad; it must not kill us.
    static_cast<void>(signal(SIGPIPE, SIG_IGN));  // cannot fail for SIGPIPE
    console::posix::start_line_input();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    cout.flush();
    console::posix::restore_terminal();
    if (cout.bad()) _exit(1);  // some of the output was lost: the run did not succeed
  }
};
Run run;

}  // namespace
