#include "console/line_editor/line_editor.h"

#include <algorithm>

#include "console/line_editor/text_columns.h"

namespace console {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

void LineEditor::new_line() {
  size_ = 0;
  cursor_ = 0;
  literal_next_ = false;
  recalled_ = history_->size();
  changed_ = kUnchanged;
}

std::size_t LineEditor::change() {
  const std::size_t changed = changed_;
  changed_ = kUnchanged;
  return changed;
}

void LineEditor::changed_at(std::size_t at) {
  changed_ = std::min(changed_, at);
}

KeyResult LineEditor::press(const Key& key) {
  KeyResult result;
  std::size_t escapes = key.escapes();
  if (literal_next_ && escapes > 0) {  // the ESC alone goes in
    literal_next_ = false;
    const unsigned char escape = kEscape;
    result.bell = !insert({&escape, 1});
    --escapes;
  }
  for (; escapes > 0; --escapes) press_proper(key.bytes().first(1), KeyKind::escape, false);
  const KeyResult proper = press_proper(key.proper(), key.kind(), key.complete());
  return {proper.end, result.bell || proper.bell, proper.signal};
}

KeyResult LineEditor::press_proper(std::span<const unsigned char> key, KeyKind kind,
                                   bool complete) {
  if (key.empty()) return {};
  if (literal_next_) {
    literal_next_ = false;
    return {LineEnd::none, !insert(key)};
  }
  unsigned char keypad = 0;
  if (const auto character = keypad_character(key, kind, complete)) {
    keypad = *character;
    key = {&keypad, 1};
    kind = KeyKind::character;
  }
  switch (line_key(key, kind, complete, characters_)) {
    case LineKey::insert:
      return {LineEnd::none, !insert(key)};
    case LineKey::enter:
      history_->add(text());
      return {LineEnd::line};
    case LineKey::end_of_input:
      return {size_ == 0 ? LineEnd::end_of_input : LineEnd::text};
    case LineKey::interrupt:
      return {LineEnd::none, false, SignalKey::interrupt};
    case LineKey::quit:
      return {LineEnd::none, false, SignalKey::quit};
    case LineKey::suspend:
      return {LineEnd::none, false, SignalKey::suspend};
    case LineKey::literal_next:
      literal_next_ = true;
      break;
    case LineKey::left:
      cursor_ = previous_boundary();
      break;
    case LineKey::right:
      cursor_ = next_boundary();
      break;
    case LineKey::home:
      cursor_ = 0;
      break;
    case LineKey::end:
      cursor_ = size_;
      break;
    case LineKey::backspace:
      erase(previous_boundary(), cursor_);
      break;
    case LineKey::delete_forward:
      erase(cursor_, next_boundary());
      break;
    case LineKey::delete_to_start:
      erase(0, cursor_);
      break;
    case LineKey::delete_to_end:
      erase(cursor_, size_);
      break;
    case LineKey::delete_word: {
      std::size_t from = cursor_;
      while (from > 0 && is_blank(text_[from - 1])) --from;
      while (from > 0 && !is_blank(text_[from - 1])) --from;
      erase(from, cursor_);  // a blank is a whole character, so `from` is a boundary
      break;
    }
    case LineKey::previous_line:
      if (recalled_ > 0) recall(recalled_ - 1);
      break;
    case LineKey::next_line:
      if (recalled_ < history_->size()) recall(recalled_ + 1);
      break;
    case LineKey::clear:
      erase(0, size_);
      break;
    case LineKey::nothing:
      break;
  }
  return {};
}

bool LineEditor::insert(std::span<const unsigned char> bytes) {
  if (bytes.size() > kLongestLine - size_) return false;
  char* const at = text_.data() + cursor_;
  std::copy_backward(at, text_.data() + size_, text_.data() + size_ + bytes.size());
  std::transform(bytes.begin(), bytes.end(), at,
                 [](unsigned char c) { return static_cast<char>(c); });
  size_ += bytes.size();
  changed_at(cursor_);
  // Bytes that begin no character may join the ones beside them into one: the cursor goes past it.
  cursor_ = boundary_at_or_after(text(), cursor_ + bytes.size());
  return true;
}

void LineEditor::erase(std::size_t from, std::size_t to) {
  if (from < to) changed_at(from);
  std::copy(text_.begin() + static_cast<std::ptrdiff_t>(to),
            text_.begin() + static_cast<std::ptrdiff_t>(size_),
            text_.begin() + static_cast<std::ptrdiff_t>(from));
  size_ -= to - from;
  // What is left on either side may join into one character: the cursor goes to its start.
  cursor_ = boundary_at_or_before(text(), from);
}

void LineEditor::recall(std::size_t index) {
  recalled_ = index;
  changed_at(0);
  size_ = 0;
  if (index < history_->size()) {
    const std::string_view line = piece_of(history_->at(index), 0, kLongestLine);
    std::copy(line.begin(), line.end(), text_.begin());
    size_ = line.size();
  }
  cursor_ = size_;
}

std::size_t LineEditor::previous_boundary() const {
  if (cursor_ == 0) return 0;
  return boundary_at_or_before(text(), cursor_ - 1);
}

std::size_t LineEditor::next_boundary() const {
  if (cursor_ >= size_) return size_;
  return cursor_ + character_length(text(), cursor_);
}

}  // namespace console
