#pragma once

// The answers typed at a terminal that can move its cursor, through the core's line reader, and
// the keys read from standard input's terminal: see the top of line_editing.cpp.

#include <cstddef>
#include <span>

#include "console/keys/key_reader.h"
#include "console/line_editor/prompt_row.h"

namespace console::posix {

// At program start, before start_line_input: whether the line editor reads the answers, which
// it does when standard input is a terminal, TERM names one that moves its cursor, and the
// terminal can be written to. `row` is standard output's writer: when standard output is that
// same terminal, it follows the row the output leaves.
bool start_line_editing(PromptRow& row);
// The terminal's settings could not be taken after all: the answers are read as they come.
void stop_line_editing();
bool line_editing();

std::size_t read_edited(std::span<char> into);

// The key getch waits for, from the keys the line editor reads too: a byte read beyond a line's
// last key begins the next key, whichever reads it. Continued meanwhile after a stop, the row the
// output left is shown again first.
const Key& key_wait_key();

void screen_cleared();

// Before the terminal is given back: an answer to the question that may still come is waited
// for, at most kLateAnswerMs after the program last waited for it, and read; the keys before it
// are kept for the keys read after.
void read_away_answer();

}  // namespace console::posix
