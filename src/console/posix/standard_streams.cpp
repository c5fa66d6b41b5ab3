// The standard streams over descriptors 0 and 1, and the run's start and end around main.

#include <signal.h>
#include <unistd.h>

#include "console.h"
#include "console/line_editor/prompt_row.h"
#include "console/posix/descriptors.h"
#include "console/posix/job_control.h"
#include "console/posix/line_editing.h"

namespace {
console::posix::DescriptorReader standard_input{STDIN_FILENO};
console::posix::DescriptorWriter standard_output{STDOUT_FILENO};
// What the output leaves on the terminal's row, for the line editor.
console::PromptRow standard_output_row{standard_output};

// The answers, typed into the line editor where it is in use, else as they come.
class AnswerReader final : public console::Reader {
 public:
  std::size_t read(std::span<char> into) override {
    console::posix::reading_line(true);
    const std::size_t got = console::posix::line_editing() ? console::posix::read_edited(into)
                                                           : standard_input.read(into);
    console::posix::reading_line(false);
    return got;
  }
};
AnswerReader answers;
}  // namespace

console::output_stream cout{standard_output_row, isatty(STDOUT_FILENO) == 1};
console::input_stream cin{answers, &cout};

namespace {

// Set up before main runs; settles the run when main has returned.
struct Run {
  Run() noexcept {
    // A reader that has gone makes a write fail, which marks cout bad; it must not kill us.
    static_cast<void>(signal(SIGPIPE, SIG_IGN));  // cannot fail for SIGPIPE
    const bool edit = console::posix::start_line_editing(standard_output_row);
    console::posix::start_line_input(edit);
    if (edit && !console::posix::input_is_terminal()) console::posix::stop_line_editing();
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
