/*
 * Judges the terminal from TERM alone, and makes descriptors for writing to it, passing each fresh
 * open through above_standard.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/posix/terminal_kind.h"

namespace console::posix {

bool terminal_moves_cursor() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && !std::string_view{term}.empty() && std::string_view{term} != "dumb";
}

namespace {

// With descriptor 0 closed, open returns 0, the lowest free number; the copy gets 3 or higher, and
// 0 is closed again.
int above_standard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return high;
}

}  // namespace

int open_terminal() {
  return above_standard(open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

int open_input_terminal() {
  const int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
    // A duplicate, so the caller can close it while standard input stays open.
    return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  }
  char name[256] = {};
  if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) return -1;
  return above_standard(open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

}  // namespace console::posix
