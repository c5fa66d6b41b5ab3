#pragma once

// The keys typed at the page's terminal, read whole.

#include <cstddef>
#include <span>

#include "console/keys/key_scanner.h"

namespace console::web {

// Reads one whole key (terminal_keys.h tells when its bytes make one), at most kLongestKey bytes,
// waiting for it as long as it takes; gives how many bytes it has, 0 when no key can come any more.
std::size_t read_key(unsigned char (&key)[kLongestKey]);

// Puts bytes read back in front of the keys still to come.
void unread(std::span<const unsigned char> bytes);

}  // namespace console::web
