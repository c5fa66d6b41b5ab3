// Writes the table of terminal scenarios (terminal_scenarios.h) as a JavaScript module, for the
// page's tests:
//
//   write_terminal_scenarios FILE
//
// Each scenario is {name, answers: [{prompt, typing}], shown, ending}; a step of the typing is
// {text} or {key}.

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_scenarios.h"

namespace {

// `text` as a JavaScript string: quoted, every byte that is not printable ASCII escaped. The
// texts are ASCII.
std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string js = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
      js += '\\';
      js += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      js += c;
    } else {
      js += "\\x";
      js += kHex[byte >> 4];
      js += kHex[byte & 15];
    }
  }
  return js + "'";
}

std::string typing(const support::Typing& step) {
  return std::string{"{"} + (step.is_key ? "key: " : "text: ") + quoted(step.value) + "}";
}

template <class Each>
std::string list(const std::vector<Each>& items, std::string (*written)(const Each&)) {
  std::string js = "[";
  for (std::size_t i = 0; i < items.size(); ++i) js += (i > 0 ? ", " : "") + written(items[i]);
  return js + "]";
}

std::string string_of(const std::string& text) {
  return quoted(text);
}

std::string answer(const support::ScenarioAnswer& a) {
  return "{prompt: " + quoted(a.prompt) + ", typing: " + list(a.typing, typing) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_terminal_scenarios FILE\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "// The table of terminal scenarios, written by the build from "
         "tests/support/terminal_scenarios.h:\n"
         "// the page's tests require this file, and take the scenarios from nowhere else.\n"
         "'use strict';\n\nmodule.exports = [\n";
  for (const support::TerminalScenario& s : support::terminal_scenarios()) {
    out << "  {\n    name: " << quoted(s.name) << ",\n    answers: " << list(s.answers, answer)
        << ",\n    shown: " << list(s.shown, string_of) << ",\n    ending: " << typing(s.ending)
        << ",\n  },\n";
  }
  out << "];\n";
  out.close();
  return out ? 0 : 1;
}
