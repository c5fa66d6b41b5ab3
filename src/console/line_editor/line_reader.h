#pragma once

// Standard input at a terminal that moves its cursor, typed into the program's line editor: the
// reader of edited lines every device with such a terminal uses. It takes the device's keys one
// at a time, shows the line as it is edited (line_editor.h, line_view.h) and gives its reader
// each line once it has ended, with its line end, as the terminal's canonical mode would. Keys
// are read only until a line ends: what comes after is left for the next line, or for getch.
//
// The line begins at the column the output left on the row (PromptRow) when standard output is
// this terminal, else at the first column; text Ctrl+D gave the reader stays on the row, and the
// next line follows it. The terminal's settings, asked as each line begins and after a stop, are
// taken as its own line editing takes them: its characters (line_keys.h), and with ECHO off
// nothing of the line is shown. Where the terminal may be stopped, change its width, or get the
// output by another way, the device gives a LineRedraw (redraw.h).
//
// Sent to the echo, besides what line_view.h and redraw.h list: BEL, once for a burst of keys
// (those that came without a wait) in which the line refused one. What a burst shows is sent in
// few writes, before the reader waits; CR LF as LF where the terminal makes CR LF of LF itself.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/keys/key_reader.h"
#include "console/line_editor/line_editor.h"
#include "console/line_editor/line_history.h"
#include "console/line_editor/line_keys.h"
#include "console/line_editor/line_view.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/buffered_writer.h"
#include "console/streams/input_stream.h"
#include "console/streams/output_stream.h"

namespace console {

struct LineSettings {
  TerminalCharacters characters;
  bool echo = true;         // ECHO
  bool lf_is_crlf = false;  // OPOST and ONLCR
};

// What happened to the terminal while a key was waited for (Key::event).
struct LineEvents {
  bool continued = false;  // stopped and continued, the program's settings back on
  bool resized = false;
};

class LineTerminal {
 public:
  virtual LineSettings settings() = 0;
  // In columns; 0 when the terminal does not tell.
  virtual std::size_t width() = 0;
  // Raises the signal of a signal key, as the terminal's driver would; returns where that does not
  // end the run.
  virtual void signal_key(SignalKey key) = 0;
  // What happened since it was last asked, once the keys have given an event.
  virtual LineEvents events() = 0;
  // Waits, a short time at most, until the output written so far has been taken by whoever reads
  // it, so that what that one writes to the terminal comes before the echo.
  virtual void settle() = 0;

 protected:
  ~LineTerminal() = default;
};

// How standard output's bytes reach the terminal the line is typed at.
enum class OutputReach {
  elsewhere,  // they do not: a file, another terminal
  here,       // standard output is this terminal
  maybe,      // through a pipe: another program may write them to it, or not (a LineRedraw's)
};

class LineReader;

// The line drawn again, and begun where its column is not known: the part of the reader a
// device needs only where its terminal may be stopped, resized or written to by another way
// (redraw.h). The reader reaches it through this seam alone, so that a device without it links
// none of it.
class LineRedraw {
 public:
  // A line begins, at a terminal `width` wide: true where this began it (OutputReach::maybe).
  virtual bool begin_line(LineReader& reader, std::size_t width) = 0;
  // Shows the line begun at a column not known, its cursor at byte `cursor`.
  virtual void show_unplaced(LineReader& reader, std::size_t cursor, std::size_t same_before) = 0;
  virtual void act_on(LineReader& reader, LineEvents events) = 0;

 protected:
  ~LineRedraw() = default;
};

class LineReader final : public Reader {
 public:
  constexpr LineReader(KeyReader& keys, LineTerminal& terminal, Writer& echo,
                       LineRedraw* redraw = nullptr) noexcept
      : keys_(&keys),
        terminal_(&terminal),
        redraw_(redraw),
        gathered_(echo),
        echo_(gathered_),
        echo_row_(echo_, true),
        editor_(history_) {}

  // The output's row, and how it reaches this terminal; null: it does not.
  void follow(PromptRow* row, OutputReach reach = OutputReach::here);

  // The rest of the line given last, else the next line once it has ended; 0 once the input has.
  std::size_t read(std::span<char> into) override;

  // The screen has been cleared: the cursor is in its first column.
  void cleared() { rows_ended(); }

  [[nodiscard]] const LineEditor& editor() const { return editor_; }

 private:
  friend class LineRedrawing;

  // The view's bytes on to the gathered echo, CR LF as LF where the terminal makes CR LF of it.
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
  bool line_ended(LineEnd end);
  void take_settings();
  void begin_line();
  void show(std::size_t cursor, std::size_t same_before);
  void act_on_events();
  void deliver(std::string_view text, bool line_end);
  // Every row followed is over: the cursor has gone on to the first column of the next.
  void rows_ended();
  // The row the line begins after: the output's where it is this terminal's, else the echo's own.
  [[nodiscard]] const PromptRow& row_before() const;

  KeyReader* keys_;
  LineTerminal* terminal_;
  LineRedraw* redraw_;
  BufferedWriter gathered_;
  LineEnds echo_;
  PromptRow* output_row_ = nullptr;
  OutputReach reach_ = OutputReach::elsewhere;
  PromptRow echo_row_;  // nothing is written through it: it holds the echo of Ctrl+D's text
  LineSettings settings_;
  LineHistory history_;
  LineEditor editor_;
  LineView view_;
  bool echoing_ = true;  // the terminal's ECHO as the line began
  bool bell_rung_ = false;

  // The line ended, with its line end, and how much of it the reader has taken.
  std::array<char, kLongestLine + 1> delivered_{};
  std::size_t delivered_size_ = 0;
  std::size_t delivered_at_ = 0;
};

}  // namespace console
