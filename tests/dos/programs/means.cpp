// MEANS.COM: the averaging of the DOS program, sr_oc itself, over many cases at once, for the
// DOS tests to compare with the host's arithmetic.
//
//   MEANS <CASES.TXT >MEANS.TXT
//
// Standard input holds one case after another, each a count and then the count's grades, as the
// dialogue reads them; each case's mean is written on a line of its own, as the dialogue writes
// it. sr_oc's prompts go nowhere. It ends at the end of the input.

#include <cstdint>

#include "average.h"
#include "console.h"
#include "console/crlf_writer.h"
#include "console/dos/handles.h"
#include "console/dos/runtime/program_start.h"

namespace {

// The prompts: dropped.
class Nowhere final : public console::Writer {
 public:
  bool write(std::string_view) override { return true; }
};

Nowhere nowhere;
console::dos::HandleReader cases{console::dos::kStandardInput};
console::dos::HandleWriter output_handle{console::dos::kStandardOutput};
console::CrLfWriter means_file{output_handle};
console::output_stream means{means_file, false};

}  // namespace

console::output_stream cout{nowhere, false};
console::input_stream cin{cases, &cout};

int main() {
  for (;;) {
    std::int16_t count = 0;
    cin >> count;
    if (cin.rdstate() != console::goodbit) break;
    const float mean = sr_oc(count);
    means << mean << "\n";
  }
  return 0;
}

int console::dos::finish_run(int main_status) {
  means.flush();
  return means.bad() ? 1 : main_status;
}
