#include "console/keys/key_reader.h"

#include <algorithm>

namespace console {
namespace {

constexpr std::size_t kKeptHead = 3;
constexpr unsigned char kWaitedFlag = 0x80;
constexpr unsigned char kCompleteFlag = 0x40;

// A decimal number of at least one digit from bytes[at, ...), up to the byte it ends at.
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

// Whether `bytes` may be the start of a cursor report: ESC [, digits, at most one ';', digits.
bool may_begin_report(std::span<const unsigned char> bytes) {
  if (bytes.empty() || bytes[0] != kEscape || (bytes.size() > 1 && bytes[1] != '[')) return false;
  std::size_t semicolons = 0;
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    if (bytes[at] == ';') {
      if (++semicolons > 1) return false;
    } else if (bytes[at] < '0' || bytes[at] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_cursor_report(std::span<const unsigned char> bytes, CursorReport& report) {
  if (bytes.size() < 6 || bytes[0] != kEscape || bytes[1] != '[' || bytes.back() != 'R') {
    return false;
  }
  std::size_t at = 2;
  std::size_t row = 0;
  std::size_t column = 0;
  if (!number_at(bytes, at, row) || at >= bytes.size() || bytes[at++] != ';') return false;
  if (!number_at(bytes, at, column) || at + 1 != bytes.size() || row == 0 || column == 0) {
    return false;
  }
  report = {row - 1, column - 1};
  return true;
}

int KeyReader::next_byte(Wait now, Wait wait, BufferedWriter* echo) {
  const int byte = source_->next_byte(now);
  if (byte != kNoByte) return byte;
  if (echo != nullptr) echo->flush();
  return source_->next_byte(wait);
}

void KeyReader::read_key(Wait now, Wait first, BufferedWriter* echo) {
  key_ = Key{};
  int byte = held_;
  held_ = kNoByte;
  if (byte == kNoByte) {
    byte = source_->next_byte(now);
    if (byte == kNoByte) {
      key_.waited_ = true;
      if (echo != nullptr) echo->flush();
      byte = source_->next_byte(first);
    }
  }
  if (byte == kEvent) {
    key_.event_ = true;
    return;
  }
  KeyScanner scanner;
  std::size_t length = 0;
  while (byte >= 0) {
    const KeyScanner::Step step = scanner.take(static_cast<unsigned char>(byte));
    if (step == KeyScanner::Step::before) {
      held_ = byte;
      break;
    }
    if (key_.size_ < key_.kept_.size()) key_.kept_[key_.size_++] = static_cast<unsigned char>(byte);
    ++length;
    if (step == KeyScanner::Step::end) break;
    // The pieces of an answer may come far apart, as over a slow link.
    const bool answer = due_ && may_begin_report(key_.bytes());
    byte = next_byte(Wait::rest_there, answer ? Wait::rest_of_answer : Wait::rest_of_key, echo);
  }
  key_.escapes_ = std::min(scanner.escapes(), key_.size_);
  key_.kind_ = scanner.kind();
  key_.complete_ = scanner.complete() && length == key_.size_;
}

const Key& KeyReader::next_key(BufferedWriter* echo, Wait now) {
  for (;;) {
    if (event_) {
      event_ = false;
      key_ = Key{};
      key_.event_ = true;
      return key_;
    }
    if (take_kept()) return key_;
    read_key(now, Wait::forever, echo);
    CursorReport report{};
    if (due_ && is_cursor_report(key_.bytes(), report)) {
      due_ = false;  // the late answer, dropped
      continue;
    }
    return key_;
  }
}

bool KeyReader::read_report(CursorReport& report) {
  due_ = true;
  for (;;) {
    if (kept_.size() - (kept_end_ - kept_begin_) < kKeptHead + kLongestKey) return false;
    read_key(Wait::none, Wait::answer, nullptr);
    if (key_.event_) {
      event_ = true;
      return false;
    }
    if (key_.size_ == 0) {
      unanswered_ = true;
      return false;
    }
    if (is_cursor_report(key_.bytes(), report)) {
      due_ = false;
      return true;
    }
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
  const unsigned char flags =
      (key_.waited_ ? kWaitedFlag : 0) | (key_.complete_ ? kCompleteFlag : 0);
  kept_[kept_end_++] = static_cast<unsigned char>(key_.size_ | flags);
  kept_[kept_end_++] = static_cast<unsigned char>(key_.escapes_);
  kept_[kept_end_++] = static_cast<unsigned char>(key_.kind_);
  std::copy_n(key_.kept_.begin(), key_.size_,
              kept_.begin() + static_cast<std::ptrdiff_t>(kept_end_));
  kept_end_ += key_.size_;
}

bool KeyReader::take_kept() {
  if (kept_begin_ == kept_end_) return false;
  const unsigned char head = kept_[kept_begin_];
  key_ = Key{};
  key_.size_ = head & static_cast<unsigned char>(~(kWaitedFlag | kCompleteFlag));
  key_.waited_ = (head & kWaitedFlag) != 0;
  key_.complete_ = (head & kCompleteFlag) != 0;
  key_.escapes_ = kept_[kept_begin_ + 1];
  key_.kind_ = static_cast<KeyKind>(kept_[kept_begin_ + 2]);
  kept_begin_ += kKeptHead;
  std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(kept_begin_), key_.size_,
              key_.kept_.begin());
  kept_begin_ += key_.size_;
  if (kept_begin_ == kept_end_) kept_begin_ = kept_end_ = 0;
  return true;
}

}  // namespace console
