// Standard input at the page's terminal: the core's line reader over the keys typed at the page,
// its echo sent straight to the screen. The page's terminal has no driver: the line editor's own
// keys are all there are, and the interrupt and quit keys end the run here. It is never stopped,
// never changes its width and shows the output itself, so nothing is ever drawn again and the
// terminal is asked nothing: the reader has no LineRedraw.

#include "console/web/line_input.h"

#include "console/line_editor/line_reader.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

constexpr int kSigint = 2;
constexpr int kSigquit = 3;

// The page's waits (srednia_key_byte): 0, a byte there already; 1, the next of the data event
// the last came in; 2, as long as it takes.
class PageBytes final : public ByteSource {
 public:
  int next_byte(Wait wait) override {
    switch (wait) {
      case Wait::none:
      case Wait::ahead:
        return srednia_key_byte(0);
      case Wait::rest_there:
      case Wait::rest_of_key:
      case Wait::rest_of_answer:
        return srednia_key_byte(1);
      case Wait::forever:
        return srednia_key_byte(2);
      case Wait::answer:
        break;
    }
    return kNoByte;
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
  // Echoed as a terminal's driver echoes them, and the row ended, as the run is.
  void signal_key(SignalKey key) override {
    show(key == SignalKey::interrupt ? "^C\r\n" : "^\\\r\n");
    srednia_signal(key == SignalKey::interrupt ? kSigint : kSigquit);
  }
  LineEvents events() override { return {}; }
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
