#pragma once

// Runs the built program as a child process on Windows, with its standard handles led to pipes,
// files or the console, and watches what it writes and how it ends. Every wait has a deadline: a
// program that hangs fails the test that waits on it and is ended, it never blocks the suite.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace e2e {

// How long one wait may take before the program is taken to hang.
inline constexpr std::chrono::milliseconds kHangTimeout{10'000};

// What a program that Ctrl+C or Ctrl+Break ended exits with.
inline constexpr DWORD kEndedByCtrlKey = 0xC000013A;

// How a child process ended.
struct Ending {
  bool hung = true;
  DWORD status = 0;  // the exit status, when it ended
  friend bool operator==(const Ending&, const Ending&) = default;
};
Ending exited(DWORD status);
void PrintTo(const Ending& ending, std::ostream* out);

// Where the child's standard input comes from.
enum class Input {
  kPipe,     // a pipe the test writes into
  kNul,      // the NUL device
  kMissing,  // no handle at all
  kConsole,  // the console the test runs in
};

// Where the child's standard output goes.
enum class Output {
  kPipe,        // a pipe the test reads
  kFile,        // a file, read back once the program has ended
  kNul,         // the NUL device
  kMissing,     // no handle at all
  kReaderGone,  // a pipe whose read end is closed before the program starts
  kConsole,     // the console the test runs in
};

// Calls `done` until it says yes or the deadline passes; false then.
bool wait_until(const std::function<bool()>& done);

// The program running as a child. Without the console in its input or output it runs detached,
// with no console at all, as from a service or a CI job; with the console it shares the test's.
class Child {
 public:
  Child(Input input, Output output);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  DWORD pid() const { return process_.dwProcessId; }

  // Writes to the input pipe; false when the program stopped reading before it took it all.
  bool write(std::string_view bytes);
  // Writes no bytes at all to the input pipe, in one write of its own.
  bool write_nothing();
  void close_input();
  // How many bytes written to the input pipe the program has not read (yet).
  std::size_t unread_input() const;
  // Waits until the program has read everything written to its input pipe.
  bool wait_input_taken();

  // Waits until `text` is in all the program has written to its output pipe.
  bool wait_output(std::string_view text);
  // What the output pipe or file has had so far.
  std::string output();

  bool running() const;
  // Waits for the program to end and for its output to end; a program that outlives the
  // deadline is ended and reported as hung. The input is left as it is.
  Ending finish();
  // Writes `input` (while the output is collected), closes the input, and finishes.
  Ending run(std::string_view input);

 private:
  void collect_output();

  PROCESS_INFORMATION process_{};
  HANDLE input_ = nullptr;       // the test's end of the input pipe
  HANDLE input_peek_ = nullptr;  // the program's end, kept to see what it has not read
  HANDLE output_ = nullptr;      // the test's end of the output pipe
  HANDLE file_ = nullptr;        // the output file
  std::wstring file_name_;
  std::thread collector_;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::string collected_;
  bool output_ended_ = false;
};

}  // namespace e2e
