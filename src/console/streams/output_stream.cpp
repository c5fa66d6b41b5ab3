/*
 * Gathers the text of each insertion in a fixed buffer through `put`, then `inserted` decides
 * whether it reaches the sink at once.
 */
#include "console/streams/output_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/streams/number_text.h"

namespace console {

output_stream& output_stream::operator<<(const char* text) {
  put({text, std::strlen(text)});
  return inserted();
}

output_stream& output_stream::operator<<(int value) {
  char room[kNumberTextSize];
  // The cast keeps the low 16 bits, so 32768 is written as -32768.
  put(int16_text(static_cast<std::int16_t>(value), room));
  return inserted();
}

output_stream& output_stream::operator<<(float value) {
  char room[kNumberTextSize];
  put(float_text(value, room));
  return inserted();
}

output_stream& output_stream::flush() {
  if (used_ != 0 && !bad() && !sink_->write({buffer_.data(), used_})) state_ |= badbit;
  // Emptied after a failed write too: those bytes are dropped, not retried.
  used_ = 0;
  return *this;
}

void output_stream::put(std::string_view bytes) {
  while (!bytes.empty() && !bad()) {
    // 5000 bytes put into an empty buffer go as 4096, a flush, then 904 left for the next flush.
    if (used_ == buffer_.size()) flush();
    const std::size_t part = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
  }
}

output_stream& output_stream::inserted() {
  if (unitbuf_) flush();
  return *this;
}

}  // namespace console
