/*
 * Starts a program with its three standard descriptors on pipes, device files or a
 * pseudo-terminal, then feeds it, collects what it writes and reports how it ended. Child::start
 * picks a source for each descriptor and forks; the child takes a session of its own and either
 * executes the program or becomes a small shell that runs it as a job and talks to the test over
 * two pipes. The test's ends of the input, output and report pipes are non-blocking, so each wait
 * is a poll bounded by a Deadline. System call errors in the test become exceptions, while the
 * forked side can tell of them just by its exit status.
 */
#include "posix/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A point in time kHangTimeout after construction or the last restart(). Waits that restart it on
// progress limit the silence between two steps; the others limit the whole wait.
class Deadline {
 public:
  Deadline() { restart(); }
  void restart() { end_ = Clock::now() + kHangTimeout; }
  bool passed() const { return Clock::now() >= end_; }
  // Clamped at 0 because poll takes a negative timeout as "wait forever". The value is cut to
  // whole milliseconds, so it can be 0 shortly before passed() turns true; callers loop on
  // passed(), not on this.
  int remaining_ms() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }

 private:
  Clock::time_point end_;
};

// Takes the reason from errno, so call it before anything else can change that.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// For calls that return a negative value and set errno on failure; other results pass through, so
// a call can be wrapped where its value is used.
int checked(int result, const char* what) {
  if (result < 0) fail(what);
  return result;
}

// Sets the caller's variable to -1, the mark for "no descriptor" throughout, so closing twice does
// nothing and cannot hit a descriptor number that has since been reused.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads the flags first so that the others are kept. O_NONBLOCK belongs to the open file, not to
// the descriptor number, so a copy made by fork or dup2 has it too; the two ends of a pipe are
// separate and can differ.
void set_non_blocking(int fd) {
  checked(fcntl(fd, F_SETFL, checked(fcntl(fd, F_GETFL), "F_GETFL") | O_NONBLOCK), "F_SETFL");
}

// Waits for one of `events` on `fd`, at most `timeout_ms`; false when the time ran out.
bool wait_fd(int fd, short events, int timeout_ms) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    const int ready = poll(&wanted, 1, timeout_ms);
    // A hang-up or an error on the descriptor counts as ready too, whatever was asked for; the
    // caller's next read then finds the end.
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) fail("poll");
  }
}

// Appends what `fd` (non-blocking) has now to `into`; false at its end.
bool read_available(int fd, std::string& into) {
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      into.append(chunk.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return false;
    // Nothing more for now, but the other side is still open. This is the usual way out of the
    // loop.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    if (errno == EIO) return false;  // a pseudo-terminal master whose slave has gone
    if (errno != EINTR) fail("read");
  }
}

// For conditions that no descriptor announces, such as changed terminal settings or an emptied
// pipe.
void pause_briefly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// In the child, between fork and exec: only async-signal-safe calls. The program starts as from
// a shell: default signal actions but for those `ignored` (if any), nothing blocked, no core
// files.
[[noreturn]] void exec_program(const char* program, const std::array<int, 3>& sources,
                               char* const* environment, const sigset_t* ignored) {
  // Ignored signals stay ignored across exec, so the SIGPIPE that Child::start ignores in the test
  // has to be put back here. For signals that cannot be changed, such as SIGKILL, the call fails
  // and changes nothing.
  for (int s = 1; s < NSIG; ++s) {
    signal(s, ignored != nullptr && sigismember(ignored, s) == 1 ? SIG_IGN : SIG_DFL);
  }
  // The signal mask survives exec as well.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // Out of the way of 0, 1 and 2 first, so that no source is overwritten before it is moved.
  std::array<int, 3> moved{-1, -1, -1};
  // With sources {1, 0, 2}, a direct dup2(1, 0) would destroy the old 0 before it was copied to 1.
  // Copies numbered 10 and up avoid that; they close at exec, while the ones dup2 makes on 0, 1
  // and 2 stay open.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] >= 0) moved[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const int fd = static_cast<int>(i);
    if (moved[i] >= 0) {
      if (dup2(moved[i], fd) != fd) _exit(126);
    } else {
      // A source of -1 means the program starts without this descriptor, so the one inherited from
      // the test has to go.
      close(fd);
    }
  }
  char name[] = "srednia";
  char* const arguments[] = {name, nullptr};
  execve(program, arguments, environment);
  // Reached when execve fails. _exit, unlike exit, runs no exit handlers and flushes no stdio
  // buffers copied from the test.
  _exit(127);
}

// In the child, between fork and exec: a shell with job control in a session of its own with
// `terminal` as its controlling terminal. It starts the program as a job, a process group of its
// own, in the foreground of the terminal or in the background, and tells the test its process
// id on `report`, and then a byte 's' each time the program stops. It does as the test says on
// `commands`: 'f' gives the terminal to the job
// and continues it (fg), 'b' takes the terminal back and continues the job in the background
// (bg). Once the program has ended, so does this shell, in the same way.
[[noreturn]] void run_job(const char* path, const std::array<int, 3>& sources, int terminal,
                          bool foreground, const sigset_t& ignored, int commands, int report,
                          char* const* environment) {
  // Setting the foreground group from a background group raises SIGTTOU, which would stop the
  // caller. The job's process inherits this setting for its own tcsetpgrp below; exec_program then
  // resets it.
  signal(SIGTTOU, SIG_IGN);  // as a shell, which sets the terminal's foreground from behind
  const pid_t program = fork();
  if (program < 0) _exit(126);
  if (program == 0) {
    // The group must exist before the terminal can be given to it.
    setpgid(0, 0);
    if (foreground && tcsetpgrp(terminal, getpgrp()) != 0) _exit(126);
    exec_program(path, sources, environment, &ignored);
  }
  setpgid(program, program);  // also here, so that it is done before either goes on
  if (foreground) tcsetpgrp(terminal, program);
  // The process id goes first on this pipe: Child::start reads exactly these bytes before any 's'
  // can follow.
  if (write(report, &program, sizeof program) != static_cast<ssize_t>(sizeof program)) {
    _exit(126);
  }
  for (;;) {
    int status = 0;
    // WUNTRACED reports stops as well as the end. WNOHANG returns 0 when nothing has changed, so
    // the loop gets on to the commands.
    const pid_t ended = waitpid(program, &status, WNOHANG | WUNTRACED);
    if (ended == program && WIFSTOPPED(status)) {
      const char stopped = 's';
      if (write(report, &stopped, 1) != 1) kill(-program, SIGKILL);
    } else if (ended == program) {
      if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
      // The shell dies of the same signal, so that the test's wait sees it: a program killed by
      // signal 15 makes this process end by 15 too. The default action is restored first, since an
      // inherited ignore, as for SIGPIPE, would let it live on.
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
      _exit(125);
    }
    pollfd wanted{commands, POLLIN, 0};
    // The 5 ms wait also paces the loop, and so sets how late a stop or an end may be noticed.
    if (poll(&wanted, 1, 5) <= 0) continue;
    char command = 0;
    const ssize_t got = read(commands, &command, 1);
    if (got == 0) {
      kill(-program, SIGKILL);  // the test has gone
    } else if (command == 'f') {
      // The terminal changes hands before the job wakes; the other way round, its first read could
      // find it still in the background and stop it again with SIGTTIN.
      tcsetpgrp(terminal, program);
      kill(-program, SIGCONT);
    } else if (command == 'b') {
      tcsetpgrp(terminal, getpgrp());
      kill(-program, SIGCONT);
    }
  }
}

// In the child, between fork and exec: a session of its own, its controlling terminal
// `terminal` unless that is -1, and the program, directly or as a job.
[[noreturn]] void start_in_session(const char* program, const std::array<int, 3>& sources,
                                   int terminal, Job job, const sigset_t& ignored, int commands,
                                   int report, char* const* environment) {
  // A new session has no controlling terminal, and its leader may take one; TIOCSCTTY relies on
  // both.
  setsid();
  if (terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
  // exec_program does not return, so run_job below is reached for jobs alone.
  if (job == Job::kNone) exec_program(program, sources, environment, nullptr);
  run_job(program, sources, terminal, job == Job::kForeground, ignored, commands, report,
          environment);
}

}  // namespace

Ending exited(int status) {
  return {Ending::Kind::kExited, status};
}

Ending killed_by(int signal_number) {
  return {Ending::Kind::kSignaled, signal_number};
}

// GoogleTest finds this by its name and argument type, and uses it to show an Ending in a failed
// expectation.
void PrintTo(const Ending& ending, std::ostream* out) {
  switch (ending.kind) {
    case Ending::Kind::kExited:
      *out << "exited with status " << ending.value;
      break;
    case Ending::Kind::kSignaled:
      *out << "killed by signal " << ending.value << " (" << strsignal(ending.value) << ")";
      break;
    case Ending::Kind::kHung:
      *out << "still running at the deadline (hung), killed";
      break;
  }
}

// Worked out at the first call and kept, so the pointer stays valid and later changes to the
// variable have no effect. An empty variable counts as unset.
const char* program_path() {
  static const std::string path = [] {
    const char* const named = getenv("SREDNIA_PROGRAM");
    // Absolute, since a test may start it from a directory of its own.
    return named != nullptr && *named != '\0' ? std::filesystem::absolute(named).string()
                                              : std::string{SREDNIA_BUILT_PROGRAM};
  }();
  return path.c_str();
}

// --- Environment ---

Environment::Environment(std::initializer_list<std::string_view> dropped, const char* added) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e{*entry};
    // The '=' must follow the name directly: dropping "TERM" removes "TERM=xterm" and keeps
    // "TERMINFO=/x".
    const auto named = [&](std::string_view name) {
      return e.starts_with(name) && e.substr(name.size()).starts_with('=');
    };
    if (std::none_of(dropped.begin(), dropped.end(), named)) entries_.emplace_back(e);
  }
  if (added != nullptr) entries_.emplace_back(added);
  // Pointers are taken once entries_ is complete: a growing vector moves its strings, and a short
  // string's characters may lie inside the string object itself.
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

// --- Terminal ---

Terminal::Terminal(const char* type) : type_(type) {
  // O_NOCTTY, here and for the slave, keeps the terminal from becoming the test's own controlling
  // terminal.
  master_ = checked(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt");
  set_non_blocking(master_);
  checked(grantpt(master_), "grantpt");
  // The slave cannot be opened until the master has been unlocked.
  checked(unlockpt(master_), "unlockpt");
  std::array<char, 128> name{};
  if (ptsname_r(master_, name.data(), name.size()) != 0) fail("ptsname_r");
  // While the test holds this descriptor, the end of the program does not end the terminal: its
  // settings and queued input can still be read, and the master reports no more output instead of
  // an error.
  slave_ = checked(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC), "open pty slave");
}

Terminal::~Terminal() {
  close_fd(slave_);
  close_fd(master_);
}

termios Terminal::settings() const {
  termios now{};
  checked(tcgetattr(slave_, &now), "tcgetattr");
  return now;
}

void Terminal::set_width(int columns) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 24;
  checked(ioctl(master_, TIOCSWINSZ, &size), "TIOCSWINSZ");
}

void Terminal::type(std::string_view keys) {
  const Deadline deadline;
  // A partial write removes what was taken and goes round with the rest; a full terminal is waited
  // on. One deadline covers all the keys.
  while (!keys.empty()) {
    const ssize_t put = ::write(master_, keys.data(), keys.size());
    if (put > 0) {
      keys.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_fd(master_, POLLOUT, deadline.remaining_ms())) fail("typing: terminal full");
    } else if (put < 0 && errno != EINTR) {
      fail("write to pty master");
    }
  }
}

bool Terminal::wait_for(std::string_view text) {
  const Deadline deadline;
  for (;;) {
    // Searches from the end of the last match, so a repeated text must appear again. On a screen
    // "a:1 a:2", the first wait for "a:" sets matched_ to 2, the second matches at 4 and sets it
    // to 6. Searching the whole unmatched part finds a text that came in two reads.
    const std::size_t at = screen_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return true;
    }
    if (deadline.passed()) return false;
    if (wait_fd(master_, POLLIN, deadline.remaining_ms())) drain();
  }
}

bool Terminal::wait_settings(const std::function<bool(const termios&)>& wanted) {
  const Deadline deadline;
  while (!wanted(settings())) {
    if (deadline.passed()) return false;
    // Keeps the terminal's output from filling up, which could block the program before it changes
    // the settings.
    drain();
    pause_briefly();
  }
  return true;
}

void Terminal::drain() {
  read_available(master_, screen_);
}

std::string Terminal::queued_input() {
  termios raw = settings();
  raw.c_lflag &= ~tcflag_t{ICANON | ECHO};  // a line not yet ended becomes readable too
  // With both at 0, a read returns at once, with 0 when the queue is empty; that ends the loop
  // below.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW keeps the queued input; TCSAFLUSH would discard it.
  checked(tcsetattr(slave_, TCSANOW, &raw), "tcsetattr");
  std::string queued;
  std::array<char, 256> chunk;
  for (;;) {
    const ssize_t got = read(slave_, chunk.data(), chunk.size());
    if (got > 0) {
      queued.append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return queued;
    }
  }
}

void Terminal::hang_up() {
  close_fd(master_);
}

// --- Child ---

Child::Child(Input input, Output output) {
  start(input, output, nullptr);
}

Child::Child(Terminal& terminal, Output output, Input input) {
  start(input, output, &terminal);
}

Child::Child(Terminal& terminal, Terminal& output) {
  start(Input::kTerminal, Output::kOtherTerminal, &terminal, &output);
}

Child::Child(Terminal& terminal, Job job, std::initializer_list<int> ignored) : job_(job) {
  // The signal set is filled before start(), which forks with it and with job_.
  sigemptyset(&ignored_);
  for (const int s : ignored) sigaddset(&ignored_, s);
  start(Input::kTerminal, Output::kTerminal, &terminal);
}

Child::~Child() {
  // A child already waited for is left alone, since its process id may belong to another process
  // by now. For a job, the program's group is killed before the shell.
  if (pid_ > 0 && !reaped_) {
    if (program_ != pid_) kill(-program_, SIGKILL);
    kill(pid_, SIGKILL);
    reap(0);
  }
  close_fd(input_);
  close_fd(output_fd_);
  close_fd(shell_commands_);
  close_fd(shell_report_);
}

// Chooses what becomes descriptors 0, 1 and 2 of the program, forks, and leaves the test with its
// own ends. Everything opened for this closes at exec, so the program gets no stray copies; one of
// its own input's write end would keep it from ever seeing the end of that input.
void Child::start(Input input, Output output, Terminal* terminal, Terminal* output_terminal) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that stopped reading must not kill the test
  terminal_ = terminal;
  // A source left at -1 is a closed descriptor, which is all that Input::kClosed needs. Errors go
  // where the test's do, unless there is a terminal.
  std::array<int, 3> sources{-1, -1, STDERR_FILENO};
  std::array<int, 2> in_pipe{-1, -1};
  std::array<int, 2> out_pipe{-1, -1};
  int file_in = -1;
  int file_out = -1;

  if (terminal != nullptr) sources[2] = terminal->slave();
  if (input == Input::kTerminal) {
    if (terminal == nullptr) throw std::logic_error("terminal input without a terminal");
    sources[0] = terminal->slave();
  } else if (input == Input::kPipe || input == Input::kNonBlockingPipe) {
    checked(pipe2(in_pipe.data(), O_CLOEXEC), "pipe2");
    sources[0] = in_pipe[0];
    if (input == Input::kNonBlockingPipe) set_non_blocking(in_pipe[0]);
  } else if (input == Input::kNull) {
    sources[0] = file_in = checked(open("/dev/null", O_RDONLY | O_CLOEXEC), "open /dev/null");
  }

  switch (output) {
    case Output::kPipe:
    case Output::kNonBlockingPipe:
    case Output::kReaderGone:
      checked(pipe2(out_pipe.data(), O_CLOEXEC), "pipe2");
      sources[1] = out_pipe[1];
      if (output == Output::kNonBlockingPipe) set_non_blocking(out_pipe[1]);
      // Closed before the fork, so that even the program's first write finds no reader.
      if (output == Output::kReaderGone) close_fd(out_pipe[0]);
      break;
    case Output::kFull:
      sources[1] = file_out = checked(open("/dev/full", O_WRONLY | O_CLOEXEC), "open /dev/full");
      break;
    case Output::kClosed:
      break;
    case Output::kTerminal:
      if (terminal == nullptr) throw std::logic_error("terminal output without a terminal");
      sources[1] = terminal->slave();
      break;
    case Output::kOtherTerminal:
      if (output_terminal == nullptr) throw std::logic_error("no other terminal for the output");
      sources[1] = output_terminal->slave();
      break;
  }

  const char* const type = terminal != nullptr ? terminal->type() : kTerminalType;
  const std::string term = type != nullptr ? std::string{"TERM="} + type : "";
  // The inherited TERM is dropped even when a new one is added, so that it does not appear twice.
  const Environment environment({"TERM"}, type != nullptr ? term.c_str() : nullptr);
  std::array<int, 2> commands{-1, -1};
  std::array<int, 2> report{-1, -1};
  if (job_ != Job::kNone) {
    checked(pipe2(commands.data(), O_CLOEXEC), "pipe2");
    checked(pipe2(report.data(), O_CLOEXEC), "pipe2");
  }
  const char* const program = program_path();  // found before the fork, not in the child
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    start_in_session(program, sources, terminal != nullptr ? terminal->slave() : -1, job_, ignored_,
                     commands[0], report[1], environment.get());
  }
  // Without a job, both ids name the same process; program_ != pid_ is how other methods recognise
  // a shell in between.
  program_ = pid_;
  if (job_ != Job::kNone) {
    close_fd(commands[0]);
    // With the test's copy of the write end closed, the read below ends if the shell dies before
    // reporting, instead of waiting forever.
    close_fd(report[1]);
    shell_commands_ = commands[1];
    ssize_t got = 0;
    while ((got = read(report[0], &program_, sizeof program_)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof program_)) fail("the shell started no job");
    shell_report_ = report[0];
    // Done after the first read, which has to block until the shell has reported; wait_stopped()
    // polls from here on.
    set_non_blocking(shell_report_);
  }

  close_fd(file_in);
  close_fd(file_out);
  // The test must not keep the program's ends: its copy of the read end would hide that the
  // program stopped reading (EPIPE), and its copy of the write end would hide the end of the
  // output.
  close_fd(in_pipe[0]);
  close_fd(out_pipe[1]);
  input_ = in_pipe[1];
  output_fd_ = out_pipe[0];
  if (input_ >= 0) set_non_blocking(input_);
  if (output_fd_ >= 0) set_non_blocking(output_fd_);
}

// Hands `bytes` to feed() once and then an empty chunk, which ends it. Output that arrives
// meanwhile is collected if the input pipe is full.
bool Child::write(std::string_view bytes) {
  bool given = false;
  return feed([&]() {
           const std::string_view chunk = given ? std::string_view{} : bytes;
           given = true;
           return chunk;
         }) == bytes.size();
}

// Counts what the pipe accepted, which the program may not have read yet; unread_input() tells the
// difference. A chunk must stay valid until `next` is called again.
std::size_t Child::feed(const std::function<std::string_view()>& next) {
  if (input_ < 0) throw std::logic_error("the program has no input pipe");
  std::size_t taken = 0;
  std::string_view pending = next();
  Deadline deadline;  // a hang is a wait with no progress on either side
  while (!pending.empty()) {
    const ssize_t put = ::write(input_, pending.data(), pending.size());
    if (put > 0) {
      taken += static_cast<std::size_t>(put);
      pending.remove_prefix(static_cast<std::size_t>(put));
      if (pending.empty()) pending = next();
      deadline.restart();
      continue;
    }
    if (put < 0 && errno == EPIPE) break;  // the program has stopped reading
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) fail("write");
    if (deadline.passed()) {
      throw std::runtime_error("the program stopped taking its input (hung?)");
    }
    // Waits for room in the input or for output, whichever comes first. A program blocked on a
    // full output pipe would not read on, so its output has to be taken here. Once the output is
    // closed, poll is given the first entry alone.
    std::array<pollfd, 2> wanted{{{input_, POLLOUT, 0}, {output_fd_, POLLIN, 0}}};
    const int ready = poll(wanted.data(), output_fd_ >= 0 ? 2 : 1, deadline.remaining_ms());
    if (ready < 0 && errno != EINTR) fail("poll");
    // Also true for a hang-up; closing the descriptor at its end stops poll from returning at once
    // each time round.
    if (output_fd_ >= 0 && wanted[1].revents != 0) {
      const std::size_t before = output_.size();
      if (!read_available(output_fd_, output_)) close_fd(output_fd_);
      if (output_.size() != before) deadline.restart();
    }
  }
  return taken;
}

void Child::close_input() {
  close_fd(input_);
}

void Child::hold_input(std::size_t bytes) {
  // The kernel rounds the size up and returns the result: with 4096-byte pages, 5000 gives 8192.
  // So a larger value is success.
  if (fcntl(input_, F_SETPIPE_SZ, static_cast<int>(bytes)) < static_cast<int>(bytes)) {
    fail("F_SETPIPE_SZ");
  }
}

// Bytes the program has moved into a buffer of its own no longer count. The input must still be
// open, or this throws.
std::size_t Child::unread_input() const {
  int queued = 0;
  checked(ioctl(input_, FIONREAD, &queued), "FIONREAD");
  return static_cast<std::size_t>(queued);
}

bool Child::wait_input_taken() {
  const Deadline deadline;
  while (unread_input() != 0) {
    if (deadline.passed()) return false;
    pause_briefly();
  }
  return true;
}

bool Child::read_output() {
  if (output_fd_ >= 0 && !read_available(output_fd_, output_)) close_fd(output_fd_);
  return output_fd_ >= 0;
}

bool Child::wait_output(std::string_view text) {
  const Deadline deadline;
  for (;;) {
    // Searches all output from its start, unlike Terminal::wait_for, so a text seen once is found
    // again at once. The search precedes the check for the end, so that text arriving just before
    // it still counts.
    if (output_.find(text) != std::string::npos) return true;
    if (output_fd_ < 0 || deadline.passed()) return false;
    if (wait_fd(output_fd_, POLLIN, deadline.remaining_ms())) read_output();
  }
}

bool Child::read_output_slowly() {
  Deadline deadline;
  while (output_fd_ >= 0) {
    if (deadline.passed()) return false;
    // At most 4096 bytes every 4 ms, about 1 MB a second. read_available is not used here, as it
    // would empty the pipe in one go.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    if (!wait_fd(output_fd_, POLLIN, deadline.remaining_ms())) continue;
    std::array<char, 4096> chunk;
    const ssize_t got = read(output_fd_, chunk.data(), chunk.size());
    if (got > 0) {
      output_.append(chunk.data(), static_cast<std::size_t>(got));
      deadline.restart();
    } else if (got == 0) {
      close_fd(output_fd_);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      fail("read");
    }
  }
  return true;
}

void Child::close_output() {
  close_fd(output_fd_);
}

// Goes to the program alone, not to its group or to the shell of a job.
void Child::send(int signal_number) {
  checked(kill(program_, signal_number), "kill");
}

void Child::fg() {
  tell_shell('f');
}

void Child::bg() {
  tell_shell('b');
}

bool Child::wait_stopped() {
  if (shell_report_ < 0) throw std::logic_error("the program was not started as a job");
  const Deadline deadline;
  for (;;) {
    char report = 0;
    const ssize_t got = read(shell_report_, &report, 1);
    // Each stop puts one byte in the pipe and each successful call takes one, so a stop that came
    // before the call is not missed.
    if (got == 1 && report == 's') return true;
    if (got == 0) return false;  // the shell has ended, and the program with it
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) fail("read");
    if (deadline.passed()) return false;
    if (terminal_ != nullptr) terminal_->drain();
    // Waits at most 10 ms at a time so that the terminal is drained regularly; a program blocked
    // on a full one might not get as far as stopping.
    wait_fd(shell_report_, POLLIN, std::min(deadline.remaining_ms(), 10));
  }
}

void Child::tell_shell(char command) {
  if (shell_commands_ < 0) throw std::logic_error("the program was not started as a job");
  if (::write(shell_commands_, &command, 1) != 1) fail("write to the shell");
}

// If the program has just ended, this collects its status, which is kept for finish(). A child
// already reaped is not waited for again, as that would fail.
bool Child::running() {
  return pid_ > 0 && !reaped_ && !reap(WNOHANG);
}

bool Child::reap(int options) {
  for (;;) {
    const pid_t got = wait4(pid_, &status_, options, &usage_);
    if (got == pid_) return reaped_ = true;
    // Possible with WNOHANG alone: the child is still running. With options 0 the call blocks
    // until it ends.
    if (got == 0) return false;
    if (errno != EINTR) fail("wait4");
  }
}

Ending Child::finish() {
  // One deadline for both loops. The output comes first, since a program blocked on a full pipe
  // could not end; the second loop covers one that closes its output and runs on.
  const Deadline deadline;
  while (output_fd_ >= 0 && !deadline.passed()) {
    if (terminal_ != nullptr) terminal_->drain();
    if (wait_fd(output_fd_, POLLIN, std::min(deadline.remaining_ms(), 10))) read_output();
  }
  while (!reaped_ && !reap(WNOHANG) && !deadline.passed()) {
    if (terminal_ != nullptr) terminal_->drain();
    pause_briefly();
  }
  if (!reaped_) {
    if (program_ != pid_) kill(-program_, SIGKILL);
    kill(pid_, SIGKILL);
    reap(0);
    return {Ending::Kind::kHung, 0};
  }
  // Picks up what the program wrote to the terminal just before it ended.
  if (terminal_ != nullptr) terminal_->drain();
  if (WIFEXITED(status_)) return exited(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_)) return killed_by(WTERMSIG(status_));
  return {Ending::Kind::kHung, status_};
}

Ending Child::run(std::string_view input) {
  // Skipped when empty because feed() throws without an input pipe, so run("") also works for
  // other kinds of input. A program that stops reading early is no error here; its Ending tells.
  if (!input.empty()) write(input);
  close_input();
  return finish();
}

}  // namespace e2e
