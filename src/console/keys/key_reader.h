#pragma once

// Whole keys, read a byte at a time from a device that says how long to wait for each: the line
// editor's keys and getch's.

#include <array>
#include <cstddef>
#include <span>

#include "console/keys/key_scanner.h"

namespace console {

// How long the rest of a key's bytes may take to follow its first, at a terminal: a lone Escape
// is told from the start of a sequence by this wait alone.
inline constexpr int kKeyRestMs = 100;

// How long a read of the next byte may wait.
enum class Wait {
  none,         // only for a byte that is there already
  rest_of_key,  // for the next byte of a key begun: at a terminal, kKeyRestMs; where the keys
                // come in deliveries that each hold whole keys, only what the delivery holds
  forever,      // as long as it takes
};

// Where the keys' bytes come from: the device.
class ByteSource {
 public:
  // The next byte, 0 to 255, or -1 when none came within `wait`; -1 to Wait::forever means the
  // input has ended (a terminal hung up, or failing).
  virtual int next_byte(Wait wait) = 0;

 protected:
  ~ByteSource() = default;
};

// One key as it was read: its first bytes (all of them, up to kLongestKey), and whether its first
// byte had to be waited for, which begins a burst of keys (typed, pasted) that came at once.
class Key {
 public:
  [[nodiscard]] std::span<const unsigned char> bytes() const { return {kept_.data(), size_}; }
  [[nodiscard]] bool waited() const { return waited_; }

 private:
  friend class KeyReader;
  std::array<unsigned char, kLongestKey> kept_{};
  std::size_t size_ = 0;
  bool waited_ = false;
};

// Reads keys from `source`, each whole (key_scanner.h): its first byte as long as it takes, each
// further one within Wait::rest_of_key, and not one byte more. Where a key turns out to have
// ended before the last byte read, that byte is held, and begins the next key.
class KeyReader {
 public:
  explicit constexpr KeyReader(ByteSource& source) noexcept : source_(&source) {}

  // The next key; one of no bytes once the input has ended.
  const Key& next_key();

 private:
  ByteSource* source_;
  KeyScanner scanner_;
  Key key_;
  int held_ = -1;  // the byte that began the next key, read with the last
};

}  // namespace console
