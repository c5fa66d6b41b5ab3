#pragma once

// What getch gives for the keys read: the codes of one key, one per call.

#include <array>
#include <cstddef>
#include <span>

#include "console/keys/key_scanner.h"

namespace console {

// The codes of the last key read, which getch gives one by one: the first when the key is read,
// the rest by the calls after it, which then do not wait; and all of them again for each time
// the console reports the key repeated.
class KeyQueue {
 public:
  // The next code of the last key, if one is left: true, and `code` set.
  bool take(int& code);

  // The key just read, `repeats` times more than once: gives its first code, and keeps the rest.
  // No codes at all: the input has ended, and the code for that is given (kEndOfInput).
  int give(std::span<const unsigned char> codes, unsigned repeats = 0);

 private:
  std::array<unsigned char, kLongestKey> codes_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  unsigned repeats_ = 0;
};

}  // namespace console
