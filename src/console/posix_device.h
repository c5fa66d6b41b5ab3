#pragma once

// The POSIX device under the console: descriptors, the terminal's settings and the signals that
// must not leave those settings changed.

#include <poll.h>
#include <sys/types.h>

#include <span>
#include <string_view>

#include "console/input_stream.h"
#include "console/output_stream.h"

namespace console::posix {

// Reads a descriptor as it comes: a line at a time from a terminal, a block from a pipe or file.
class DescriptorReader final : public Reader {
 public:
  explicit constexpr DescriptorReader(int fd) noexcept : fd_(fd) {}
  std::size_t read(std::span<char> into) override;

 private:
  int fd_;
};

class DescriptorWriter final : public Writer {
 public:
  explicit constexpr DescriptorWriter(int fd) noexcept : fd_(fd) {}
  bool write(std::string_view bytes) override;

 private:
  int fd_;
};

// At program start: when standard input is a terminal, waits until the program is in the
// foreground, then switches its suspend key off, so that Ctrl+Z reaches the input as the byte
// that ends it.
void start_line_input();

// Puts the terminal back as the program found it; nothing happens when it is unchanged.
void restore_terminal();

// Reads `fd` once, as read() does. A read of the terminal while the program has changed it is
// where job control may stop the program (SIGTTIN in the background): -1 with EINTR then, once
// it is continued in the foreground, and the read is to be made again.
ssize_t read_once(int fd, std::span<char> into);

// Waits until `fd` is ready for `events`, for at most `timeout_ms` (-1: no limit); false when the
// time ran out. While the terminal is changed, this is where SIGHUP, SIGINT, SIGQUIT and SIGTERM
// get through, and one that does restores the terminal and ends the program by that same signal;
// and where SIGTSTP, SIGTTIN and SIGTTOU stop it, the terminal restored, until it is continued,
// when the wait goes on.
bool wait_ready(int fd, short events, int timeout_ms);

// Whether signals are held back outside wait_ready, so that I/O must wait there first.
bool signals_held();

}  // namespace console::posix
