#pragma once

// Runs the built program as a child process, through pipes or in a pseudo-terminal, and watches
// what it writes and how it ends. Every wait has a deadline: a program that hangs fails the test
// that waits on it and is killed, it never blocks the suite.

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The path of the program the tests start: the one this build made (SREDNIA_BUILT_PROGRAM), or
// the one that the environment variable SREDNIA_PROGRAM names when it is set, so that one build
// of the tests runs on a program built elsewhere (the static musl build of the portability
// suite). The tests name it SREDNIA_BINARY.
const char* program_path();
#define SREDNIA_BINARY (::e2e::program_path())

#if defined(SIGRTMIN) && defined(SIGRTMAX)
// The first real-time signal that a program may catch whichever C library it was built with: on
// Linux, glibc keeps 32 and 33 for itself and musl 32 to 34, and these tests, built with one of
// them, also run a program built with the other (the portability suite). The last, SIGRTMAX, is
// the same in both.
inline int first_real_time_signal() {
#ifdef __linux__
  constexpr int kFirstLeftByEveryLibrary = 35;
  return SIGRTMIN > kFirstLeftByEveryLibrary ? SIGRTMIN : kFirstLeftByEveryLibrary;
#else
  return SIGRTMIN;
#endif
}
#endif

// How long one wait may take before the program is taken to hang.
inline constexpr std::chrono::milliseconds kHangTimeout{10'000};

// How a child process ended.
struct Ending {
  enum class Kind { kExited, kSignaled, kHung };
  Kind kind = Kind::kHung;
  int value = 0;  // the exit status, or the signal that ended it
  friend bool operator==(const Ending&, const Ending&) = default;
};
Ending exited(int status);
Ending killed_by(int signal_number);
void PrintTo(const Ending& ending, std::ostream* out);

// Where the child's standard input comes from.
enum class Input {
  kPipe,             // a pipe the test writes into
  kNonBlockingPipe,  // the same, its end left non-blocking (O_NONBLOCK) for the program
  kNull,             // /dev/null
  kClosed,           // descriptor 0 closed
  kTerminal,         // the pseudo-terminal (terminal runs only)
};

// Where the child's standard output goes.
enum class Output {
  kPipe,             // a pipe the test reads
  kNonBlockingPipe,  // the same, its end left non-blocking (O_NONBLOCK) for the program
  kFull,             // /dev/full, where every write fails
  kClosed,           // descriptor 1 closed
  kReaderGone,       // a pipe whose read end is closed before the program starts
  kTerminal,         // the pseudo-terminal (terminal runs only)
  kOtherTerminal,    // a pseudo-terminal of its own, not the controlling one
};

// How a program in a terminal is started: by itself, the leader of its session; or as an
// interactive shell starts a job, in a process group of its own under a shell in that session
// (which job control acts on), in the terminal's foreground or in its background.
enum class Job { kNone, kForeground, kBackground };

// The test's own environment, less the variables named in `dropped`, plus `added` (NAME=value)
// unless that is null: for a program the test starts.
class Environment {
 public:
  Environment(std::initializer_list<std::string_view> dropped, const char* added);
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// The kind of terminal a program is told it runs in (its TERM) when the test says none: one
// that interprets escape sequences. Runs through pipes are told it too, so that nothing there
// keeps a screen clear from being sent.
inline constexpr const char* kTerminalType = "xterm";

// A pseudo-terminal pair. The test holds the master, as a terminal emulator would, and keeps a
// descriptor of the slave for looking at its settings and its input queue.
class Terminal {
 public:
  // `type` is the TERM of a program started in it; null: TERM is not set at all.
  explicit Terminal(const char* type = kTerminalType);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int slave() const { return slave_; }
  const char* type() const { return type_; }
  termios settings() const;

  // Sends bytes as typed keys, in one write.
  void type(std::string_view keys);
  // Makes the terminal `columns` wide and 24 rows high, as a terminal emulator does when its
  // window is; where that changes its size, the kernel sends SIGWINCH to the program. Until
  // then the terminal tells no size (0 columns).
  void set_width(int columns);
  // Reads what the terminal shows until `text` appears after the end of the previous match.
  bool wait_for(std::string_view text);
  // Polls the slave's settings until `wanted` holds for them.
  bool wait_settings(const std::function<bool(const termios&)>& wanted);
  // Reads whatever the master has now, without waiting.
  void drain();
  // Everything the terminal has shown so far.
  const std::string& screen() const { return screen_; }
  // Takes every byte still queued as input on the slave, complete line or not. For after a run:
  // it changes the slave's settings.
  std::string queued_input();
  // Closes the master, as a terminal emulator whose window is closed does: the terminal is hung
  // up, and a program's writes to it fail from then on.
  void hang_up();

 private:
  const char* type_;
  int master_ = -1;
  int slave_ = -1;
  std::string screen_;
  std::size_t matched_ = 0;
};

// The program running as a child. It always has a session of its own, so the only terminal it
// can reach is the one given to it.
class Child {
 public:
  // Through pipes or files only: no controlling terminal.
  Child(Input input, Output output);
  // In `terminal`, its controlling terminal, on descriptor 2, and on 0 and 1 unless `input` and
  // `output` say otherwise.
  explicit Child(Terminal& terminal, Output output = Output::kTerminal,
                 Input input = Input::kTerminal);
  // In `terminal`, its controlling terminal, on descriptors 0 and 2, with standard output on
  // `output`, a terminal that is not the controlling one (Output::kOtherTerminal).
  Child(Terminal& terminal, Terminal& output);
  // In `terminal`, all three standard descriptors on it, as a job of a shell (see Job), with the
  // signals `ignored` ignored, as whoever started it may have left them.
  Child(Terminal& terminal, Job job, std::initializer_list<int> ignored = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Writes to the input pipe; false when the program stopped reading before it took it all.
  bool write(std::string_view bytes);
  // Writes every chunk from `next` (empty: no more) while collecting the output, so that
  // neither side can block the other. Returns how many bytes the program took.
  std::size_t feed(const std::function<std::string_view()>& next);
  void close_input();
  // Lets the input pipe hold `bytes` before a write to it must wait for the program.
  void hold_input(std::size_t bytes);
  // How many bytes written to the input pipe the program has not read (yet).
  std::size_t unread_input() const;
  // Waits until the program has read everything written to its input pipe.
  bool wait_input_taken();
  // Whether the program has not ended yet.
  bool running();

  // Reads the output pipe until `text` appears in all that was read.
  bool wait_output(std::string_view text);
  // Reads the output to its end a little at a time, with pauses, so that the pipe stays full and
  // the program must wait for room to write.
  bool read_output_slowly();
  // Closes the read end of the output pipe, as a reader that goes away does.
  void close_output();
  const std::string& output() const { return output_; }

  void send(int signal_number);
  // For a job: gives it the terminal and continues it (fg), or continues it in the background,
  // the terminal the shell's (bg).
  void fg();
  void bg();
  // For a job: waits until it stops, once more than before; false at the deadline.
  bool wait_stopped();
  // Collects the output to its end and waits for the program to end; a program that outlives
  // the deadline is killed and reported as hung. The input is left as it is.
  Ending finish();
  // Writes `input`, closes the input, and finishes.
  Ending run(std::string_view input);
  // The resources the program used, once it has ended.
  const rusage& usage() const { return usage_; }

 private:
  void start(Input input, Output output, Terminal* terminal, Terminal* output_terminal = nullptr);
  bool read_output();  // false at the end of the output
  bool reap(int options);
  void tell_shell(char command);

  Job job_ = Job::kNone;
  sigset_t ignored_{};
  pid_t pid_ = -1;  // the child: the program, or the shell that runs it as a job
  pid_t program_ = -1;
  int shell_commands_ = -1;
  int shell_report_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  rusage usage_{};
  int input_ = -1;
  int output_fd_ = -1;
  Terminal* terminal_ = nullptr;
  std::string output_;
};

}  // namespace e2e
