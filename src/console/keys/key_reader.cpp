#include "console/keys/key_reader.h"

namespace console {

const Key& KeyReader::next_key() {
  key_.size_ = 0;
  key_.waited_ = false;
  int byte = held_;
  held_ = -1;
  if (byte < 0) byte = source_->next_byte(Wait::none);
  if (byte < 0) {
    key_.waited_ = true;
    byte = source_->next_byte(Wait::forever);
  }
  while (byte >= 0) {
    const KeyScanner::Step step = scanner_.take(static_cast<unsigned char>(byte));
    if (step == KeyScanner::Step::before) {
      held_ = byte;
      break;
    }
    if (key_.size_ < key_.kept_.size()) key_.kept_[key_.size_++] = static_cast<unsigned char>(byte);
    if (step == KeyScanner::Step::end) break;
    byte = source_->next_byte(Wait::rest_of_key);
  }
  // A key cut short by the wait is over: the scanner begins the next one afresh.
  if (!scanner_.complete()) scanner_ = KeyScanner{};
  return key_;
}

}  // namespace console
