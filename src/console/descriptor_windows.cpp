#include <algorithm>
#include <cstddef>

#include "console/windows_device.h"

namespace console::windows {
namespace {

// The most one call hands over; a console is not asked for more at once.
constexpr std::size_t kMostPerCall = std::size_t{16} * 1024;

DWORD call_size(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kMostPerCall));
}

// Whether the pipe `handle` reads from is a Windows pipe whose writer has not closed it. The
// next read then waits for data or for the end, as a read of any pipe does.
bool writer_still_there(HANDLE handle) {
  return PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr) != 0;
}

}  // namespace

std::size_t HandleReader::read(std::span<char> into) {
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const bool done = ReadFile(handle_, into.data(), call_size(into.size()), &got, nullptr) != 0;
    if (done && got > 0) return got;
    // An empty read from a pipe may be an empty write at the other end of a Windows pipe, which
    // is not its end: a Windows pipe ends with ERROR_BROKEN_PIPE, and its writer is still there
    // when it can be peeked at. Any other empty read is the end: of a file, of a pipe or socket
    // from the host system under Wine (which cannot be peeked at), of a console line.
    if (done && GetFileType(handle_) == FILE_TYPE_PIPE && writer_still_there(handle_)) continue;
    // Ctrl+C or Ctrl+Break while a line is typed breaks the console's read off. The key's own
    // action, which ends the program unless someone has it ignored, follows on another thread;
    // the line is not over, so it is read on.
    if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
    // Nothing read: the end of a file, a pipe whose writer has gone (ERROR_BROKEN_PIPE), a line
    // the console ended with Ctrl+Z, or a missing handle.
    return 0;
  }
}

bool HandleWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    // A full disk, a pipe nobody reads (ERROR_NO_DATA), a missing handle.
    if (WriteFile(handle_, bytes.data(), call_size(bytes.size()), &put, nullptr) == 0) return false;
    if (put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace console::windows
