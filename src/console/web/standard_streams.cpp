// The standard streams over the page's terminal or the redirected streams, and the run's start
// and end. At the start the page or node says what the streams are. The end is no static
// object's destructor: the runtime runs none once main has returned from a wait it was unwound
// at, so the page and node call srednia_finish themselves, after main.

#include "console.h"
#include "console/web/line_input.h"
#include "console/web/redirected_streams.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

namespace console::web {

int streams() noexcept {
  static const int found = srednia_streams();
  return found;
}

std::size_t columns() noexcept {
  static const auto found = static_cast<std::size_t>(srednia_columns());
  return found;
}

}  // namespace console::web

namespace {

using namespace console::web;

InputReader redirected_input;
OutputWriter redirected_output;

console::Writer& standard_output() noexcept {
  if ((streams() & kOutputIsPageTerminal) != 0) return screen_output();
  return redirected_output;
}

console::Reader& standard_input() noexcept {
  if ((streams() & kInputIsPageTerminal) == 0) return redirected_input;
  const bool same_terminal = (streams() & kOutputIsPageTerminal) != 0;
  return page_input(same_terminal ? &screen_output() : nullptr);
}

}  // namespace

console::output_stream cout{standard_output(), (streams() & kOutputIsTerminal) != 0};
console::input_stream cin{standard_input(), &cout};

// Called by the page or by node once main has returned: the last flush, and the exit status,
// 1 when some of the output was lost.
extern "C" int srednia_finish() {
  cout.flush();
  return cout.bad() ? 1 : 0;
}
