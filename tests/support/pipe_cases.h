#pragma once

// The one table of whole runs through pipes that every system's build runs: all of `input`
// written at once, then the end of the input; the output must be exactly the dialogue with
// `prompts` grade prompts and `mean`, in the system's line ends (dialogue_text.h). The inputs end
// their lines in "\n"; a case with "\r\n" says so in its name.

#include <string>
#include <vector>

#include "support/dialogue_text.h"

namespace support {

struct PipeCase {
  std::string name;
  std::string input;
  int prompts;  // grade prompts expected
  const char* mean;
};

// How the mean is written: six decimals, rounded, trailing zeros dropped, and scientific
// notation for the smallest means. The sum and the mean are single precision floats.
inline std::vector<PipeCase> mean_cases() {
  return {
      {"OneAnswerPerLine", "3\n5\n4\n4\n", 3, "4.333333"},
      {"AllOnOneLine", "3 5 4 4", 3, "4.333333"},
      {"Half", "2\n4\n5\n", 2, "4.5"},
      {"Whole", "2 4 4", 2, "4"},
      {"BelowOne", "3 1 0 0", 3, "0.333333"},
      {"RoundedUp", "7 1 2 2 2 2 2 2", 7, "1.857143"},
      {"NegativeGrades", "2 -4 -5", 2, "-4.5"},
      {"SinglePrecisionSum", "513" + repeated(" 32767", 513), 513, "32767.001953"},
      {"Scientific", "32767 1" + repeated(" 0", 32766), 32767, "3.051851e-05"},
      {"NoExamsIsNan", "0", 0, "nan"},
      {"NegativeCountAsksNothing", "-3", 0, "0"},
      {"MostNegativeCount", "-32768", 0, "0"},
  };
}

// How an integer is read: blanks, signs, octal and hexadecimal, 16-bit wrapping, carriage
// returns and the Ctrl+Z that ends the input.
inline std::vector<PipeCase> number_syntax_cases() {
  return {
      {"BlanksTabsAndLineEnds", "\n\t 2\t\t4\n\n \n5", 2, "4.5"},
      {"Signs", "+3 +1 -1 +3", 3, "1"},
      {"Octal", "2 010 017", 2, "11.5"},
      {"Hexadecimal", "2 0x0A -0XfF", 2, "-122.5"},
      {"OctalCount", "010 1 1 1 1 1 1 1 9", 8, "2"},
      {"EightIsNoOctalDigit", "2 08", 2, "4"},  // 0, then 8
      {"LoneZero", "2 0 9", 2, "4.5"},
      {"GradeWrapsTo16Bits", "1 40000", 1, "-25536"},
      {"GradeWrapsPastZero", "1 65539", 1, "3"},
      {"GradeWrapsPast32Bits", "1 4294967297", 1, "1"},
      {"CountWrapsTo16Bits", "65539 1 2 3", 3, "2"},
      {"CountWrapsNegative", "32768 1", 0, "0"},
      {"CarriageReturnInsideANumber", "2 1\r2 4", 2, "8"},
      {"CarriageReturnAfterASign", "1 -\r7", 1, "-7"},
      {"CrLfLineEnds", "3\r\n5\r\n4\r\n4\r\n", 3, "4.333333"},
      {"CtrlZEndsTheInput",
       "3\n5\n\x1a"
       "4\n4\n",
       3, "5"},
      {"CtrlZEndsTheInputAfterCrLf",
       "3\r\n5\r\n\x1a"
       "4\r\n4\r\n",
       3, "5"},
      {"CtrlZEndsANumber",
       "2 1\x1a"
       "2 4",
       2, "1"},
      {"CtrlZWithMuchMoreAfterIt", "3 5\x1a" + repeated("4 ", 100'000), 3, "5"},
  };
}

// A read that fails keeps the variable as it was, and every read after it returns at once.
inline std::vector<PipeCase> failed_read_cases() {
  return {
      {"LetterForAGrade", "3 5 x 4", 3, "5"},
      {"LetterForTheLastGrade", "3 5 3 x", 3, "3.666667"},
      {"LetterForTheCount", "x 1 2", 0, "nan"},
      {"LetterAfterASign", "3 5 -x 4 4", 3, "5"},
      {"LetterAfterHexPrefix", "3 5 0xg 4 4", 3, "5"},
      {"BlankAfterHexPrefix", "3 5 0x 4 4", 3, "5"},
      {"InputEndsEarly", "3\n5\n", 3, "5"},
      {"InputEndsAfterASign", "2 5 -", 2, "5"},
      {"InputEndsAfterAPlus", "2 5 +", 2, "5"},
      {"InputEndsAfterHexPrefix", "2 5 0x", 2, "5"},
      {"CountEndsAfterHexPrefix", "0x", 0, "nan"},
      {"EmptyInput", "", 0, "nan"},
      {"OnlyBlanks", "  \n\t\r\n", 0, "nan"},
  };
}

}  // namespace support
