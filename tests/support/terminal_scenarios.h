#pragma once

// The one table of whole runs at a terminal: the keys a person types, each answer once its prompt
// is at the cursor, and the screen as it must be while the program waits for its key, then the
// key that ends the run, after which the screen stays as it was. The tmux screen tests
// (posix/screen_test.cpp) run it in a terminal emulator, the page's tests (web/page_test.js) in
// the page's terminal; both are 80 columns wide. The page's tests take it from
// terminal_scenarios.js, which the web tests' build writes from this table
// (write_terminal_scenarios.cpp).
//
// A key is named as both know it: Enter, Space, Escape, Backspace, Delete, Left, Right, Up, Down,
// Home, End, F1, F12, and Ctrl+ and a lower-case letter or backslash.

#include <string>
#include <utility>
#include <vector>

#include "support/dialogue_text.h"

namespace support {

// One step of the typing: a text typed as it stands, or a key pressed.
struct Typing {
  bool is_key;
  std::string value;  // the text, or the key's name
};

inline Typing text(std::string typed) {
  return {false, std::move(typed)};
}

inline Typing key(std::string name) {
  return {true, std::move(name)};
}

struct ScenarioAnswer {
  std::string prompt;  // typed once this prompt is at the cursor
  std::vector<Typing> typing;
};

struct TerminalScenario {
  std::string name;
  std::vector<ScenarioAnswer> answers;
  std::vector<std::string> shown;  // the rows below the title at the key wait; the last one ends
                                   // with the mean, the cursor right behind it
  Typing ending;                   // the key that ends the run
};

// An answer to the prompt for answer `answer` (the count first, 0, then the grades).
inline ScenarioAnswer at(std::size_t answer, std::vector<Typing> typing) {
  return {prompt_for(answer), std::move(typing)};
}

inline std::vector<TerminalScenario> terminal_scenarios() {
  const std::string count = kCountPrompt;
  const std::string mean = kMeanLabel;
  const Typing enter = key("Enter");
  const std::vector<std::string> title{kTitle1, kTitle2};
  std::vector<std::string> typical = typical_run_rows();
  typical.erase(typical.begin(), typical.begin() + static_cast<std::ptrdiff_t>(title.size()));
  const std::string blanks(80 - count.size(), ' ');
  return {
      {"ThreeGrades",
       {at(0, {text("3"), enter}), at(1, {text("5"), enter}), at(2, {text("4"), enter}),
        at(3, {text("4"), enter})},
       typical,
       text("k")},
      // Typed ahead on one line: every prompt is still written, one after the other.
      {"AllOnOneLine",
       {at(0, {text("3 5 4 4"), enter})},
       {count + "3 5 4 4", grade_prompts(3) + mean + "4.333333"},
       key("Space")},
      {"NegativeCount", {at(0, {text("-2"), enter})}, {count + "-2", mean + "0"}, enter},
      {"LetterForTheSecondGrade",
       {at(0, {text("3"), enter}), at(1, {text("5"), enter}), at(2, {text("x"), enter})},
       {count + "3", grade_prompt(1) + "5", grade_prompt(2) + "x", grade_prompt(3) + mean + "5"},
       text("k")},
      // The end of the input: the grades left count as the last one read, and the program goes
      // on to the key wait, neither suspended nor ended early.
      {"CtrlZAndEnterAtAGrade",
       {at(0, {text("3"), enter}), at(1, {text("5"), enter}), at(2, {key("Ctrl+z"), enter})},
       {count + "3", grade_prompt(1) + "5", grade_prompt(2) + "^Z", grade_prompt(3) + mean + "5"},
       text("k")},
      {"CtrlDAtAGrade",
       {at(0, {text("3"), enter}), at(1, {text("5"), enter}), at(2, {key("Ctrl+d")})},
       {count + "3", grade_prompt(1) + "5", grade_prompt(2) + grade_prompt(3) + mean + "5"},
       text("k")},
      // Ctrl+D on a line with text gives the text as it stands, and the typing goes on behind it.
      {"CtrlDInTheMiddleOfAnAnswer",
       {at(0, {text("3"), key("Ctrl+d"), text(" 5"), enter}), at(2, {text("4"), enter}),
        at(3, {text("4"), enter})},
       {count + "3 5", grade_prompt(1) + grade_prompt(2) + "4", grade_prompt(3) + "4",
        mean + "4.333333"},
       text("k")},
      // Each answer shows as it was edited, not as it was typed; Up brings back the answer before;
      // the key typed right after Escape is not lost.
      {"TheEditingKeys",
       {at(0, {text("2"), key("Backspace"), text("3"), enter}),
        at(1, {text("4"), key("Home"), text("5"), key("Delete"), enter}),
        at(2, {text("99"), key("Escape"), text("44"), key("Left"), key("Left"), key("Right"),
               key("Backspace"), enter}),
        at(3, {key("Up"), key("End"), enter})},
       typical,
       key("Escape")},
      // The prompt and the blanks fill the row: the x begins the next, and Backspace goes back over
      // the row's end to the last blank, where the 2 fills the row again. The line's end is where
      // the row's is, and the next prompt begins the next row.
      {"AnAnswerThatFillsItsRow",
       {at(0, {text(blanks + "x"), key("Backspace"), key("Backspace"), text("2"), enter}),
        at(1, {text("4"), enter}), at(2, {text("5"), enter})},
       {count + blanks.substr(1) + "2", grade_prompt(1) + "4", grade_prompt(2) + "5", mean + "4.5"},
       text("k")},
      // Any key ends the key wait, as one key; Ctrl+C among them is a key and no signal.
      {"CtrlCAtTheKeyWait",
       {at(0, {text("2"), enter}), at(1, {text("4"), enter}), at(2, {text("5"), enter})},
       {count + "2", grade_prompt(1) + "4", grade_prompt(2) + "5", mean + "4.5"},
       key("Ctrl+c")},
      {"UpAtTheKeyWait",
       {at(0, {text("1"), enter}), at(1, {text("3"), enter})},
       {count + "1", grade_prompt(1) + "3", mean + "3"},
       key("Up")},
      {"F1AtTheKeyWait",
       {at(0, {text("1"), enter}), at(1, {text("3"), enter})},
       {count + "1", grade_prompt(1) + "3", mean + "3"},
       key("F1")},
      {"F12AtTheKeyWait",
       {at(0, {text("1"), enter}), at(1, {text("3"), enter})},
       {count + "1", grade_prompt(1) + "3", mean + "3"},
       key("F12")},
  };
}

}  // namespace support
