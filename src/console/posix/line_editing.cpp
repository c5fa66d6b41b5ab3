// The answers typed at a terminal that can move its cursor, and the keys read from standard
// input's terminal.
//
// When standard input is a terminal and TERM names one that moves its cursor, the terminal is
// set to pass each byte on as it is typed and to echo nothing (terminal_modes.cpp), and the
// core's line reader (line_editor/line_reader.h) does what the kernel's line editing did. What
// this device gives it:
//   the keys     standard input's bytes, one at a time, each once the wait for input
//                (terminal_modes.h) finds it: the first of a key as long as it takes, each further
//                one for kKeyRestMs at most. Nothing is read past a key, so whatever is typed or
//                pasted after a line stays in the terminal's queue for the next line, for getch,
//                or for the shell once the run is over; getch reads its key from the same reader
//                (terminal_keys), which holds the one byte that may have been read past a line.
//   the echo     through standard output when that is the same terminal, else through a
//                descriptor of its own for standard input's terminal (terminal_kind.h), as the
//                kernel's echo reached the screen whatever standard output was; without one, the
//                kernel's line editing is kept.
//   the row      PromptRow follows standard output's bytes when it is this same terminal, and a
//                clear of the screen; else the terminal shows only the echo.
//   the terminal its width (TIOCGWINSZ; 80 when it gives none), and the user's own settings, as
//                found in the foreground: the erase, kill and end-of-file characters, the
//                word-erase and literal-next characters where IEXTEN is on, ECHO, and whether the
//                terminal turns LF into CR LF (OPOST and ONLCR). The interrupt and quit
//                characters are the kernel's to act on (ISIG).
//   its events   a stop and continue while a line is read (job control, terminal_modes.cpp), and
//                a change of the terminal's size: the line reader shows the row again. Neither
//                ends the line or changes it.
// At any other terminal, or when standard input is a pipe or a file, the answers are read as
// they come, and the line reader is not used.
//
// Everything sent to the terminal is listed at the top of line_editor/line_view.h and
// line_editor/line_reader.h; clrscr's sequence at the top of screen_and_keyboard.cpp.

#include "console/posix/line_editing.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "console/line_editor/line_reader.h"
#include "console/posix/descriptors.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/terminal_modes.h"

namespace console::posix {
namespace {

// Standard input's bytes, as the waits of terminal_modes.h let them through.
class TerminalBytes final : public ByteSource {
 public:
  int next_byte(Wait wait) override {
    const int timeout_ms = wait == Wait::forever ? -1 : wait == Wait::rest_of_key ? kKeyRestMs : 0;
    for (;;) {
      if (!wait_ready(STDIN_FILENO, POLLIN, timeout_ms)) return -1;
      char byte = 0;
      const ssize_t got = read_once(STDIN_FILENO, {&byte, 1});
      if (got == 1) return static_cast<unsigned char>(byte);
      if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return -1;  // a hung-up or failing terminal has ended
      }
    }
  }
};

// The echo's descriptor; -1: none, and nothing is sent.
class Echo final : public Writer {
 public:
  bool write(std::string_view bytes) override {
    return fd_ < 0 || DescriptorWriter{fd_}.write(bytes);
  }
  [[nodiscard]] int fd() const { return fd_; }
  void send_to(int fd) { fd_ = fd; }

 private:
  int fd_ = -1;
};

class Terminal final : public LineTerminal {
 public:
  LineSettings settings() override {
    LineSettings settings;
    const termios* const user = user_settings();
    if (user == nullptr) return settings;
    const long disabled = fpathconf(STDIN_FILENO, _PC_VDISABLE);
    const auto off = static_cast<cc_t>(disabled == -1 ? _POSIX_VDISABLE : disabled);
    const auto character = [&](std::size_t which) {
      return user->c_cc[which] == off ? kUnbound : int{user->c_cc[which]};
    };
    settings.characters.erase = character(VERASE);
    settings.characters.kill = character(VKILL);
    settings.characters.end_of_file = character(VEOF);
    if ((user->c_lflag & IEXTEN) != 0) {
      settings.characters.word_erase = character(VWERASE);
      settings.characters.literal_next = character(VLNEXT);
    }
    settings.echo = (user->c_lflag & ECHO) != 0;
    settings.lf_is_crlf = (user->c_oflag & OPOST) != 0 && (user->c_oflag & ONLCR) != 0;
    return settings;
  }

  std::size_t width() override {
    winsize size{};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
  }

  // The kernel acts on the interrupt and quit characters (ISIG): they never reach the reader.
  void signal_key(LineEnd /*key*/) override {}
};

// Made before any code runs (the run's start uses them), as constants are.
constinit TerminalBytes bytes;
constinit KeyReader keys{bytes};
constinit Terminal terminal;
constinit Echo echo;
constinit LineReader reader{keys, terminal, echo};
bool editing = false;
bool own_descriptor = false;  // the echo's descriptor was opened here
PromptRow* output_row = nullptr;

void continued() {
  reader.continued();
}

void resized() {
  reader.resized();
}

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

bool start_line_editing(PromptRow& row) {
  if (isatty(STDIN_FILENO) != 1 || !terminal_moves_cursor()) return false;
  if (isatty(STDOUT_FILENO) == 1 && same_terminal(STDIN_FILENO, STDOUT_FILENO)) {
    echo.send_to(STDOUT_FILENO);
    output_row = &row;
    row.track(true);
    reader.follow(&row);
  } else {
    echo.send_to(open_input_terminal());
    if (echo.fd() < 0) return false;  // no way to show what is typed: the kernel shows it
    own_descriptor = true;
  }
  editing = true;
  return true;
}

void stop_line_editing() {
  if (own_descriptor) close(echo.fd());
  own_descriptor = false;
  echo.send_to(-1);
  if (output_row != nullptr) output_row->track(false);
  output_row = nullptr;
  reader.follow(nullptr);
  editing = false;
}

bool line_editing() {
  return editing;
}

std::size_t read_edited(std::span<char> into) {
  set_line_events(continued, resized);
  const std::size_t got = reader.read(into);
  set_line_events(nullptr, nullptr);
  return got;
}

KeyReader& terminal_keys() {
  return keys;
}

void screen_cleared() {
  if (output_row != nullptr) output_row->row_ended();
}

}  // namespace console::posix
