/*
 * Runs the tested program as a child process whose standard input and output are each a pipe, the
 * NUL device, a console or nothing, with a temporary file as a further choice for output. The
 * constructor starts the child, and for a readable output pipe it also starts a thread that
 * gathers the bytes into a buffer. That thread and the waiting methods share the buffer under one
 * mutex and a condition variable. A test writes input, waits for text, then calls finish() for the
 * exit status, after which output() is complete. Waits for the child's progress end at a deadline,
 * so a stuck program gives a failed test.
 */
#include "windows/child_process.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Call it directly after the failing Windows call: GetLastError holds the thread's latest error,
// which a further call may replace.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

// The handle is taken by reference and set to null, so closing the same member twice does nothing
// the second time.
void close_handle(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// CreateProcessW is told to inherit handles, so a handle marked here reaches the child under the
// same value.
HANDLE inheritable(HANDLE handle) {
  if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) fail("inherit");
  return handle;
}

// A pipe whose ends are not inherited; the child's end is made inheritable where it is handed on.
struct Pipe {
  // There is no destructor: whoever makes a Pipe takes over both ends and must close them.
  Pipe() {
    if (!CreatePipe(&read, &write, nullptr, 0)) fail("CreatePipe");
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

HANDLE open_device(const wchar_t* name, DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE device = CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) fail("CreateFileW");
  return device;
}

// UTF-8, as the build writes a path, in UTF-16.
std::wstring widened(std::string_view text) {
  // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count is room enough: a
  // two-byte letter becomes one unit, a four-byte character two. The resize then cuts the string
  // to what was written.
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size)));
  return wide;
}

// The program the tests start: this build's, or the one that SREDNIA_PROGRAM names in the
// environment (a Windows path, read as UTF-16 so that any letter in it is kept), so that the
// tests run on a srednia.exe from elsewhere, such as a release's unpacked .zip.
std::wstring program_path() {
  // This size includes the terminating null: 0 means not set and 1 means empty, and both choose
  // the built program. The second call returns the length without the null, so a path of 8
  // characters gives 9 here and is cut to 8 below.
  const DWORD size = GetEnvironmentVariableW(L"SREDNIA_PROGRAM", nullptr, 0);
  if (size <= 1) return widened(SREDNIA_BUILT_PROGRAM);
  std::wstring named(size, L'\0');
  named.resize(GetEnvironmentVariableW(L"SREDNIA_PROGRAM", named.data(), size));
  return named;
}

}  // namespace

Ending exited(DWORD status) {
  return {false, status};
}

void PrintTo(const Ending& ending, std::ostream* out) {
  if (ending.hung) {
    *out << "still running at the deadline (hung), ended";
  } else {
    *out << "exited with status " << ending.status << " (0x" << std::hex << ending.status
         << std::dec << ")";
  }
}

// The condition is tested before the clock, so it is tried at least once, and a change during the
// last sleep still counts.
bool wait_until(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + kHangTimeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    Sleep(2);
  }
  return true;
}

Child::Child(Input input, Output output) {
  std::vector<HANDLE> to_close;  // the child's ends, closed here once it has them
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (startup.hStdError != nullptr) {
    SetHandleInformation(startup.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }

  switch (input) {
    case Input::kPipe: {
      const Pipe pipe;
      input_ = pipe.write;
      startup.hStdInput = inheritable(pipe.read);
      // PeekNamedPipe needs a read end, so a copy that the child does not inherit stays here.
      // While it is open the pipe still has a reader, and writes do not fail merely because the
      // child has ended.
      if (!DuplicateHandle(GetCurrentProcess(), pipe.read, GetCurrentProcess(), &input_peek_, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        fail("DuplicateHandle");
      }
      to_close.push_back(pipe.read);
      break;
    }
    case Input::kNul:
      startup.hStdInput = open_device(L"NUL", GENERIC_READ);
      to_close.push_back(startup.hStdInput);
      break;
    case Input::kMissing:
      break;
    case Input::kConsole:
      startup.hStdInput = open_device(L"CONIN$", GENERIC_READ | GENERIC_WRITE);
      to_close.push_back(startup.hStdInput);
      break;
  }

  switch (output) {
    case Output::kPipe:
    case Output::kReaderGone: {
      const Pipe pipe;
      startup.hStdOutput = inheritable(pipe.write);
      to_close.push_back(pipe.write);
      output_ = pipe.read;
      // Closed before the child starts, so its first write already finds no reader. The null
      // handle also keeps the collecting thread from starting.
      if (output == Output::kReaderGone) close_handle(output_);
      break;
    }
    case Output::kFile: {
      std::array<wchar_t, MAX_PATH + 1> folder{};
      std::array<wchar_t, MAX_PATH + 1> name{};
      if (GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0 ||
          GetTempFileNameW(folder.data(), L"sre", 0, name.data()) == 0) {
        fail("GetTempFileNameW");
      }
      file_name_ = name.data();
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      // This handle is kept out of to_close because output() reads the file back through it.
      file_ = CreateFileW(file_name_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                          &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) fail("CreateFileW");
      startup.hStdOutput = file_;
      break;
    }
    case Output::kNul:
      startup.hStdOutput = open_device(L"NUL", GENERIC_WRITE);
      to_close.push_back(startup.hStdOutput);
      break;
    case Output::kMissing:
      break;
    case Output::kConsole:
      startup.hStdOutput = open_device(L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
      to_close.push_back(startup.hStdOutput);
      break;
  }

  const bool console = input == Input::kConsole || output == Output::kConsole;
  // Without a console in use the child gets none at all; otherwise it shares this process's
  // console, the one the devices were opened on.
  const DWORD flags = console ? 0 : DETACHED_PROCESS;
  const std::wstring program = program_path();
  std::wstring command_line = L"srednia";
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                      nullptr, &startup, &process_)) {
    fail("CreateProcessW");
  }
  CloseHandle(process_.hThread);
  process_.hThread = nullptr;
  // A write end left open here would keep the output pipe from ever reporting its end, and the
  // collecting thread would wait for ever.
  for (HANDLE handle : to_close) CloseHandle(handle);
  if (output_ != nullptr) collector_ = std::thread([this] { collect_output(); });
}

// The order matters: the child's death ends the output pipe, which lets the collecting thread
// finish before its handle is closed. The file is closed before it is deleted, as it was not
// opened for shared deletion.
Child::~Child() {
  if (running()) TerminateProcess(process_.hProcess, 1);
  if (process_.hProcess != nullptr) WaitForSingleObject(process_.hProcess, INFINITE);
  close_handle(input_peek_);
  close_handle(input_);
  if (collector_.joinable()) collector_.join();
  close_handle(output_);
  close_handle(file_);
  if (!file_name_.empty()) DeleteFileW(file_name_.c_str());
  close_handle(process_.hProcess);
}

void Child::collect_output() {
  std::array<char, 65536> chunk;
  for (;;) {
    DWORD got = 0;
    const bool more =
        ReadFile(output_, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0;
    // The lock is taken after the read, so a read that blocks does not hold up output() or
    // wait_output().
    const std::lock_guard<std::mutex> lock(mutex_);
    collected_.append(chunk.data(), got);
    if (!more) output_ended_ = true;
    grown_.notify_all();
    if (!more) return;
  }
}

// Blocks while the pipe is full, and returns false once the write fails. 100000 bytes go as 65536
// and then 34464.
bool Child::write(std::string_view bytes) {
  if (input_ == nullptr) throw std::logic_error("the program has no input pipe");
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (!WriteFile(input_, bytes.data(), size, &put, nullptr)) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// A write of zero bytes lets a waiting read on the pipe return with nothing, although the input
// has not ended.
bool Child::write_nothing() {
  if (input_ == nullptr) throw std::logic_error("the program has no input pipe");
  DWORD put = 0;
  return WriteFile(input_, "", 0, &put, nullptr) != 0;
}

void Child::close_input() {
  close_handle(input_);
}

std::size_t Child::unread_input() const {
  DWORD queued = 0;
  if (!PeekNamedPipe(input_peek_, nullptr, 0, nullptr, &queued, nullptr)) fail("PeekNamedPipe");
  return queued;
}

// True means the bytes have left the pipe, not that the program has acted on them.
bool Child::wait_input_taken() {
  return wait_until([this] { return unread_input() == 0; });
}

// The end of the output also wakes the wait, so a missing text fails at once and not at the
// deadline. The second search tells the two apart. Text that arrived before the call counts too.
bool Child::wait_output(std::string_view text) {
  std::unique_lock<std::mutex> lock(mutex_);
  return grown_.wait_for(lock, kHangTimeout, [&] {
    return collected_.find(text) != std::string::npos || output_ended_;
  }) && collected_.find(text) != std::string::npos;
}

std::string Child::output() {
  // The child inherited this handle and shares its file position, so rewinding while it runs would
  // move its next write. Until it ends, a file run gives the empty buffer.
  if (file_ != nullptr && !running()) {
    std::string text;
    std::array<char, 65536> chunk;
    DWORD got = 0;
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file_, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) &&
           got > 0) {
      text.append(chunk.data(), got);
    }
    return text;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  return collected_;
}

bool Child::running() const {
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

Ending Child::finish() {
  const DWORD limit = static_cast<DWORD>(kHangTimeout.count());
  if (WaitForSingleObject(process_.hProcess, limit) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, hence the second wait.
    WaitForSingleObject(process_.hProcess, INFINITE);
    return {};
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  if (collector_.joinable()) {
    // The output ends with the program, unless a process it started still holds the pipe.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!grown_.wait_for(lock, kHangTimeout, [this] { return output_ended_; })) return {};
  }
  return exited(status);
}

Ending Child::run(std::string_view input) {
  if (input_ == nullptr) return finish();
  // Written on a thread of its own, so that a program that stops reading cannot hold up the
  // deadline: once it has ended, the pipe has no reader left and the write fails.
  std::thread writer([this, input] {
    write(input);
    close_input();
  });
  const Ending ending = finish();
  // With the child gone, this copy is the last reader. It must close before the join, or a writer
  // blocked on a full pipe would never return. After this, unread_input() can no longer be used.
  close_handle(input_peek_);
  writer.join();
  return ending;
}

}  // namespace e2e
