#pragma once

// The line being typed, its cursor, and what each key does to them (line_keys.h). It reads and
// writes nothing: the line reader gives it the keys and shows the line.
//
// The line holds the bytes as typed, at most kLongestLine, as the kernel's line buffer does; a key
// that would not fit is refused whole, with the bell. The cursor stands on a character boundary
// (text_columns.h) and moves and deletes by whole characters; at either end of the line a key
// that would go past it does nothing.
//
// Enter ends the line: it is given with "\n", and kept in the history if it has text. Ctrl+D on an
// empty line ends the input; on a line with text it gives the text as it stands, with no line end,
// and typing goes on in a new line after it, not kept in the history.
//
// History (line_history.h), as at the Windows console: Up from a new line brings the newest line
// kept, each further Up the one before, and the oldest stays; Down the next newer, and past the
// newest an empty line. A recalled line is edited as if typed, the one kept not changed; what was
// typed before Up is not kept. Escape clears the line and leaves the place in the history.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/keys/key_reader.h"
#include "console/line_editor/line_history.h"
#include "console/line_editor/line_keys.h"

namespace console {

inline constexpr std::size_t kLongestLine = 4095;

// What change() gives when the text is as it was.
inline constexpr std::size_t kUnchanged = static_cast<std::size_t>(-1);

enum class LineEnd {
  none,          // the line is still being typed
  line,          // Enter: text() and "\n" go to the reader
  text,          // Ctrl+D on a line with text: text() goes to the reader, with no line end
  end_of_input,  // Ctrl+D on an empty line
};

enum class SignalKey { none, interrupt, quit, suspend };

struct KeyResult {
  LineEnd end = LineEnd::none;
  bool bell = false;                   // the key was refused
  SignalKey signal = SignalKey::none;  // for the device to raise
};

class LineEditor {
 public:
  constexpr explicit LineEditor(LineHistory& history) noexcept
      : history_(&history), recalled_(history.size()) {}

  void set_characters(const TerminalCharacters& characters) { characters_ = characters; }

  KeyResult press(const Key& key);

  [[nodiscard]] std::string_view text() const { return {text_.data(), size_}; }
  [[nodiscard]] std::size_t cursor() const { return cursor_; }  // in bytes

  // The first byte of text() that may have changed since the last call; kUnchanged if none.
  std::size_t change();

  // Empties the line for the next one, once the reader has been given the one that ended.
  void new_line();

 private:
  KeyResult press_proper(std::span<const unsigned char> key, KeyKind kind, bool complete);
  bool insert(std::span<const unsigned char> bytes);
  void erase(std::size_t from, std::size_t to);
  void recall(std::size_t index);
  void changed_at(std::size_t at);
  [[nodiscard]] std::size_t previous_boundary() const;
  [[nodiscard]] std::size_t next_boundary() const;

  LineHistory* history_;
  TerminalCharacters characters_;
  bool literal_next_ = false;
  std::array<char, kLongestLine> text_{};
  std::size_t size_ = 0;
  std::size_t cursor_ = 0;
  std::size_t recalled_ = 0;  // the history line shown; history_->size() for a new line
  std::size_t changed_ = kUnchanged;
};

}  // namespace console
