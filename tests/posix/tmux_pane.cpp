#include "posix/tmux_pane.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "posix/child_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pane's title once the shell has made its records: a title changes nothing on the screen,
// and tmux takes it in order with everything written before it.
constexpr std::string_view kEndedTitle = "srednia-run-ended";
constexpr const char* kSession = "run";

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void pause_briefly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// `text` quoted for sh.
std::string sh_quoted(std::string_view text) {
  std::string result = "'";
  for (const char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

// Starts a command with no input, its output and errors to `out` and `err` (-1: /dev/null).
pid_t spawn(std::vector<std::string> arguments, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (const auto& [from, to] : {std::pair{out, STDOUT_FILENO}, std::pair{err, STDERR_FILENO}}) {
    if (from >= 0) {
      posix_spawn_file_actions_adddup2(&actions, from, to);
    } else {
      posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
    }
  }
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const Environment environment({"TMUX", "TMUX_PANE"}, nullptr);  // no tie to a server around
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.get());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    errno = spawned;
    fail(("cannot start " + arguments[0]).c_str());
  }
  return pid;
}

// Starts the tmux server as the test's child, with no input or output, and ending with the test:
// should the test be killed before it ends the server, the server is killed too, and with it its
// panes (their shells get SIGHUP), so that nothing of the run is left.
pid_t spawn_server(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const Environment environment({"TMUX", "TMUX_PANE"}, nullptr);
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // Between fork and exec: only async-signal-safe calls.
#ifdef __linux__
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test) _exit(126);
#endif
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(126);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    environ = const_cast<char**>(environment.get());  // NOLINT: execvp reads it, never writes
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for `pid` to end, for at most `timeout`; false, and the process still there, if it
// did not.
bool wait_for_end(pid_t pid, int& status, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno != EINTR) fail("waitpid");
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a command with no input, collects what it writes, and waits for it to end: killed and
// an error once the deadline has passed.
Finished run_command(const std::vector<std::string>& arguments) {
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  if (pipe2(out.data(), O_CLOEXEC) != 0) fail("pipe2");
  if (pipe2(err.data(), O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    fail("pipe2");
  }
  pid_t pid = -1;
  try {
    pid = spawn(arguments, out[1], err[1]);
  } catch (...) {
    for (const int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    throw;
  }
  close(out[1]);
  close(err[1]);

  Finished finished;
  const auto deadline = Clock::now() + kHangTimeout;
  std::array<pollfd, 2> open{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  std::string* into[] = {&finished.out, &finished.err};
  while ((open[0].fd >= 0 || open[1].fd >= 0) && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(open.data(), open.size(), static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) {
      fail("poll");
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      std::array<char, 4096> chunk;
      const ssize_t got = read(open[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        into[i]->append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(open[i].fd);
        open[i].fd = -1;
      }
    }
  }
  bool hung = false;
  for (pollfd& p : open) {
    if (p.fd >= 0) {
      hung = true;
      close(p.fd);
    }
  }
  int status = 0;
  if (!wait_for_end(pid, status, hung ? std::chrono::milliseconds{0} : kHangTimeout)) {
    hung = true;
    kill(pid, SIGKILL);
    wait_for_end(pid, status, kHangTimeout);
  }
  if (hung) throw std::runtime_error("hung, killed: " + arguments[0] + " " + arguments.back());
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream file(path);
  file << text;
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string script(const std::filesystem::path& dir, Start start) {
  std::string s = "# One run of srednia, started as from a shell; the files here record what\n";
  s += "# that shell saw.\n";
  s += "cd " + sh_quoted(dir.string()) + " || exit 99\n";
  s += "ulimit -c 0  # a signal that dumps core leaves no file behind\n";
  s += R"sh(i=1
while [ $i -le 40 ]; do echo "text that was on the screen before, line $i"; i=$((i + 1)); done
)sh";
  if (start.shell != nullptr) {
    s += "PS1='$>' HISTFILE=/dev/null ENV= exec " + std::string{start.shell} + "\n";
    return s;
  }
  if (start.background) s += "printf '\\033[44m'\n";
  s += "stty -g >before\n";
  s += "sh -c 'echo $$ >pid; exec \"$0\"' " + sh_quoted(SREDNIA_BINARY) +
       (start.output_to_file ? " >out" : "") + "\n";
  s += R"sh(status=$?
stty -g >after
stty -icanon min 0 time 0
dd bs=4096 count=1 of=left 2>/dev/null
stty "$(cat before)"
)sh";
  if (start.background) {
    s += R"sh(printf '\033[0m'
r=1
while [ $r -le 24 ]; do printf '\033[%d;80H|' $r; r=$((r + 1)); done
)sh";
  }
  s += "echo $status >status\n";
  s += "printf '\\033]2;" + std::string{kEndedTitle} + "\\033\\\\'\n";
  s += "# The screen stays as it is until the test ends this server.\n";
  s += "exec sleep 300\n";
  return s;
}

}  // namespace

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << "\n+" << std::string(kPaneWidth, '-') << "+ cursor at column " << screen.cursor_x
       << ", row " << screen.cursor_y << (screen.ended ? ", run ended" : ", still running") << "\n";
  for (const std::string& line : screen.lines) *out << "|" << line << "\n";
  *out << "+" << std::string(kPaneWidth, '-') << "+\n";
}

Pane::Pane(Start start) {
  std::string dir = (std::filesystem::temp_directory_path() / "srednia-screen-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) fail("mkdtemp");
  dir_ = dir;
  socket_ = (dir_ / "tmux").string();
  try {
    write_file(dir_ / "tmux.conf",
               "set -g default-shell /bin/sh\n"
               "set -g default-terminal tmux-256color\n"
               "set -g status off\n");
    write_file(dir_ / "run.sh", script(dir_, start));
    // The server runs as a child of the test, not as a daemon, so that it is ours to end.
    server_ = spawn_server({"tmux", "-D", "-S", socket_, "-f", (dir_ / "tmux.conf").string()});
    // A command that never starts a server of its own tells when this one listens.
    const auto deadline = Clock::now() + kHangTimeout;
    while (run_command({"tmux", "-S", socket_, "show-options", "-g", "status"}).status != 0) {
      if (Clock::now() >= deadline) throw std::runtime_error("the tmux server did not start");
      pause_briefly();
    }
    const int window_width = start.beside_another ? 2 * kPaneWidth + 1 : kPaneWidth;
    tmux({"new-session", "-d", "-s", kSession, "-x", std::to_string(window_width), "-y",
          std::to_string(kPaneHeight), "sh " + sh_quoted((dir_ / "run.sh").string())});
    if (start.beside_another) {
      // On the right, not made the active pane: the targets of the session stay this one.
      tmux({"split-window", "-h", "-d", "-l", std::to_string(kPaneWidth), "-t", kSession,
            "exec sleep 300"});
    }
  } catch (...) {
    end();
    throw;
  }
}

Pane::~Pane() {
  end();
}

void Pane::end() {
  if (server_ > 0) {
    try {
      run_command({"tmux", "-S", socket_, "kill-server"});
    } catch (const std::exception&) {
      // it is killed below
    }
    int status = 0;
    if (!wait_for_end(server_, status, std::chrono::seconds(5))) {
      kill(server_, SIGKILL);
      wait_for_end(server_, status, kHangTimeout);
    }
    server_ = -1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string Pane::tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
  const Finished finished = run_command(arguments);
  if (finished.status != 0) {
    std::ostringstream what;
    what << "tmux";
    for (std::size_t i = 3; i < arguments.size(); ++i) what << " " << arguments[i];
    what << ": status " << finished.status << ": " << finished.err;
    throw std::runtime_error(what.str());
  }
  return finished.out;
}

std::string Pane::display(std::string_view format) {
  std::string shown = tmux({"display-message", "-p", "-t", kSession, std::string{format}});
  if (shown.ends_with('\n')) shown.pop_back();
  return shown;
}

void Pane::type(std::string_view text) {
  tmux({"send-keys", "-t", kSession, "-l", "--", std::string{text}});
}

void Pane::press(std::string_view keys) {
  std::vector<std::string> arguments{"send-keys", "-t", kSession};
  std::istringstream names{std::string{keys}};
  for (std::string name; names >> name;) arguments.push_back(name);
  tmux(arguments);
}

void Pane::paste(std::string_view text) {
  tmux({"set-buffer", "-b", "pasted", "--", std::string{text}});
  tmux({"paste-buffer", "-d", "-b", "pasted", "-t", kSession});
}

void Pane::resize_width(int width) {
  tmux({"resize-window", "-t", kSession, "-x", std::to_string(width), "-y",
        std::to_string(kPaneHeight)});
  wait_for_width(width);
}

// tmux shows its screen at the new width at once, but tells the terminal's new size to the
// program (TIOCSWINSZ, and with it SIGWINCH) only a while after a change that came soon after
// another: until then, what the program draws, it draws at the old width.
void Pane::wait_for_width(int width) {
  const std::string tty = display("#{pane_tty}");
  const auto deadline = Clock::now() + kHangTimeout;
  for (;;) {
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("open the pane's terminal");
    winsize size{};
    const int got = ioctl(fd, TIOCGWINSZ, &size);
    close(fd);
    if (got != 0) fail("TIOCGWINSZ");
    if (size.ws_col == width) return;
    if (Clock::now() >= deadline) throw std::runtime_error("the terminal's width did not change");
    pause_briefly();
  }
}

void Pane::resize_pane(int width) {
  tmux({"resize-pane", "-t", kSession, "-x", std::to_string(width)});
  wait_for_width(width);
}

bool Pane::rang_bell() {
  return display("#{window_bell_flag}") == "1";
}

Screen Pane::screen() {
  // One client for both, so that the cursor goes with the lines.
  const std::string shown = tmux({"capture-pane", "-p", "-t", kSession, ";", "display-message",
                                  "-p", "-t", kSession, "#{cursor_x} #{cursor_y} #{pane_title}"});
  Screen screen;
  std::istringstream rows{shown};
  for (std::string row; std::getline(rows, row);) screen.lines.push_back(row);
  if (screen.lines.size() != kPaneHeight + 1) {
    throw std::runtime_error("capture-pane gave " + std::to_string(screen.lines.size()) +
                             " lines, not " + std::to_string(kPaneHeight) + " and the cursor");
  }
  std::istringstream state{screen.lines.back()};
  screen.lines.pop_back();
  std::string title;
  state >> screen.cursor_x >> screen.cursor_y;
  std::getline(state >> std::ws, title);
  screen.ended = title == kEndedTitle;
  return screen;
}

bool Pane::wait_until(const std::function<bool(const Screen&)>& wanted, Screen& last) {
  const auto deadline = Clock::now() + kHangTimeout;
  for (;;) {
    last = screen();
    if (wanted(last)) return true;
    if (Clock::now() >= deadline) return false;
    pause_briefly();
  }
}

std::string Pane::screen_with_colours() {
  return tmux({"capture-pane", "-p", "-e", "-t", kSession});
}

termios Pane::settings() {
  const std::string tty = display("#{pane_tty}");
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail("open the pane's terminal");
  termios now{};
  const int got = tcgetattr(fd, &now);
  close(fd);
  if (got != 0) fail("tcgetattr");
  return now;
}

bool Pane::wait_settings(const std::function<bool(const termios&)>& wanted) {
  const auto deadline = Clock::now() + kHangTimeout;
  while (!wanted(settings())) {
    if (Clock::now() >= deadline) return false;
    pause_briefly();
  }
  return true;
}

void Pane::put_back_settings_before() {
  std::string before = file("before");
  if (!before.ends_with('\n')) throw std::runtime_error("the shell recorded no settings before");
  before.pop_back();
  const Finished finished = run_command({"stty", "-F", display("#{pane_tty}"), before});
  if (finished.status != 0) throw std::runtime_error("stty: " + finished.err);
}

pid_t Pane::program() {
  const auto deadline = Clock::now() + kHangTimeout;
  std::string pid;
  while (!(pid = file("pid")).ends_with('\n')) {
    if (Clock::now() >= deadline) throw std::runtime_error("the shell started no program");
    pause_briefly();
  }
  return static_cast<pid_t>(std::stol(pid));
}

int Pane::exit_status() {
  const std::string status = file("status");
  if (!status.ends_with('\n')) throw std::runtime_error("the shell recorded no exit status");
  return std::stoi(status);
}

std::string Pane::file(std::string_view name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e
