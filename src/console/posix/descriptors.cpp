#include <errno.h>
#include <unistd.h>

#include "console/posix/descriptors.h"
#include "console/posix/job_control.h"
#include "console/posix/wait.h"

namespace console::posix {
namespace {

// Until `fd` takes more. Where that must be waited for, the keys typed meanwhile are not read,
// and the terminal's signal keys are the user's (job_control.h).
void wait_for_room(int fd) {
  if (wait_ready(fd, POLLOUT, 0)) return;
  output_held_up();
  wait_ready(fd, POLLOUT, -1);
}

}  // namespace

std::size_t DescriptorReader::read(std::span<char> into) {
  for (;;) {
    if (signals_held()) wait_ready(fd_, POLLIN, -1);
    const ssize_t got = read_once(fd_, into);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_ready(fd_, POLLIN, -1);  // a descriptor left non-blocking by whoever opened it
    } else if (errno != EINTR) {
      return 0;  // a device that fails (a closed descriptor, a hung-up line) has ended
    }
  }
}

bool DescriptorWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (signals_held()) wait_for_room(fd_);
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for_room(fd_);
    } else if (put == 0 || errno != EINTR) {
      return false;  // a full disk, a pipe nobody reads, a closed descriptor
    }
  }
  return true;
}

}  // namespace console::posix
