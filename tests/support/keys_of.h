#pragma once

// Keys as the key reader reads them from bytes that came at once: what the line editor is given.

#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_reader.h"
#include "support/byte_deliveries.h"

namespace support {

inline std::vector<console::Key> keys_of(std::string_view bytes) {
  Deliveries source({std::string{bytes}});
  console::KeyReader reader(source);
  std::vector<console::Key> keys;
  for (;;) {
    const console::Key& key = reader.next_key();
    if (key.bytes().empty()) return keys;
    keys.push_back(key);
  }
}

}  // namespace support
