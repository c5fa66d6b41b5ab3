#pragma once

// The built program in a real terminal emulator: one pane of a tmux server of the test's own,
// 80 by 24 cells, whose shell fills the screen with other text, starts the program, and once it
// has ended records what a shell would meet next. The test types into the pane with send-keys and
// reads it back with capture-pane, as a person looks at a screen. Every wait has a deadline.

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "posix/child_process.h"  // SREDNIA_BINARY, the program the pane starts

namespace e2e {

inline constexpr int kPaneWidth = 80;
inline constexpr int kPaneHeight = 24;

// What the pane shows at one moment.
struct Screen {
  std::vector<std::string> lines;  // every row, top first, trailing blanks dropped
  int cursor_x = 0;                // column, from 0
  int cursor_y = 0;                // row, from 0
  bool ended = false;              // the program has ended and the shell has made its records
};
void PrintTo(const Screen& screen, std::ostream* out);

// How the shell in the pane starts the program.
struct Start {
  bool output_to_file = false;  // standard output redirected to the file "out"
  bool background = false;      // a blue background (SGR 44) set before the start; once the run
                                // is over, a mark in the last column of every row, in the
                                // default colours, makes each row's cells show in capture-pane -e
  const char* shell = nullptr;  // no run at all: this interactive shell (a command) with job
                                // control, its prompt "$>", in the directory of the records,
                                // where the test types the commands; the fields above do not
                                // apply
  bool beside_another = false;  // the pane shares its window with one more on its right, so
                                // that resize_pane makes it narrower or wider
};

class Pane {
 public:
  explicit Pane(Start start = {});
  ~Pane();  // ends the server, and with it whatever still runs in the pane
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // Types `text` as it stands.
  void type(std::string_view text);
  // Presses keys by their tmux names, separated by blanks: "Enter", "C-z Enter", "F1".
  void press(std::string_view keys);
  // Pastes `text` into the pane at once, each line end as Enter sends it, as a terminal pastes.
  void paste(std::string_view text);
  // Makes the pane `width` columns wide, its height as it was: by the size of its window, or
  // where it is beside another (Start::beside_another), by its own, the other taking the rest.
  // Each returns once the terminal's new size has been told to the program (SIGWINCH).
  void resize_width(int width);
  void resize_pane(int width);
  // Whether the program has rung the terminal's bell since the pane was made.
  bool rang_bell();

  Screen screen();
  // Polls the screen until `wanted` holds for it; false at the deadline. `last` gets the last
  // screen seen.
  bool wait_until(const std::function<bool(const Screen&)>& wanted, Screen& last);
  // The screen with the colours of its cells, as capture-pane -e gives it.
  std::string screen_with_colours();

  // The settings of the pane's terminal now, and a poll until `wanted` holds for them.
  termios settings();
  bool wait_settings(const std::function<bool(const termios&)>& wanted);
  // Puts the settings the shell recorded just before the run (the file "before") back on the
  // pane's terminal, as a shell with a line editor puts its own back when a job stops.
  void put_back_settings_before();

  // The program's process, once the shell has started it.
  pid_t program();
  // Once the screen shows `ended`: the program's exit status as the shell saw it (128 + the
  // signal number when a signal ended it).
  int exit_status();

  // What the shell recorded in its directory:
  //   before, after   stty -g just before the program started and just after it ended
  //   left            the bytes still queued in the terminal's input for whatever reads next
  //   status          the program's exit status, $?
  //   out             the program's standard output, when redirected
  // Empty when the file does not exist.
  std::string file(std::string_view name) const;

 private:
  void end();
  void wait_for_width(int width);
  std::string tmux(std::vector<std::string> arguments);
  std::string display(std::string_view format);

  std::filesystem::path dir_;
  std::string socket_;
  pid_t server_ = -1;
};

}  // namespace e2e
