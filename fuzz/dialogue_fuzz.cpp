// The whole dialogue over any typed bytes, with the console's devices replaced: the program must
// end normally after clearing the screen once and waiting for one key, and write exactly the
// title, the count prompt, one prompt per exam, the result label and the mean of the grades,
// which is worked out again here from the model of the integer syntax.
//
// Input: byte 0 sets up the devices: its low 4 bits choose how the typed bytes are cut into
// reads (see CutReader), bit 4 makes the output a terminal (flushed after every insertion),
// and bit 5 makes the output device fail once it is given more than 4 * byte 1 bytes. The rest,
// from byte 2 on, is typed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "float_oracle/float_oracle.h"
#include "fuzz_devices.h"
#include "integer_model.h"
#include "support/dialogue_text.h"

int dialogue_main();

namespace {

// What the run must write: `head`, everything up to the result label, then the mean.
struct Expected {
  std::string head;
  oracle::ExactText mean;

  bool complete(std::string_view shown) const {
    return shown.starts_with(head) && mean.accepts(shown.substr(head.size()));
  }
  // Whether `shown` can still grow into a complete output.
  bool leads_to(std::string_view shown) const {
    if (shown.size() <= head.size()) return std::string_view(head).starts_with(shown);
    const std::string_view tail = shown.substr(head.size());
    return shown.starts_with(head) &&
           (mean.text().starts_with(tail) || mean.tie_text().starts_with(tail));
  }
};

Expected expected_run(std::string_view typed) {
  const std::vector<model::Read> reads = model::reads_of(typed);
  // A read that stores nothing leaves its target alone; both start at 0.
  const auto value_of = [&](std::size_t read, std::int16_t kept) {
    return read < reads.size() && reads[read].stored ? reads[read].value : kept;
  };
  const std::int16_t count = value_of(0, 0);

  Expected run;
  run.head = support::header("\n");
  std::int16_t grade = 0;
  float sum = 0;
  for (int exam = 1; exam <= count; ++exam) {
    run.head += support::grade_prompt(static_cast<std::size_t>(exam));
    grade = value_of(static_cast<std::size_t>(exam), grade);
    sum += static_cast<float>(grade);
  }
  run.head += support::kMeanLabel;
  run.mean = oracle::exact_text(sum / static_cast<float>(count));
  return run;
}

Expected expected;

// The screen, or a redirected standard output: what the program wrote, checked as it comes.
class Screen final : public console::Writer {
 public:
  Screen() = default;
  explicit Screen(std::size_t capacity) : capacity_(capacity) {}

  bool write(std::string_view bytes) override {
    FUZZ_CHECK(!failed_);  // a failed stream writes no more
    FUZZ_CHECK(!bytes.empty());
    if (bytes.size() > capacity_) {
      failed_ = true;
      return false;
    }
    capacity_ -= bytes.size();
    const std::size_t checked = shown.size();
    shown += bytes;
    // Only the new bytes of the head need a look; past it, the short tail is checked whole.
    if (shown.size() <= expected.head.size()) {
      FUZZ_CHECK(std::string_view(expected.head).substr(checked, bytes.size()) == bytes);
    } else {
      FUZZ_CHECK(expected.leads_to(shown));
    }
    return true;
  }

  std::string shown;

 private:
  std::size_t capacity_ = SIZE_MAX;
  bool failed_ = false;
};

// The keyboard: the typed bytes, each read made while a prompt is the last thing on the screen.
class Keyboard final : public console::Reader {
 public:
  Keyboard() = default;
  Keyboard(std::string_view typed, unsigned cut, const Screen& screen, bool output_fails)
      : typed_(typed, cut), screen_(&screen), output_fails_(output_fails) {}

  std::size_t read(std::span<char> into) override {
    if (!output_fails_) {
      const std::string& shown = screen_->shown;
      FUZZ_CHECK(!shown.empty() && shown.back() == ':');
      FUZZ_CHECK(shown.size() < expected.head.size());  // the result label is not out yet
    }
    return typed_.read(into);
  }

 private:
  CutReader typed_;
  const Screen* screen_ = nullptr;
  bool output_fails_ = false;
};

Screen screen;
Keyboard keyboard;
int screens_cleared = 0;
int keys_read = 0;

}  // namespace

console::output_stream cout{screen, false};
console::input_stream cin{keyboard, &cout};

void clrscr() {
  FUZZ_CHECK(screens_cleared == 0 && keys_read == 0);
  FUZZ_CHECK(screen.shown.empty());
  ++screens_cleared;
}

int getch() {
  FUZZ_CHECK(screens_cleared == 1 && keys_read == 0);
  // At a terminal everything is on the screen before the wait for the key.
  if (cout.unitbuf() && !cout.bad()) FUZZ_CHECK(expected.complete(screen.shown));
  ++keys_read;
  return 'y';
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned devices = data[0];
  const bool terminal = (devices & 0x10u) != 0;
  const bool output_fails = (devices & 0x20u) != 0;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 2, size - 2);

  expected = expected_run(typed);
  screen = output_fails ? Screen(4 * std::size_t{data[1]}) : Screen();
  keyboard = Keyboard(typed, devices & 0x0fu, screen, output_fails);
  cout = console::output_stream(screen, terminal);
  cin = console::input_stream(keyboard, &cout);
  screens_cleared = 0;
  keys_read = 0;

  FUZZ_CHECK(dialogue_main() == 0);
  cout.flush();  // as at the normal end of the process

  FUZZ_CHECK(screens_cleared == 1 && keys_read == 1);
  if (cout.bad()) {
    FUZZ_CHECK(output_fails && !expected.complete(screen.shown));
  } else {
    FUZZ_CHECK(expected.complete(screen.shown));
  }
  return 0;
}
