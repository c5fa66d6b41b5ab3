// Times whole runs of programs side by side: round after round, each program once per round with
// the same input file as its standard input and an output file as its standard output, in an
// order that turns by one each round. Any drift of the machine's speed thus falls on all of them
// alike, and each ratio is taken between runs of the same round.
//
//   bench_runner LABEL ROUNDS INPUT OUTPUT NAME=PROGRAM...
//
// The first program is the one the others are compared with. Each child has a session of its
// own, without a controlling terminal, so that no screen clear reaches the terminal of whoever
// runs this. One round before the timed ones warms the caches.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"

namespace {

struct Program {
  std::string name;
  std::string path;
  std::vector<double> wall_ms;  // one per round
  std::vector<double> cpu_ms;   // user and system time together
  long long output_bytes = 0;
};

[[noreturn]] void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(2);
}

double ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs `program` once; its wall and CPU time go to the program's lists.
void run_once(Program& program, const char* input, const char* output, bool record) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    setsid();
    const int in = open(input, O_RDONLY);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) != 0 || dup2(out, 1) != 1) _exit(126);
    close(in);
    close(out);
    execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) die("wait4");
  const auto end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end with status 0 (wait status %d)\n", program.name.c_str(),
                 status);
    std::exit(2);
  }
  if (!record) return;
  program.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  program.cpu_ms.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
  struct stat written {};
  if (stat(output, &written) != 0) die("stat");
  program.output_bytes = written.st_size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s LABEL ROUNDS INPUT OUTPUT NAME=PROGRAM...\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string& label = args[0];
  const int rounds = std::atoi(args[1].c_str());
  const char* input = args[2].c_str();
  const char* output = args[3].c_str();
  std::vector<Program> programs;
  for (std::size_t i = 4; i < args.size(); ++i) {
    const std::size_t eq = args[i].find('=');
    if (eq == std::string::npos) die("NAME=PROGRAM expected: " + args[i]);
    programs.push_back({args[i].substr(0, eq), args[i].substr(eq + 1), {}, {}, 0});
  }
  const std::size_t count = programs.size();

  for (int round = -1; round < rounds; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t turn = round < 0 ? k : (k + static_cast<std::size_t>(round)) % count;
      run_once(programs[turn], input, output, round >= 0);
    }
  }

  // Each ratio is srednia's time over the program's within one round; the median of them is
  // shown. Wall time is what a user waits; CPU time, which the time spent waiting for a core on
  // a busy machine does not swell, tells whether the wall figures can be trusted.
  const Program& first = programs[0];
  const auto ratio = [&first](const Program& p, const std::vector<double> Program::*times) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < (p.*times).size(); ++r) {
      ratios.push_back((first.*times)[r] / (p.*times)[r]);
    }
    return median(ratios);
  };
  std::printf("%s: %d rounds, each program once per round, in turn\n", label.c_str(), rounds);
  std::printf("  %-20s %9s %9s %9s %10s %11s %11s\n", "program", "wall ms", "min ms", "cpu ms",
              "output B", "wall ratio", "cpu ratio");
  for (const Program& p : programs) {
    std::printf("  %-20s %9.3f %9.3f %9.3f %10lld %10.2fx %10.2fx\n", p.name.c_str(),
                median(p.wall_ms), *std::min_element(p.wall_ms.begin(), p.wall_ms.end()),
                median(p.cpu_ms), p.output_bytes, ratio(p, &Program::wall_ms),
                ratio(p, &Program::cpu_ms));
  }
  std::printf(
      "  (times: medians over the rounds; ratio: %s's time over the program's in the\n"
      "  same round, median over the rounds; above 1.00x %s was the slower)\n",
      first.name.c_str(), first.name.c_str());
  return 0;
}
