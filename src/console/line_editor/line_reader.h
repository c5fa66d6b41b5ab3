#pragma once

// Standard input at a terminal that moves its cursor, typed into the program's line editor: the
// reader of edited lines that every device with such a terminal uses. The device gives it its
// keys (key_reader.h), where the echo goes, and what its terminal is (LineTerminal); it does what
// a terminal's own line editing does: it takes the keys one at a time, shows the line as it is
// edited (line_editor.h tells what each key does, line_view.h how the line is shown), and gives
// its reader each line once Enter ends it, with its line end, as the terminal's canonical mode
// would have given it. Keys are read only until a line ends: what comes after it is left to the
// device for the next line, or for getch.
//
// Where the line begins: the column the output has left on the row (PromptRow), when standard
// output is this terminal, else its first column, where the terminal shows only the echo. Text
// that Ctrl+D gave the reader stays on the row, and the next line follows it there.
//
// The terminal's own settings, asked of the device as each line begins and after a stop: its
// erase, kill, word-erase, end-of-file and literal-next characters (line_keys.h), and its ECHO:
// where the user has it off, nothing of the line is shown, as the terminal's line editing shows
// nothing then.
//
// Everything sent to the echo, in one write for each key: what line_view.h lists, and
//   BEL (7)                 the bell, once for a burst of keys (those that came without a wait)
//                           in which the line refused one: it is full
//   ^C, ^\ and CR LF        a signal key, echoed at the end of the line, where the device ends
//                           the run by it
//   CR, the row's bytes     the row shown again after a stop or a change of size: the prompt
//                           from the first column, then the line as LineView::redraw shows it
// with CR LF sent as LF where the terminal turns LF into CR LF itself: the bytes a terminal's own
// echo gives.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/keys/key_reader.h"
#include "console/keys/line_keys.h"
#include "console/line_editor/line_editor.h"
#include "console/line_editor/line_history.h"
#include "console/line_editor/line_view.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/buffered_writer.h"
#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

namespace console {

// What the terminal is set to now, as the line reader needs it.
struct LineSettings {
  TerminalCharacters characters;  // its own characters, as line_keys.h takes them
  bool echo = true;               // it shows what is typed (ECHO)
  bool lf_is_crlf = false;        // it sends LF on as CR LF (OPOST and ONLCR)
};

// What a device's terminal gives the line reader.
class LineTerminal {
 public:
  virtual LineSettings settings() = 0;
  // The screen's width in columns; 0 when the terminal does not tell.
  virtual std::size_t width() = 0;
  // A signal key (LineEnd::interrupt or LineEnd::quit) was typed and echoed: the device ends the
  // run by that signal, SIGINT or SIGQUIT, where its driver did not.
  virtual void signal_key(LineEnd key) = 0;

 protected:
  ~LineTerminal() = default;
};

class LineReader final : public Reader {
 public:
  constexpr LineReader(KeyReader& keys, LineTerminal& terminal, Writer& echo) noexcept
      : keys_(&keys),
        terminal_(&terminal),
        gathered_(echo),
        echo_(gathered_),
        echo_row_(echo_, true),
        editor_(history_) {}

  // The output's row on this terminal, when standard output goes to it; null: it does not.
  void follow(PromptRow* row) { output_row_ = row; }

  // Reads as the reader of standard input does: the rest of the line given last, else the next
  // line, once it has ended; 0 when the input has ended instead.
  std::size_t read(std::span<char> into) override;

  // While a line is read: the program has been stopped and continued, its settings back on the
  // terminal. The row is shown again from its first column, the output's bytes on it (the
  // prompt), then the line with its cursor.
  void continued();
  // While a line is read: the terminal's size has changed. The row is shown again on the row
  // after the line, at the new width.
  void resized();

  // The line being typed.
  [[nodiscard]] const LineEditor& editor() const { return editor_; }

 private:
  // What the view sends, on to the gathered echo: CR LF as LF where the terminal makes CR LF of
  // it.
  class LineEnds final : public Writer {
   public:
    explicit constexpr LineEnds(Writer& next) noexcept : next_(&next) {}
    bool write(std::string_view bytes) override;
    void take_lf_as_crlf(bool yes) { lf_is_crlf_ = yes; }

   private:
    Writer* next_;
    bool lf_is_crlf_ = false;
  };

  bool edit_line();  // false: the input has ended
  // The key just taken ended the line by `end`: what the terminal shows and the reader gets then.
  bool line_ended(LineEnd end);
  void take_settings();
  void begin_line();
  void show_row_again();
  void ring_bell();
  void echo_signal_key(int key);
  // Keeps `text` (and a line end) for the reader, which takes it in reads of any size.
  void deliver(std::string_view text, bool line_end);
  // The row the line begins on: the output's, or where the terminal shows only the echo, the
  // echo's own.
  PromptRow& row() { return output_row_ != nullptr ? *output_row_ : echo_row_; }

  KeyReader* keys_;
  LineTerminal* terminal_;
  BufferedWriter gathered_;
  LineEnds echo_;
  PromptRow* output_row_ = nullptr;
  PromptRow echo_row_;  // nothing is written through it: it holds the echo of Ctrl+D's text
  LineSettings settings_;
  LineHistory history_;
  LineEditor editor_;
  LineView view_;
  bool bell_rung_ = false;  // in this burst of keys
  bool redrawing_ = false;  // the row is being shown again: a stop or a change of size met
                            // meanwhile is met by that

  // The line ended, with its line end, and how much of it the reader has taken.
  std::array<char, kLongestLine + 1> delivered_{};
  std::size_t delivered_size_ = 0;
  std::size_t delivered_at_ = 0;
};

}  // namespace console
