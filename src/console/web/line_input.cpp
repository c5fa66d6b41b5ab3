// Standard input at the page's terminal: the core's line reader (line_editor/line_reader.h), over
// the keys typed at the page, its echo sent straight to the screen. The page's terminal is set as
// a POSIX terminal is by default, but for the characters of its line editing: it has no driver,
// so the line editor's own keys are all there are, and the interrupt and quit keys are acted on
// here.

#include "console/web/line_input.h"

#include "console/line_editor/line_reader.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

constexpr int kSigint = 2;
constexpr int kSigquit = 3;

// The bytes of the keys as the page delivers them (srednia_key_byte). The page's terminal is
// asked nothing: nothing is awaited as its answer.
class PageBytes final : public ByteSource {
 public:
  int next_byte(Wait wait) override {
    if (wait == Wait::answer) return kNoByte;
    return srednia_key_byte(static_cast<int>(wait));
  }
};

class PageTerminal final : public LineTerminal {
 public:
  LineSettings settings() override {
    LineSettings settings;
    settings.characters.interrupt = 3;  // Ctrl+C
    settings.characters.quit = 28;      // Ctrl+\ (backslash)
    return settings;
  }
  std::size_t width() override { return columns(); }
  void signal_key(LineEnd key) override {
    srednia_signal(key == LineEnd::interrupt ? kSigint : kSigquit);
  }
  // Nothing stops the page's program or changes its terminal's width.
  LineEvents events() override { return {}; }
  // The output goes to the terminal itself.
  void settle() override {}
};

constinit PageBytes bytes;
constinit KeyReader keys{bytes};
constinit PageTerminal terminal;
constinit Screen echo;
constinit LineReader reader{keys, terminal, echo};

}  // namespace

KeyReader& page_keys() {
  return keys;
}

Reader& page_input(PromptRow* output_row) {
  reader.follow(output_row);
  return reader;
}

}  // namespace console::web
