// Standard input at the page's terminal: the line editor, fed key by key, shown as it is typed.

#include <algorithm>
#include <string_view>

#include "console/keys/line_keys.h"
#include "console/line_editor/text_columns.h"
#include "console/web/key_input.h"
#include "console/web/line_input.h"
#include "console/web/screen_output.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

// The keys a POSIX terminal's driver takes as signals, and how it echoes them.
struct SignalKey {
  unsigned char key;
  const char* echo;
  int signal_number;
};
constexpr SignalKey kSignalKeys[] = {
    {3, "^C", 2},    // Ctrl+C: SIGINT
    {28, "^\\", 3},  // Ctrl+\: SIGQUIT
};

}  // namespace

std::size_t LineReader::read(std::span<char> into) {
  if (taken_ == size_) {
    size_ = 0;
    taken_ = 0;
    if (!edit_line()) return 0;
  }
  const std::size_t size = std::min(into.size(), size_ - taken_);
  std::copy_n(line_.begin() + static_cast<std::ptrdiff_t>(taken_), size, into.begin());
  taken_ += size;
  return size;
}

bool LineReader::edit_line() {
  ShownKey out;
  const std::size_t begun = column();
  editor_.new_line();
  view_.begin(kWidth, begun, out);
  out.send();
  for (;;) {
    unsigned char bytes[kLongestKey];
    const std::size_t got = read_key(bytes);
    if (got == 0) return false;  // no keys will come any more
    const std::span<const unsigned char> key{bytes, key_length({bytes, got})};
    unread(std::span<const unsigned char>{bytes, got}.subspan(key.size()));
    for (const SignalKey& signal : kSignalKeys) {
      if (key.size() == 1 && key[0] == signal.key) {
        // Echoed at the end of the line, and the cursor on to the next, where whoever started
        // the program goes on.
        view_.show(editor_.text(), editor_.text().size(), out);
        out.write(signal.echo);
        out.write("\r\n");
        out.send();
        srednia_signal(signal.signal_number);
      }
    }
    const KeyResult result = editor_.press(key);
    if (result.bell) out.write("\a");
    const std::string_view text = editor_.text();
    switch (result.end) {
      case LineEnd::none:
        view_.show(text, editor_.cursor(), out);
        out.send();
        break;
      case LineEnd::line:
        view_.finish_line(out);
        out.send();
        set_column(0);
        std::copy(text.begin(), text.end(), line_.begin());
        line_[text.size()] = '\n';
        size_ = text.size() + 1;
        return true;
      case LineEnd::text:
        view_.finish_text(out);
        out.send();
        set_column(begun + columns_of(text));
        std::copy(text.begin(), text.end(), line_.begin());
        size_ = text.size();
        return true;
      case LineEnd::end_of_input:
        out.send();
        return false;
    }
  }
}

}  // namespace console::web
