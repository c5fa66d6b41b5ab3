#pragma once

// The line being typed, its cursor, and what each key does to them: a line editor of the
// program's own, for a terminal read key by key. It reads and writes nothing: the line reader
// (line_reader.h) gives it each key (line_keys.h tells what each does, with the terminal's own
// characters as the user has set them) and shows the line as LineView says.
//
// The line holds the bytes typed, as they were typed, and at most kLongestLine of them, as the
// kernel's line buffer does, in an array of that size; a key whose bytes would not fit is refused
// whole, with the bell. The cursor stands on a character boundary (text_columns.h), and moving and
// deleting go by whole characters, as the Windows console's line input does. At either end of the
// line a key that would go past it does nothing, without a bell.
//
// A line ends when:
//   Enter is pressed      the line is done: the line reader gives its bytes and "\n", as the
//                         kernel's canonical mode would; a line with text is stored in the
//                         history
//   Ctrl+D is pressed     on an empty line, the input ends (the read gives 0 bytes); on a line
//                         with text, as in canonical mode, the text is given as it stands, with
//                         no line end, and typing goes on in a new line that begins where it
//                         ended on the screen; such text is not stored in the history
//   a signal key          where the device has no driver that acts on the terminal's interrupt
//                         and quit characters: the run ends by the signal
//
// History (line_history.h), as at the Windows console: Up from a new line brings the newest line
// stored, each further Up the one before, and the oldest stays; Down brings the next newer, and
// past the newest an empty line. A recalled line is edited as if typed; the stored one is not
// changed. Whatever was typed before Up is not kept. Escape clears the line and leaves the
// place in the history as it was.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/keys/line_keys.h"
#include "console/line_editor/line_history.h"

namespace console {

inline constexpr std::size_t kLongestLine = 4095;

enum class LineEnd {
  none,          // the line is still being typed
  line,          // Enter: text() and "\n" go to the reader
  text,          // Ctrl+D on a line with text: text() goes to the reader, with no line end
  end_of_input,  // Ctrl+D on an empty line
  interrupt,     // the interrupt character, where the device's driver does not act on it
  quit,          // the quit character, likewise
};

struct KeyResult {
  LineEnd end = LineEnd::none;
  bool bell = false;  // the key was refused: the device rings the terminal's bell
};

class LineEditor {
 public:
  constexpr explicit LineEditor(LineHistory& history) noexcept
      : history_(&history), recalled_(history.size()) {}

  // The terminal's own characters, as the user has them now (line_keys.h).
  void set_characters(const TerminalCharacters& characters) { characters_ = characters; }

  // One key, as key_scanner.h frames the bytes read. Bytes that hold more than one key are taken
  // key by key, up to the one that ends the line.
  KeyResult press(std::span<const unsigned char> key);

  [[nodiscard]] std::string_view text() const { return {text_.data(), size_}; }
  [[nodiscard]] std::size_t cursor() const { return cursor_; }  // in bytes from the start of text()

  // Empties the line for the next one, once an ended one has been given to the reader.
  void new_line();

 private:
  KeyResult press_one(std::span<const unsigned char> key);
  bool insert(std::span<const unsigned char> bytes);
  void erase(std::size_t from, std::size_t to);
  void recall(std::size_t index);
  [[nodiscard]] std::size_t previous_boundary() const;
  [[nodiscard]] std::size_t next_boundary() const;

  LineHistory* history_;
  TerminalCharacters characters_;
  bool literal_next_ = false;  // the literal-next character came: the next key goes in as it is
  std::array<char, kLongestLine> text_{};
  std::size_t size_ = 0;
  std::size_t cursor_ = 0;
  std::size_t recalled_ = 0;  // the history line shown; history_->size() for a new line
};

}  // namespace console
