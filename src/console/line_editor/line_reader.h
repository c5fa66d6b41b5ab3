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
// output is this terminal; its first column where the output does not reach the terminal, which
// shows only the echo. Text that Ctrl+D gave the reader stays on the row, and the next line
// follows it there. Where the output may reach the terminal by another way (through a pipe to a
// program that writes it there, or not), the column is one of two, and the line is shown in a
// form that is right from either (LineView::begin_at_most), once what was written has been taken
// from the pipe (LineTerminal::settle). Asking the terminal where its cursor is at the start of
// each line would not be sure: the other program's write may reach it after the answer, some
// terminals do not answer, and each line would wait for one. It is asked only once a line grows
// too long for that form, when the other program has long written what it had: where the answer
// tells the column, the line goes on from there as any other; where none comes, the line is shown
// on a row of its own.
//
// The terminal's own settings, asked of the device as each line begins and after a stop: its
// erase, kill, word-erase, end-of-file and literal-next characters (line_keys.h), and its ECHO:
// where the user has it off, nothing of the line is shown, as the terminal's line editing shows
// nothing then.
//
// When the program has been stopped and continued, or the terminal made another width, while a
// line is read, the row is drawn again in place, as redraw.h tells; a change of size that leaves
// the width as it was draws nothing.
//
// Everything sent to the echo, in one write for each key: what line_view.h and redraw.h list, and
//   BEL (7)                 the bell, once for a burst of keys (those that came without a wait)
//                           in which the line refused one: it is full
//   ^C, ^\ and CR LF        a signal key, echoed at the end of the line, where the device ends
//                           the run by it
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
#include "console/line_editor/redraw.h"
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

// What happened to the terminal while a key was waited for (Key::event).
struct LineEvents {
  bool continued = false;  // the program was stopped and continued, its settings back on
  bool resized = false;    // the terminal's size changed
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
  // What happened since it was last asked, once the keys have given an event.
  virtual LineEvents events() = 0;
  // Before a line is shown where the output may reach the terminal by another way: waits, a
  // short time at most, until what the program has written has been taken by whoever reads it,
  // so that what that one writes to the terminal has every chance to come before the echo.
  virtual void settle() = 0;

 protected:
  ~LineTerminal() = default;
};

// How standard output's bytes reach the terminal the line is typed at.
enum class OutputReach {
  elsewhere,  // they do not: a file, another terminal
  here,       // standard output is this terminal
  maybe,      // through a pipe: another program may write them to it, or not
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

  // The output's row, and how it reaches this terminal; null: it does not.
  void follow(PromptRow* row, OutputReach reach = OutputReach::here);

  // Reads as the reader of standard input does: the rest of the line given last, else the next
  // line, once it has ended; 0 when the input has ended instead.
  std::size_t read(std::span<char> into) override;

  // The screen has been cleared: the cursor is in its first column.
  void cleared();

  // The line being typed.
  [[nodiscard]] const LineEditor& editor() const { return editor_; }

  // What the terminal's answers have told of its rows at a new width, for the key wait's
  // drawing again too (redraw.h).
  Rewrap& rewrap() { return rewrap_; }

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
  void ring_bell();
  void echo_signal_key(int key);
  // Keeps `text` (and a line end) for the reader, which takes it in reads of any size.
  void deliver(std::string_view text, bool line_end);
  // Every row followed is over: the cursor has gone on to the first column of the next.
  void rows_ended();
  [[nodiscard]] std::size_t width_now();

  // The terminal was stopped and continued, or resized (Key::event): the line drawn again.
  void act_on_events();
  void redraw(Occasion occasion, std::size_t width);
  void redraw_at_most(Occasion occasion, std::size_t width);
  // After a stop, at the width the line was shown at: where the terminal's answer puts the
  // line's start at neither column it may begin at, others have written meanwhile, and the row
  // is drawn again below what they wrote. False where it was not.
  bool drawn_below_others(std::size_t width);
  // What may have become of a line begun at an unknown column, at a new width: from either
  // column it may begin at, its row kept or wrapped again. Gives how many accounts, 4.
  [[nodiscard]] std::size_t accounts_at_most(std::size_t width,
                                             std::span<Account, 4> accounts) const;
  void draw_again(const Redraw& redraw, std::size_t width);
  void draw_again_after_the_echo(const Redraw& redraw, std::size_t width);
  bool ask(CursorReport& answer);
  // A line begun at an unknown column would no longer fit on its row: the terminal is asked
  // where its cursor is, and where the answer tells the column, the line goes on from there.
  void learn_start();
  // The row whose bytes are drawn again before the line: the output's where it is this
  // terminal's, else the echo's own (the text Ctrl+D gave); and the columns before the line.
  [[nodiscard]] const PromptRow& drawn_row() const;
  [[nodiscard]] std::size_t row_columns() const;

  KeyReader* keys_;
  LineTerminal* terminal_;
  BufferedWriter gathered_;
  LineEnds echo_;
  PromptRow* output_row_ = nullptr;
  OutputReach reach_ = OutputReach::elsewhere;
  PromptRow echo_row_;  // nothing is written through it: it holds the echo of Ctrl+D's text
  LineSettings settings_;
  LineHistory history_;
  LineEditor editor_;
  LineView view_;
  bool echoing_ = true;               // the line is shown (the terminal's ECHO as the line began)
  bool own_row_ = false;              // the line was taken to a row of its own, nothing before it
  const PromptRow* drawn_ = nullptr;  // the row an answer told the line begins after
  bool bell_rung_ = false;            // in this burst of keys
  std::size_t columns_[2] = {0, 0};   // where the line may begin, for begin_at_most: the echo's
                                      // own column, and the column the output's bytes would make
  Rewrap rewrap_ = Rewrap::unknown;

  // The line ended, with its line end, and how much of it the reader has taken.
  std::array<char, kLongestLine + 1> delivered_{};
  std::size_t delivered_size_ = 0;
  std::size_t delivered_at_ = 0;
};

}  // namespace console
