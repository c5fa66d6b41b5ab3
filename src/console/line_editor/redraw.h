#pragma once

// What the program drew on a terminal, drawn again once the terminal has been stopped and
// continued, or made another width: the prompt's row and the line typed after it (line_reader.h),
// or at the key wait the row the output left (show_row_again).
//
// What may have become of the rows drawn is not one thing, and only the cursor can tell:
//   a shell may have written lines of its own while the program was stopped, or nothing did
//     (kill -STOP and kill -CONT from elsewhere, a parent without job control): the rows are
//     either below the cursor's row, or around it as they were;
//   at a new width, some terminals keep each row as it was, cut at the new margin or padded
//     with blanks, the cursor where it was (or at the last column); others wrap the rows again at
//     the new width, those that they themselves wrapped as one line, the cursor with the character
//     it was on. The first rows of a drawing may then have gone above the screen.
// Each account of what happened puts the cursor somewhere else, and asks for the rows to be drawn
// again from somewhere else: from where the line begins, the prompt standing as the terminal keeps
// it; from the first column of the prompt's first row; from the cursor's row, below what the shell
// wrote. The terminal is asked where its cursor is (ESC [ 6 n; its answer, ESC [ row ; column R,
// is read among the keys, and keys typed before it are kept for their reader, in order), and the
// account whose cursor is there is taken. Where the answer fits more than one, and they draw from
// different places (a width that divides the old one, say), what the terminal told at an earlier
// change of width decides; where nothing does, or the terminal does not answer, the drawing is
// made again below every row it may have taken, so that nothing is drawn over a row that may not
// be its own: the old rows are then left as the terminal made them. So no copy of the prompt or
// of the line is left where the terminal answers, and no line is drawn wrong where it does not.
//
// Sent, besides what line_view.h lists: ESC [ 6 n, the question; CR LF, to go below the drawing
// or what the shell wrote; and the row's bytes, as PromptRow kept them (write_row).

#include <cstddef>
#include <span>

#include "console/keys/key_reader.h"
#include "console/line_editor/prompt_row.h"
#include "console/streams/output_stream.h"

namespace console {

// What the terminal does with its rows at a new width, as its answers have told.
enum class Rewrap {
  unknown,
  kept,       // each row stays as it was
  rewrapped,  // the rows it wrapped itself are wrapped again at the new width
};

// Why the rows are drawn again.
enum class Occasion {
  continued,  // the program was stopped and is continued: others may have written meanwhile
  resized,    // the terminal has been made another width, the program running
};

// Where to draw again from, under one account of what became of the rows.
struct Redraw {
  enum class From {
    nothing,  // the screen shows what it showed
    line,     // where the line begins: `up` rows above the cursor's, in column `column` (the
              // first of a row that what came before filled to the margin: `wrapped`); what is
              // before it stands as the terminal keeps it
    row,      // the first column of the row's first row, `up` rows above the cursor's: the row's
              // bytes are written again, then the line
    here,     // the first column of the cursor's row, or of the next where the cursor is past the
              // first (`next_row`): the row's bytes, then the line, below what others wrote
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

// One account: where it puts the cursor, as the terminal reports it (where the cursor waits to
// wrap after the last column, some terminals report that column and some the one past it), and
// where to draw again from.
struct Account {
  std::size_t column = 0;
  bool waits_to_wrap = false;
  Redraw redraw;
};

// Chooses where to draw again from, given the accounts that may be, and the terminal's answer
// (null: none came, or none was asked, the accounts all drawing from one place): see the top of
// this file. `learned` is what the terminal's answers told at an earlier change of width, and
// what this answer tells, where it tells it.
Redraw choose(std::span<const Account> accounts, Occasion occasion, const CursorReport* answer,
              Rewrap& learned);

// Whether all the accounts draw again from one place.
bool agree(std::span<const Account> accounts);

// Asks the terminal where its cursor is, through `out` (which must send the question at once),
// and reads the answer among the keys: false when it did not come, or when the terminal has left
// a question unanswered before.
bool ask_cursor(Writer& out, KeyReader& keys, CursorReport& answer);

// Takes the cursor to where `redraw` draws again from (nothing for From::nothing), and erases
// from there to the end of the screen.
void go_to(const Redraw& redraw, Writer& out);

// Writes what is known of the row, from the first column of a row of a screen `width` columns
// wide, so that the row ends where its bytes end, column() columns on: all its bytes; where the
// oldest have been let go, those from the first row they hold whole, that row at the first
// column; where they hold no whole row, those kept, from the column they begin in (ESC [ n C to
// it).
void write_row(const PromptRow& row, std::size_t width, Writer& out);

// At the key wait, once the program has been continued: the row the output left, with the cursor
// behind it, drawn again where the shell has written over it or the terminal has cut it at a new
// width. `old_width` is the width at the start of the wait, `width` the width now. The question
// is sent through `out`, and its answer read from `keys`.
void show_row_again(const PromptRow& row, std::size_t old_width, std::size_t width, KeyReader& keys,
                    Rewrap& learned, Writer& out);

}  // namespace console
