/*
 * Plays one key's codes back a call at a time; a new give discards whatever was left.
 */
#include "console/keys/key_queue.h"

#include <algorithm>

#include "console/streams/stream_state.h"

namespace console {

bool KeyQueue::take(int& code) {
  // Codes 0, 59 with one repeat come out as 0, 59, 0, 59, then false.
  if (next_ == size_ && repeats_ > 0) {
    --repeats_;
    next_ = 0;
  }
  if (next_ == size_) return false;
  code = codes_[next_++];
  return true;
}

int KeyQueue::give(std::span<const unsigned char> codes, unsigned repeats) {
  size_ = std::min(codes.size(), codes_.size());
  std::copy_n(codes.begin(), size_, codes_.begin());
  next_ = 0;
  repeats_ = size_ == 0 ? 0 : repeats;
  int code = kEndOfInput;
  static_cast<void>(take(code));
  return code;
}

}  // namespace console
