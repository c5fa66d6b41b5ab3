// The answers typed at a terminal that can move its cursor: the program's line editor reads them.
//
// When standard input is a terminal and TERM names one that moves its cursor, the terminal is
// set to pass each byte on as it is typed and to echo nothing (terminal_modes.cpp), and the
// editor does what the kernel's line editing did: it takes the keys one at a time, shows the
// line, and gives standard input's reader each line once Enter ends it, with its line end, as
// the kernel would have given it (line_editor.h tells what each key does, line_keys.h which
// bytes make which key). At any other terminal, or when standard input is a pipe or a file, the
// answers are read as they come, and nothing here is used.
//
// The keys are read one byte at a time, each once the wait for input (terminal_modes.h) finds
// it, until they make a whole key; after ESC, or inside a sequence, the next byte is waited for
// kKeyRestMs at most, so that a lone ESC is Escape. Reading stops the moment a line ends:
// whatever is typed or pasted after it stays in the terminal's queue for the next line, for
// getch, or for the shell once the run is over. A byte read beyond the key that ended a line is
// kept for the next line, or for getch.
//
// Where the line begins: the column the output left on the row, when standard output is this
// same terminal (PromptRow follows its bytes since the last line end, and a clear of the screen);
// else the first column, for the terminal then shows only the echo. The width is the terminal's
// (TIOCGWINSZ; 80 when it gives none).
//
// The echo goes to standard input's terminal: through standard output when that is the same
// terminal, else through a descriptor of its own for standard input's terminal (terminal_kind.h),
// as the kernel's echo reached the screen whatever standard output was; without one, the
// kernel's line editing is kept.
//
// A stop while a line is read (job control, terminal_modes.cpp): once continued, the settings
// are applied again, and the row is shown again from its first column: the output's bytes on it
// (the prompt) and the line with its cursor. A change of the terminal's size while a line is
// read: the line is shown again on a new row, at the new width. Neither ends the line or changes
// it.
//
// Everything the device sends to the terminal, and what each does:
//   the line's characters and blanks    shown at the cursor, which moves right past them
//   CR                                  to the first column of the row
//   CR LF                               to the first column of the next row: at Enter, and where
//                                       the line fills a row to the margin
//   ESC [ n A, ESC [ n B                n rows up, down, within the rows the line takes
//   ESC [ n C, ESC [ n D                n columns right, left
//   ESC [ J                             erases from the cursor to the end of the screen
//   BEL (7)                             the bell, when a key is refused: the line is full
//   ESC [ H, ESC [ 2 J                  (clrscr) the cursor to the top-left corner, and the whole
//                                       screen erased
// line_view.h tells how the line is laid out with them.

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "console/line_editor.h"
#include "console/line_history.h"
#include "console/line_keys.h"
#include "console/line_view.h"
#include "console/posix/descriptors.h"
#include "console/posix/line_editing.h"
#include "console/posix/terminal_kind.h"
#include "console/posix/terminal_modes.h"
#include "console/terminal_keys.h"

namespace console::posix {
namespace {

// What the view sends for one key, gathered into one write to the terminal.
// Where the terminal turns LF into CR LF itself (OPOST and ONLCR, as terminals are set), CR LF is
// sent as LF: the bytes the kernel's echo gave.
class Echo final : public Writer {
 public:
  bool write(std::string_view bytes) override {
    if (lf_is_crlf_ && bytes == "\r\n") bytes = "\n";
    while (!bytes.empty()) {
      if (size_ == bytes_.size()) flush();
      const std::size_t room = std::min(bytes.size(), bytes_.size() - size_);
      std::copy_n(bytes.begin(), room, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
      size_ += room;
      bytes.remove_prefix(room);
    }
    return true;
  }

  // Sends what was gathered. A terminal that takes no more shows no more; the reading goes on.
  void flush() {
    if (size_ > 0 && fd_ >= 0) {
      static_cast<void>(DescriptorWriter{fd_}.write({bytes_.data(), size_}));
    }
    size_ = 0;
  }

  // The terminal's descriptor; -1: none, and nothing is sent.
  [[nodiscard]] int fd() const { return fd_; }
  void send_to(int fd) { fd_ = fd; }
  void take_lf_as_crlf(bool yes) { lf_is_crlf_ = yes; }

 private:
  int fd_ = -1;
  bool lf_is_crlf_ = false;
  std::array<char, 1024> bytes_{};
  std::size_t size_ = 0;
};

bool editing = false;
bool own_descriptor = false;  // the echo's descriptor was opened here
PromptRow* output_row = nullptr;
Echo echo;
LineHistory history;
LineEditor editor{history};
LineView view;
bool begun = false;    // the view has begun the line being typed
bool drawing = false;  // a stop or a change of size is being met: another waits for it

std::array<unsigned char, kLongestKey> key{};  // the bytes read of the next key
std::size_t key_size = 0;

std::array<char, kLongestLine + 1> given{};  // the line ended, still to go to the reader
std::size_t given_size = 0;
std::size_t given_at = 0;

std::size_t width() {
  winsize size{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::size_t start_column() {
  return output_row == nullptr ? 0 : output_row->column();
}

// The row shown again from its first column: the output's bytes on it, then the line.
void show_row_again() {
  echo.write("\r");
  if (output_row != nullptr) echo.write(output_row->bytes());
  view.redraw(width(), start_column(), editor.text(), editor.cursor(), echo);
  echo.flush();
}

void continued() {
  if (drawing) return;
  drawing = true;
  show_row_again();
  drawing = false;
}

void resized() {
  if (drawing) return;
  drawing = true;
  view.finish_line(echo);  // on to the row after the line
  show_row_again();
  drawing = false;
}

// Reads until the bytes held make a whole key, or the rest of a key is too long in coming;
// false when the terminal's input has ended and no byte is held.
bool read_key() {
  while (key_size == 0 || (key_size < key.size() && !key_is_complete({key.data(), key_size}))) {
    if (!wait_ready(STDIN_FILENO, POLLIN, key_size == 0 ? -1 : kKeyRestMs)) break;
    char byte = 0;
    const ssize_t got = read_once(STDIN_FILENO, {&byte, 1});
    if (got == 1) {
      key[key_size++] = static_cast<unsigned char>(byte);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return key_size > 0;  // a hung-up or failing terminal has ended
    }
  }
  return true;
}

// The bytes of the key taken; those after it begin the next.
void drop_key(std::size_t length) {
  std::copy(key.begin() + static_cast<std::ptrdiff_t>(length),
            key.begin() + static_cast<std::ptrdiff_t>(key_size), key.begin());
  key_size -= length;
}

void give(std::string_view text, bool line_end) {
  std::copy(text.begin(), text.end(), given.begin());
  given_size = text.size();
  if (line_end) given[given_size++] = '\n';
  given_at = 0;
}

// Takes keys until the line ends; false when the input has ended instead.
bool edit_line() {
  if (!begun) {
    termios settings{};
    echo.take_lf_as_crlf(tcgetattr(STDIN_FILENO, &settings) == 0 &&
                         (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0);
    view.begin(width(), start_column(), echo);
    echo.flush();
    begun = true;
  }
  for (;;) {
    if (!read_key()) return false;
    const std::size_t length = key_length({key.data(), key_size});
    const KeyResult result = editor.press({key.data(), length});
    drop_key(length);
    switch (result.end) {
      case LineEnd::none:
        view.show(editor.text(), editor.cursor(), echo);
        if (result.bell) echo.write("\a");
        echo.flush();
        break;
      case LineEnd::line:
        view.finish_line(echo);
        echo.flush();
        give(editor.text(), true);
        editor.new_line();
        begun = false;
        if (output_row != nullptr) output_row->row_ended();
        return true;
      case LineEnd::text:
        view.finish_text(echo);
        echo.flush();
        give(editor.text(), false);
        editor.new_line();
        return true;
      case LineEnd::end_of_input:
        return false;
    }
  }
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
  editing = false;
}

bool line_editing() {
  return editing;
}

std::size_t read_edited(std::span<char> into) {
  if (given_at == given_size) {
    set_line_events(continued, resized);
    const bool got_line = edit_line();
    set_line_events(nullptr, nullptr);
    if (!got_line) return 0;
  }
  const std::size_t size = std::min(into.size(), given_size - given_at);
  std::copy_n(given.begin() + static_cast<std::ptrdiff_t>(given_at), size, into.begin());
  given_at += size;
  return size;
}

bool take_left_over(unsigned char& byte) {
  if (key_size == 0) return false;
  byte = key[0];
  drop_key(1);
  return true;
}

void screen_cleared() {
  if (output_row != nullptr) output_row->row_ended();
}

}  // namespace console::posix
