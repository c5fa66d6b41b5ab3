// The answers typed at a terminal that can move its cursor, and the keys read from standard
// input's terminal. When standard input is a terminal and TERM names one that moves its cursor,
// the terminal passes each byte on as it is typed and echoes nothing (job_control.h), and the
// core's line reader does what the kernel's line editing did. What this device gives it:
//   the keys      standard input's bytes, each once the wait (wait.h) finds it, and not one
//                 byte past a key (but once the line is full, a block at a time): what is typed
//                 after a line stays in the terminal's queue for the next line, for getch
//                 (key_wait_key, from the same reader), or for the shell
//   the echo      through standard output when that is the same terminal, else through a
//                 descriptor of its own for standard input's terminal (terminal_kind.h); without
//                 one, the kernel's line editing is kept
//   the row       PromptRow follows standard output's bytes when it is this terminal, or a pipe
//                 whose reader may write them to it (srednia | tee log); a file or another
//                 terminal does not reach this one
//   the terminal  its width (TIOCGWINSZ), and the user's own settings as found in the
//                 foreground: the characters its line editing and its signals take, ECHO, and
//                 whether it turns LF into CR LF
//   its events    a stop and continue, and a change of size, which end the wait for a key and
//                 have the line drawn again (line_editor/redraw.h); at the key wait, the row
//                 the output left
// At any other terminal, or when standard input is a pipe or a file, the answers are read as
// they come, and the line reader is not used.

#include "console/posix/line_editing.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "console/line_editor/line_reader.h"
#include "console/line_editor/redraw.h"
#include "console/posix/descriptors.h"
#include "console/posix/job_control.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/wait.h"

namespace console::posix {
namespace {

// How long the line may wait for the output's reader to take what is in the pipe.
constexpr int kSettleMs = 100;

// How long after the program last waited for an answer it may still come, over a slow link: it
// is read away before the terminal is given back.
constexpr int kLateAnswerMs = 3000;

long long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Standard input's bytes, as the waits let them through. A key's first byte that came with an
// event comes after the event.
class TerminalBytes final : public ByteSource {
 public:
  int next_byte(Wait wait) override {
    if (begin_ < end_) return held_[begin_++];
    if (wait == Wait::answer || wait == Wait::rest_of_answer) answer_waited_ = now_ms();
    if (wait == Wait::ahead) {  // the line is full: a block at a time
      begin_ = 0;
      end_ = bytes_within(0, held_);
      return begin_ < end_ ? held_[begin_++] : kNoByte;
    }
    unsigned char byte = 0;
    if (wait == Wait::none || wait == Wait::rest_there) {
      return bytes_within(0, {&byte, 1}) == 1 ? byte : kNoByte;
    }
    const bool first = wait == Wait::forever || wait == Wait::answer;
    for (;;) {
      switch (wait_for_key_byte(timeout_of(wait), first)) {
        case Waited::event:
          return kEvent;
        case Waited::timed_out:
          return kNoByte;
        case Waited::ready:
          break;
      }
      char read = 0;
      const ssize_t got = read_once(STDIN_FILENO, {&read, 1});
      if (got == 1 && first && events_recorded()) {
        hold(static_cast<unsigned char>(read));
        return kEvent;
      }
      if (got == 1) return static_cast<unsigned char>(read);
      if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return kNoByte;  // a hung-up or failing terminal has ended
      }
    }
  }

  // The keys until the answer, framed as the key reader frames them, kept; the answer dropped.
  void read_away_answer(KeyReader& keys) {
    KeyScanner scanner;
    std::array<unsigned char, kLongestKey> key{};
    std::size_t size = 0;
    for (;;) {
      const long long left = answer_waited_ + kLateAnswerMs - now_ms();
      unsigned char byte = 0;
      if (left <= 0 || end_ + size + 1 > held_.size() ||
          bytes_within(static_cast<int>(left), {&byte, 1}) == 0) {
        break;
      }
      KeyScanner::Step step = scanner.take(byte);
      if (step == KeyScanner::Step::before) {
        hold({key.data(), size});
        size = 0;
        step = scanner.take(byte);
      }
      if (size < key.size()) key[size++] = byte;
      if (step != KeyScanner::Step::end) continue;
      const std::size_t escapes = std::min(scanner.escapes(), size);
      CursorReport report{};
      if (is_cursor_report({key.data() + escapes, size - escapes}, report)) {
        hold({key.data(), escapes});
        keys.answer_read_away();
        return;
      }
      hold({key.data(), size});
      size = 0;
    }
    hold({key.data(), size});
  }

 private:
  static int timeout_of(Wait wait) {
    switch (wait) {
      case Wait::rest_of_key:
        return kKeyRestMs;
      case Wait::answer:
      case Wait::rest_of_answer:
        return kAnswerMs;
      case Wait::none:
      case Wait::ahead:
      case Wait::rest_there:
        return 0;
      case Wait::forever:
        break;
    }
    return -1;
  }

  void hold(unsigned char byte) { hold({&byte, 1}); }
  void hold(std::span<const unsigned char> bytes) {
    std::copy(held_.begin() + static_cast<std::ptrdiff_t>(begin_),
              held_.begin() + static_cast<std::ptrdiff_t>(end_), held_.begin());
    end_ -= begin_;
    begin_ = 0;
    for (const unsigned char b : bytes) {
      if (end_ < held_.size()) held_[end_++] = b;
    }
  }

  // Bytes read before they were asked for, to be given first.
  std::array<unsigned char, 512> held_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  long long answer_waited_ = 0;
};

class Echo final : public Writer {
 public:
  bool write(std::string_view bytes) override {
    return fd_ < 0 || DescriptorWriter{fd_}.write(bytes);
  }
  [[nodiscard]] int fd() const { return fd_; }
  void send_to(int fd) { fd_ = fd; }

 private:
  int fd_ = -1;  // none: nothing is sent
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
    TerminalCharacters& set = settings.characters;
    set.erase = character(VERASE);
    set.kill = character(VKILL);
    set.end_of_file = character(VEOF);
    set.end_of_line = character(VEOL);
    if ((user->c_lflag & IEXTEN) != 0) {
      set.word_erase = character(VWERASE);
      set.literal_next = character(VLNEXT);
      set.end_of_line_2 = character(VEOL2);
    }
    if ((user->c_lflag & ISIG) != 0) {
      set.interrupt = character(VINTR);
      set.quit = character(VQUIT);
      // Ctrl+Z is no suspend key: it ends the input.
      if (character(VSUSP) != kEndOfInput) set.suspend = character(VSUSP);
#ifdef VDSUSP
      // The delayed suspend key stops the program once it reads the key, as the editor does now.
      if (set.suspend == kUnbound && character(VDSUSP) != kEndOfInput) {
        set.suspend = character(VDSUSP);
      }
#endif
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

  // As the terminal's driver: what was typed and not yet read dropped (unless NOFLSH), the signal
  // sent to the terminal's foreground process group, and taken now.
  void signal_key(SignalKey key) override {
    const termios* const user = user_settings();
    if (user != nullptr && (user->c_lflag & NOFLSH) == 0) tcflush(STDIN_FILENO, TCIFLUSH);
    const int number = key == SignalKey::interrupt ? SIGINT
                       : key == SignalKey::quit    ? SIGQUIT
                                                   : SIGTSTP;
    const pid_t group = tcgetpgrp(STDIN_FILENO);
    if (group > 0) {
      static_cast<void>(kill(-group, number));
    } else {
      static_cast<void>(raise(number));
    }
    take_signals();
  }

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
constinit LineRedrawing redraw;
constinit LineReader reader{keys, terminal, echo, &redraw};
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
    if (echo.fd() < 0) return false;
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
      redraw.show_row_again(*output_row, known_width(width), known_width(terminal.width()), keys,
                            out);
    }
  }
}

void screen_cleared() {
  reader.cleared();
}

void read_away_answer() {
  if (editing && keys.answer_due()) bytes.read_away_answer(keys);
}

}  // namespace console::posix
