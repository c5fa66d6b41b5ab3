// What the program writes to a redirected output, for the tests that compare it byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace e2e {

// The line end the program writes on this system.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// The title and the count prompt, all that comes before the first answer.
inline std::string header() {
  std::string text{"Vasha perv programma"};
  text += kLineEnd;
  text += "visiliaet srednuu ocenku";
  text += kLineEnd;
  return text + "Vvedite kolichestvo examenov:";
}

// All the program writes to a redirected output: the title, the prompts for `prompts` grades,
// and the mean. Nothing else, no screen clearing.
inline std::string dialogue(int prompts, std::string_view mean) {
  std::string text = header();
  for (int i = 1; i <= prompts; ++i) text += "Ocenka examena" + std::to_string(i) + ":";
  return text + "Vasha srednia ocenka:" + std::string{mean};
}

inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace e2e
