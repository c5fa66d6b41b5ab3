// The keys typed at the page's terminal.

#include <algorithm>
#include <iterator>

#include "console/web/key_input.h"
#include "console/web/web_imports.h"

namespace console::web {
namespace {

// How long the rest of a key's bytes may take to follow its first. The terminal sends each key's
// bytes at once; a lone Escape is told from the start of a cursor key by this wait alone.
constexpr int kKeyRestMs = 100;

// Bytes read and put back, the first of them next.
unsigned char put_back[kLongestKey];
std::size_t put_back_count = 0;

int next_byte(int timeout_ms) {
  if (put_back_count == 0) return srednia_key_byte(timeout_ms);
  const unsigned char byte = put_back[0];
  std::copy(std::begin(put_back) + 1, std::begin(put_back) + put_back_count, std::begin(put_back));
  --put_back_count;
  return byte;
}

}  // namespace

std::size_t read_key(unsigned char (&key)[kLongestKey]) {
  std::size_t size = 0;
  while (size == 0 || !key_is_complete({key, size})) {
    const int byte = next_byte(size == 0 ? -1 : kKeyRestMs);
    if (byte < 0) break;
    key[size++] = static_cast<unsigned char>(byte);
  }
  return size;
}

void unread(std::span<const unsigned char> bytes) {
  const std::size_t kept = std::min(put_back_count, kLongestKey - bytes.size());
  std::copy_backward(std::begin(put_back), std::begin(put_back) + kept,
                     std::begin(put_back) + kept + bytes.size());
  std::copy(bytes.begin(), bytes.end(), std::begin(put_back));
  put_back_count = kept + bytes.size();
}

}  // namespace console::web
