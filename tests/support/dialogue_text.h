#pragma once

// The dialogue's text, defined once for every test and fuzz target that compares what the
// program writes: the title, the prompts and the mean's label, and the whole of what a redirected
// output gets.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// The line end the program writes on this system.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// The title's two lines, the count prompt, the grade prompt before the exam's number and after
// it, and the label written before the mean. The shell tests and the browser tests take them
// from here too: the build writes them into dialogue_text.sh and dialogue_text.js
// (dialogue_text.cmake), so each stays one line of the form
// `inline constexpr char kName[] = "text";`.
inline constexpr char kTitle1[] = "Vasha perv programma";
inline constexpr char kTitle2[] = "visiliaet srednuu ocenku";
inline constexpr char kCountPrompt[] = "Vvedite kolichestvo examenov:";
inline constexpr char kGradePrompt[] = "Ocenka examena";
inline constexpr char kGradePromptEnd[] = ":";
inline constexpr char kMeanLabel[] = "Vasha srednia ocenka:";

// The prompt for the grade of exam `exam`, counted from 1.
inline std::string grade_prompt(std::size_t exam) {
  return kGradePrompt + std::to_string(exam) + kGradePromptEnd;
}

// The prompt before answer `answer`: the count first (0), then the grades.
inline std::string prompt_for(std::size_t answer) {
  return answer == 0 ? std::string{kCountPrompt} : grade_prompt(answer);
}

// The prompts for the grades of exams 1 to `count`, one after the other.
inline std::string grade_prompts(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += grade_prompt(static_cast<std::size_t>(i));
  return text;
}

// The title and the count prompt, all that comes before the first answer, in `line_end`.
inline std::string header(std::string_view line_end = kLineEnd) {
  std::string text{kTitle1};
  text += line_end;
  text += kTitle2;
  text += line_end;
  return text + kCountPrompt;
}

// All the program writes to a redirected output: the title, the prompts for `prompts` grades,
// and the mean, in `line_end`. Nothing else, no screen clearing.
inline std::string dialogue(int prompts, std::string_view mean,
                            std::string_view line_end = kLineEnd) {
  return header(line_end) + grade_prompts(prompts) + kMeanLabel + std::string{mean};
}

// The screen of the typical run, three exams graded 5, 4 and 4, as it ends up once the mean is
// shown: its rows from the top, the cursor right behind the mean.
inline std::vector<std::string> typical_run_rows() {
  return {kTitle1,
          kTitle2,
          std::string{kCountPrompt} + "3",
          grade_prompt(1) + "5",
          grade_prompt(2) + "4",
          grade_prompt(3) + "4",
          std::string{kMeanLabel} + "4.333333"};
}

inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace support
