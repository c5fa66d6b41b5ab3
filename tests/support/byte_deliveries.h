#pragma once

// A device's keys for the core's key reader (console/keys/key_reader.h), as a terminal delivers
// them: each delivery comes after a wait, and then its bytes are there at once, one after
// another, until all are taken; the next delivery does not come within the wait for the rest of
// a key. After the last, the input has ended. A delivery of kEventHere is an event of the
// terminal (stopped and continued, resized) instead, met by a wait for a key's first byte that
// may last; an answer the program waits for (Wait::answer, and the rest of one,
// Wait::rest_of_answer) is the next delivery, however long it takes.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/keys/key_reader.h"

// The delivery that stands for an event of the terminal.
inline const std::string kEventHere{"\0<event>", 8};

class Deliveries final : public console::ByteSource {
 public:
  explicit Deliveries(std::vector<std::string> deliveries) {
    for (std::string& d : deliveries) deliveries_.emplace_back(std::move(d));
  }

  int next_byte(console::Wait wait) override {
    waits.push_back(wait);
    while (!deliveries_.empty() && deliveries_.front().empty()) {
      deliveries_.pop_front();
      between_ = true;
    }
    if (deliveries_.empty()) return console::kNoByte;
    if (deliveries_.front() == kEventHere) {
      if (wait != console::Wait::forever && wait != console::Wait::answer) return console::kNoByte;
      deliveries_.pop_front();
      between_ = true;
      return console::kEvent;
    }
    const bool comes = wait == console::Wait::forever || wait == console::Wait::answer ||
                       wait == console::Wait::rest_of_answer;
    if (between_ && !comes) return console::kNoByte;  // the next is yet to come
    between_ = false;
    const auto byte = static_cast<unsigned char>(deliveries_.front()[0]);
    deliveries_.front().erase(0, 1);
    return byte;
  }

  // Whether every byte has been taken.
  bool taken() const {
    for (const std::string& d : deliveries_) {
      if (!d.empty()) return false;
    }
    return true;
  }

  std::vector<console::Wait> waits;  // of every call, in order

 private:
  std::deque<std::string> deliveries_;
  bool between_ = true;
};
