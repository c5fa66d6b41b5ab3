// The CPU time of a paste at a prompt: the program runs in a pseudo-terminal, as at a terminal
// emulator; at the grade's prompt a paste of SIZE bytes comes in one write (digits, then Enter),
// far past what a line holds for the larger sizes; then the key that ends the run. The program's
// user and system time together are given for each size, the median over the rounds, and beside
// the first size's, whose run costs the same but for the paste.
//
//   paste_bench PROGRAM ROUNDS SIZE...

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "median.h"

namespace {

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(2);
}

// What the terminal has shown, read until `text` is among it; a program that has not shown it
// within 10 s has hung.
void wait_for(int master, std::string& shown, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "no \"%.*s\" shown\n", static_cast<int>(text.size()), text.data());
      std::exit(2);
    }
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got > 0) shown.append(chunk, static_cast<std::size_t>(got));
  }
}

// Writes all of `bytes` to the terminal's input, reading what it shows meanwhile so that
// neither side waits for the other.
void type(int master, std::string& shown, std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd ready[1] = {{master, POLLIN | POLLOUT, 0}};
    if (poll(ready, 1, 10'000) <= 0) die("poll");
    if ((ready[0].revents & POLLIN) != 0) {
      char chunk[4096];
      const ssize_t got = read(master, chunk, sizeof chunk);
      if (got > 0) shown.append(chunk, static_cast<std::size_t>(got));
    }
    if ((ready[0].revents & POLLOUT) != 0) {
      const ssize_t put = write(master, bytes.data(), bytes.size());
      if (put > 0) bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }
}

// One run with a paste of `size` bytes; the program's CPU time in seconds.
double run_once(const char* program, std::size_t size) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) die("posix_openpt");
  const winsize window{24, 80, 0, 0};
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    setsid();
    const int slave = open(ptsname(master), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &window) != 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    close(master);
    setenv("TERM", "xterm", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  wait_for(master, shown, "examenov:");
  type(master, shown, "1\r");
  wait_for(master, shown, "examena1:");
  std::string paste(size > 0 ? size - 1 : 0, '7');
  paste += '\r';
  type(master, shown, paste);
  wait_for(master, shown, "ocenka:");
  type(master, shown, "k");
  int status = 0;
  rusage usage{};
  // What the terminal shows is read until the program has ended, which closes it (EIO).
  for (;;) {
    char chunk[4096];
    if (read(master, chunk, sizeof chunk) <= 0) break;
  }
  if (wait4(pid, &status, 0, &usage) != pid) die("wait4");
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program did not end with status 0 (wait status %d)\n", status);
    std::exit(2);
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PROGRAM ROUNDS SIZE...\n", argv[0]);
    return 2;
  }
  const char* program = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<std::size_t> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  std::vector<std::vector<double>> times(sizes.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < sizes.size(); ++k) times[k].push_back(run_once(program, sizes[k]));
  }
  std::printf("a paste at a prompt: %d rounds, the program's CPU time (median)\n", rounds);
  std::printf("  %-12s %10s %12s\n", "paste bytes", "cpu s", "beside first");
  const double first = median(times[0]);
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const double t = median(times[k]);
    std::printf("  %-12zu %10.4f %+12.4f\n", sizes[k], t, t - first);
  }
  return 0;
}
