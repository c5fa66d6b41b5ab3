#pragma once

// What the program drew on a terminal, drawn again once the terminal has been stopped and
// continued, or made another width: the prompt's row and the line typed after it, or at the key
// wait the row the output left. And the line begun where its column is not known, the output
// reaching the terminal through a pipe or not. Every decision of where to draw is here.
//
// What may have become of the rows is not one thing, and only the cursor can tell:
//   a shell may have written lines of its own while the program was stopped, or nothing did
//     (kill -STOP and kill -CONT from elsewhere): the rows are below the cursor's row, or around
//     it as they were;
//   at a new width, some terminals keep each row as it was, cut at the new margin or padded, the
//     cursor where it was (or at the last column); others wrap the rows again, those they wrapped
//     themselves as one line, the cursor with the character it was on. The first rows may then
//     have gone above the screen.
// Each account of what happened puts the cursor somewhere else, and draws again from somewhere
// else: where the line begins, the prompt standing; the first column of the prompt's first row;
// the cursor's row, below what the shell wrote. The terminal is asked where its cursor is
// (ESC [ 6 n, its answer read among the keys), and the account whose cursor is there is taken.
// Where the answer fits more than one that draw from different places, what the terminal told at
// an earlier change of width decides; where nothing does, or no answer comes, the drawing is made
// below every row it may have taken, so that it never covers a row not its own.
//
// Sent, besides what line_view.h lists: ESC [ 6 n, the question; CR LF, to go below the drawing
// or what the shell wrote; and the row's bytes, as PromptRow kept them (write_row).

#include <array>
#include <cstddef>
#include <span>

#include "console/keys/key_reader.h"
#include "console/line_editor/line_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/output_stream.h"

namespace console {

// What the terminal does with its rows at a new width, as its answers have told.
enum class Rewrap {
  unknown,
  kept,       // each row stays as it was
  rewrapped,  // the rows it wrapped itself are wrapped again at the new width
};

enum class Occasion {
  continued,  // stopped and continued: others may have written meanwhile
  resized,
};

// Where to draw again from, under one account of what became of the rows.
struct Redraw {
  enum class From {
    nothing,  // the screen shows what it showed
    line,     // where the line begins: `up` rows above the cursor's, column `column` (the first
              // of a row what came before filled to the margin: `wrapped`); what is before it
              // stands
    row,      // the first column of the row's first row, `up` rows above the cursor's: the row's
              // bytes, then the line
    here,     // the first column of the cursor's row, or of the next (`next_row`): the row's
              // bytes, then the line, below what others wrote
    below,    // the first column of the row after every row the drawing may take, `below` rows
              // after the cursor's: the row's bytes, then the line
  };
  From from = From::nothing;
  std::size_t up = 0;
  std::size_t column = 0;
  bool wrapped = false;
  bool next_row = false;
  std::size_t below = 0;            // rows after the cursor's that the drawing may take
  Rewrap rewrap = Rewrap::unknown;  // what the account takes the terminal to do
};

// One account: where it puts the cursor as the terminal reports it (where the cursor waits to
// wrap after the last column, some report that column and some the one past it), and where to
// draw again from.
struct Account {
  std::size_t column = 0;
  bool waits_to_wrap = false;
  Redraw redraw;
};

// Where to draw again from, given the accounts and the terminal's answer (null: none came, or
// none was asked). `learned` is what answers told at an earlier change of width, and takes what
// this one tells.
Redraw choose(std::span<const Account> accounts, Occasion occasion, const CursorReport* answer,
              Rewrap& learned);

bool agree(std::span<const Account> accounts);

// Sends the question through `out` at once and reads the answer among the keys: false when none
// came, or the terminal has left a question unanswered before.
bool ask_cursor(Writer& out, KeyReader& keys, CursorReport& answer);

// Takes the cursor to where `redraw` draws from and erases from there to the end of the screen.
void go_to(const Redraw& redraw, Writer& out);

// Writes what is known of the row from the first column of a row `width` wide, so that it ends
// where its bytes end: all its bytes; where the oldest have been let go, those from the first row
// they hold whole; where they hold none whole, those kept, from the column they begin in.
void write_row(const PromptRow& row, std::size_t width, Writer& out);

// The line reader's drawing again (line_reader.h), and what it has learned of the terminal.
class LineRedrawing final : public LineRedraw {
 public:
  bool begin_line(LineReader& reader, std::size_t width) override;
  void show_unplaced(LineReader& reader, std::size_t cursor, std::size_t same_before) override;
  void act_on(LineReader& reader, LineEvents events) override;

  // At the key wait, once continued: the row the output left, with the cursor behind it, drawn
  // again where the shell has written over it or the terminal has cut it. `old_width` is the
  // width at the start of the wait.
  void show_row_again(const PromptRow& row, std::size_t old_width, std::size_t width,
                      KeyReader& keys, Writer& out);

 private:
  void redraw(LineReader& reader, Occasion occasion, std::size_t width);
  void redraw_at_most(LineReader& reader, Occasion occasion, std::size_t width);
  bool drawn_below_others(LineReader& reader, std::size_t width);
  [[nodiscard]] std::size_t accounts_at_most(const LineReader& reader, std::size_t width,
                                             std::span<Account, 4> accounts) const;
  void draw_again(LineReader& reader, const Redraw& redraw, std::size_t width);
  void draw_again_after_the_echo(LineReader& reader, const Redraw& redraw, std::size_t width);
  static bool ask(LineReader& reader, CursorReport& answer);
  void learn_start(LineReader& reader);
  [[nodiscard]] const PromptRow& drawn_row(const LineReader& reader) const;
  [[nodiscard]] std::size_t row_columns(const LineReader& reader) const;

  bool own_row_ = false;                  // the line was taken to a row of its own
  const PromptRow* drawn_ = nullptr;      // the row an answer told the line begins after
  std::array<std::size_t, 2> columns_{};  // where a line at an unknown column may begin: after
                                          // the echo's own row, after the output's
  Rewrap rewrap_ = Rewrap::unknown;
};

}  // namespace console
