/*
 * Splits a byte source into keys and picks cursor position reports out from among them. read_key
 * collects bytes until the scanner finds the key's end, and leaves them in key_, which the next
 * read overwrites. While read_report looks for the answer, it stores the keys that come first in
 * kept_, and next_key gives those back in order before it reads new ones. An answer that did not
 * come in time is marked by late_answer_, so that next_key can drop it.
 */
#include "console/keys/key_reader.h"

#include <algorithm>

namespace console {
namespace {

constexpr unsigned char kWaitedFlag = 0x80;

// Reads a decimal number of at least one digit from bytes[at, ...), up to the byte it ends at.
bool number_at(std::span<const unsigned char> bytes, std::size_t& at, std::size_t& value) {
  const std::size_t from = at;
  value = 0;
  // Nine digits at most keep value below 10^9; a tenth is left unread, and the caller's check of
  // the next byte then fails.
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - from < 9) {
    value = value * 10 + (bytes[at] - '0');
    ++at;
  }
  return at > from;
}

// Whether `bytes` are a cursor position report, ESC [ row ; column R, both from 1.
bool is_report(std::span<const unsigned char> bytes, CursorReport& report) {
  if (bytes.size() < 6 || bytes[0] != 0x1B || bytes[1] != '[' || bytes.back() != 'R') return false;
  std::size_t at = 2;
  std::size_t row = 0;
  std::size_t column = 0;
  if (!number_at(bytes, at, row) || at >= bytes.size() || bytes[at++] != ';') return false;
  if (!number_at(bytes, at, column) || at + 1 != bytes.size() || row == 0 || column == 0) {
    return false;
  }
  // Counted from 0 from here on: ESC [ 5 ; 12 R gives 4 and 11.
  report = {row - 1, column - 1};
  return true;
}

}  // namespace

void KeyReader::read_key(Wait first) {
  key_.size_ = 0;
  key_.waited_ = false;
  key_.event_ = false;
  int byte = held_;
  held_ = -1;
  // A first try without waiting shows whether the key was there already; waited_ is set only when
  // it was not.
  if (byte < 0) byte = source_->next_byte(Wait::none);
  if (byte == kNoByte) {
    key_.waited_ = true;
    byte = source_->next_byte(first);
  }
  if (byte == kEvent) {
    key_.event_ = true;
    return;
  }
  while (byte >= 0) {
    const KeyScanner::Step step = scanner_.take(static_cast<unsigned char>(byte));
    if (step == KeyScanner::Step::before) {
      held_ = byte;
      break;
    }
    // Bytes beyond the room are dropped but still scanned, so that a long key's tail does not pass
    // for a new key.
    if (key_.size_ < key_.kept_.size()) key_.kept_[key_.size_++] = static_cast<unsigned char>(byte);
    if (step == KeyScanner::Step::end) break;
    byte = source_->next_byte(Wait::rest_of_key);
  }
  // A key cut short by the wait is over: the scanner begins the next one afresh.
  if (!scanner_.complete()) scanner_ = KeyScanner{};
}

const Key& KeyReader::next_key() {
  for (;;) {
    if (event_) {
      event_ = false;
      key_.size_ = 0;
      key_.waited_ = false;
      key_.event_ = true;
      return key_;
    }
    if (take_kept()) return key_;
    read_key(Wait::forever);
    CursorReport report{};
    if (late_answer_ && is_report(key_.bytes(), report)) {
      late_answer_ = false;
      continue;
    }
    return key_;
  }
}

bool KeyReader::read_report(CursorReport& report) {
  for (;;) {
    // Checked before reading, since a key once read has to fit in kept_ along with its head byte.
    if (kept_.size() - (kept_end_ - kept_begin_) < kLongestKey + 1) {
      late_answer_ = true;  // the keys before the answer fill what can be kept: it comes later
      return false;
    }
    read_key(Wait::answer);
    if (key_.event()) {
      event_ = true;
      late_answer_ = true;
      return false;
    }
    if (key_.bytes().empty()) {
      late_answer_ = true;
      unanswered_ = true;
      return false;
    }
    if (is_report(key_.bytes(), report)) return true;
    keep();
  }
}

void KeyReader::keep() {
  if (kept_begin_ > 0) {
    std::copy(kept_.begin() + static_cast<std::ptrdiff_t>(kept_begin_),
              kept_.begin() + static_cast<std::ptrdiff_t>(kept_end_), kept_.begin());
    kept_end_ -= kept_begin_;
    kept_begin_ = 0;
  }
  // One head byte, then the key: three bytes that were waited for are stored as 0x83 and the bytes
  // themselves.
  kept_[kept_end_++] = static_cast<unsigned char>(key_.size_ | (key_.waited_ ? kWaitedFlag : 0));
  std::copy_n(key_.kept_.begin(), key_.size_,
              kept_.begin() + static_cast<std::ptrdiff_t>(kept_end_));
  kept_end_ += key_.size_;
}

bool KeyReader::take_kept() {
  if (kept_begin_ == kept_end_) return false;
  const unsigned char head = kept_[kept_begin_++];
  key_.size_ = head & static_cast<unsigned char>(~kWaitedFlag);
  key_.waited_ = (head & kWaitedFlag) != 0;
  key_.event_ = false;
  std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(kept_begin_), key_.size_,
              key_.kept_.begin());
  kept_begin_ += key_.size_;
  if (kept_begin_ == kept_end_) kept_begin_ = kept_end_ = 0;
  return true;
}

}  // namespace console
