#pragma once

// What the run's end asks of the keyboard.

namespace console::dos {

// When the last key getch gave was the first half of a key with two codes (a 0), takes its
// second code, still held by DOS, so that no half key is left for the next program.
void drop_half_key();

}  // namespace console::dos
