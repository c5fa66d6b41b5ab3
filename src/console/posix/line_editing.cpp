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
//                (key_wait_key), which holds the one byte that may have been read past a line.
//   the echo     through standard output when that is the same terminal, else through a
//                descriptor of its own for standard input's terminal (terminal_kind.h), as the
//                kernel's echo reached the screen whatever standard output was; without one, the
//                kernel's line editing is kept.
//   the row      PromptRow follows standard output's bytes when it is this same terminal, and a
//                clear of the screen. When standard output is a pipe (or a socket), its bytes may
//                reach this terminal through whoever reads it (srednia | tee log), or not: the
//                row is followed too, and the line shown in the form that is right either way
//                (line_editor/line_reader.h), once the pipe holds nothing its reader has not
//                taken, or kSettleMs have passed. To a file or another terminal, the output does
//                not reach this one, which shows only the echo.
//   the terminal its width (TIOCGWINSZ; 80 when it gives none), and the user's own settings, as
//                found in the foreground: the erase, kill and end-of-file characters, the
//                word-erase and literal-next characters where IEXTEN is on, ECHO, and whether the
//                terminal turns LF into CR LF (OPOST and ONLCR). The interrupt and quit
//                characters are the kernel's to act on (ISIG).
//   its events   a stop and continue while a line is read (job control, terminal_modes.cpp), and
//                a change of the terminal's size: the wait for a key ends by them, and the line
//                reader shows the row again (line_editor/redraw.h), asking the terminal where its
//                cursor is: the answer's bytes are read as the keys are, within kAnswerMs.
//                Neither ends the line or changes it. At the key wait, once continued, the row the
//                output left is shown again the same way (key_wait_key).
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
#include <time.h>
#include <unistd.h>

#include <string_view>

#include "console/line_editor/line_reader.h"
#include "console/line_editor/redraw.h"
#include "console/posix/descriptors.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/terminal_modes.h"

namespace console::posix {
namespace {

// How long the line may wait for the output's reader to take what is in the pipe.
constexpr int kSettleMs = 100;

int timeout_of(Wait wait) {
  switch (wait) {
    case Wait::none:
      return 0;
    case Wait::rest_of_key:
      return kKeyRestMs;
    case Wait::answer:
      return kAnswerMs;
    case Wait::forever:
      break;
  }
  return -1;
}

// Standard input's bytes, as the waits of terminal_modes.h let them through. A key's first byte
// that came with an event, the signal taken as the read let it through, comes after the event.
class TerminalBytes final : public ByteSource {
 public:
  int next_byte(Wait wait) override {
    const bool first = wait != Wait::rest_of_key;
    if (held_ >= 0) {
      const int byte = held_;
      held_ = -1;
      return byte;
    }
    for (;;) {
      switch (wait_for_key_byte(timeout_of(wait), first)) {
        case Waited::event:
          return kEvent;
        case Waited::timed_out:
          return kNoByte;
        case Waited::ready:
          break;
      }
      char byte = 0;
      const ssize_t got = read_once(STDIN_FILENO, {&byte, 1});
      if (got == 1 && first && events_recorded()) {
        held_ = static_cast<unsigned char>(byte);
        return kEvent;
      }
      if (got == 1) return static_cast<unsigned char>(byte);
      if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return kNoByte;  // a hung-up or failing terminal has ended
      }
    }
  }

 private:
  int held_ = -1;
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

  LineEvents events() override {
    const TerminalEvents taken = take_events();
    return {taken.continued, taken.resized};
  }

  // Until the pipe of standard output holds nothing (FIONREAD), kSettleMs at most.
  void settle() override {
    constexpr int kStepMs = 5;
    for (int waited = 0; waited < kSettleMs; waited += kStepMs) {
      int unread = 0;
      if (ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread <= 0) return;
      const timespec step{0, kStepMs * 1'000'000L};
      nanosleep(&step, nullptr);
    }
  }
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
bool row_on_this_terminal = false;  // standard output is this terminal: its row is shown again

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

// Whether standard output is a pipe or a socket, whose reader may write it to the terminal.
bool output_may_reach_the_terminal() {
  struct stat out {};
  return fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
}

}  // namespace

bool start_line_editing(PromptRow& row) {
  if (isatty(STDIN_FILENO) != 1 || !terminal_moves_cursor()) return false;
  if (isatty(STDOUT_FILENO) == 1 && same_terminal(STDIN_FILENO, STDOUT_FILENO)) {
    echo.send_to(STDOUT_FILENO);
    output_row = &row;
    row_on_this_terminal = true;
    row.track(true);
    reader.follow(&row, OutputReach::here);
  } else {
    echo.send_to(open_input_terminal());
    if (echo.fd() < 0) return false;  // no way to show what is typed: the kernel shows it
    own_descriptor = true;
    if (output_may_reach_the_terminal()) {
      output_row = &row;
      row.track(true);
      reader.follow(&row, OutputReach::maybe);
    }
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
  row_on_this_terminal = false;
  reader.follow(nullptr);
  editing = false;
}

bool line_editing() {
  return editing;
}

std::size_t read_edited(std::span<char> into) {
  want_events(true);
  const std::size_t got = reader.read(into);
  want_events(false);
  return got;
}

const Key& key_wait_key() {
  want_events(true);
  const std::size_t width = terminal.width();
  for (;;) {
    const Key& key = keys.next_key();
    if (!key.event()) {
      want_events(false);
      return key;
    }
    if (take_events().continued && row_on_this_terminal) {
      DescriptorWriter out{STDOUT_FILENO};
      show_row_again(*output_row, known_width(width), known_width(terminal.width()), keys,
                     reader.rewrap(), out);
    }
  }
}

void screen_cleared() {
  reader.cleared();
}

}  // namespace console::posix
