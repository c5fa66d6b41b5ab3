#include "console/terminal_keys.h"

namespace console {
namespace {

constexpr unsigned char kEscape = 27;

// ESC [ has come; `rest` is what followed it.
bool control_sequence_is_complete(std::span<const unsigned char> rest) {
  if (!rest.empty() && rest[0] == '[') return rest.size() >= 2;  // Linux console F1 to F5
  for (const unsigned char c : rest) {
    if (c >= 0x40 && c <= 0x7E) return true;  // the final byte
    if (c < 0x20 || c > 0x3F) return true;    // not a parameter or intermediate: broken off
  }
  return false;
}

}  // namespace

bool is_utf8_continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Calls itself for the key after an Alt prefix: each call drops a byte, so the depth is bounded
// by kLongestKey.
// NOLINTNEXTLINE(misc-no-recursion)
bool key_is_complete(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return false;
  if (bytes.size() >= kLongestKey) return true;
  const unsigned char lead = bytes[0];
  if (lead == kEscape) {
    if (bytes.size() == 1) return false;
    if (bytes[1] == '[') return control_sequence_is_complete(bytes.subspan(2));
    if (bytes[1] == 'O') return bytes.size() >= 3;
    return key_is_complete(bytes.subspan(1));  // Alt and a key
  }
  const std::size_t length = utf8_sequence_length(lead);
  for (std::size_t i = 1; i < bytes.size() && i < length; ++i) {
    if (!is_utf8_continuation(bytes[i])) return true;  // a broken sequence ends where it breaks
  }
  return bytes.size() >= length;
}

}  // namespace console
