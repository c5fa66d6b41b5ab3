#include <errno.h>
#include <unistd.h>

#include "console/posix/descriptors.h"
#include "console/posix/job_control.h"
#include "console/posix/wait.h"

namespace console::posix {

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
    if (signals_held()) wait_ready(fd_, POLLOUT, -1);
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_ready(fd_, POLLOUT, -1);
    } else if (put == 0 || errno != EINTR) {
      return false;  // a full disk, a pipe nobody reads, a closed descriptor
    }
  }
  return true;
}

}  // namespace console::posix
