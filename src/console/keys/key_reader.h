#pragma once

// Whole keys, read a byte at a time from a device that says how long to wait for each: the line
// editor's keys and getch's. Among them, the terminal's answer to a question about its cursor.

#include <array>
#include <cstddef>
#include <span>

#include "console/keys/key_scanner.h"

namespace console {

// How long the rest of a key's bytes may take to follow its first, at a terminal: a lone Escape
// is told from the start of a sequence by this wait alone.
inline constexpr int kKeyRestMs = 100;

// How long the terminal's answer to a question may take to come, after the last byte before it:
// an answer later than that is not waited for, and is dropped whenever it comes.
inline constexpr int kAnswerMs = 500;

// How long a read of the next byte may wait.
enum class Wait {
  none,         // only for a byte that is there already
  rest_of_key,  // for the next byte of a key begun: at a terminal, kKeyRestMs; where the keys
                // come in deliveries that each hold whole keys, only what the delivery holds
  forever,      // as long as it takes
  answer,       // for the first byte of a key, while the terminal's answer to a question is
                // awaited: at a terminal, kAnswerMs; where nothing answers, as none
};

// What next_byte gives when it gives no byte.
inline constexpr int kNoByte = -1;  // none came within the wait; to Wait::forever: the input has
                                    // ended (a terminal hung up, or failing)
inline constexpr int kEvent = -2;   // the wait was broken off by what happened to the terminal
                                    // (stopped and continued, or made another size), which the
                                    // reader is to act on; only to Wait::none, forever and
                                    // answer: the rest of a key begun is read first

// Where the keys' bytes come from: the device.
class ByteSource {
 public:
  // The next byte, 0 to 255, or kNoByte, or kEvent.
  virtual int next_byte(Wait wait) = 0;

 protected:
  ~ByteSource() = default;
};

// Where the terminal reports its cursor to be: the row and the column, counted from 0.
struct CursorReport {
  std::size_t row;
  std::size_t column;
};

// One key as it was read: its first bytes (all of them, up to kLongestKey), and whether its first
// byte had to be waited for, which begins a burst of keys (typed, pasted) that came at once. Or,
// with no bytes, an event of the terminal.
class Key {
 public:
  [[nodiscard]] std::span<const unsigned char> bytes() const { return {kept_.data(), size_}; }
  [[nodiscard]] bool waited() const { return waited_; }
  // The terminal was stopped and continued, or resized, while the key was waited for: the reader
  // asks its device what happened, acts on it, and reads the next key.
  [[nodiscard]] bool event() const { return event_; }

 private:
  friend class KeyReader;
  std::array<unsigned char, kLongestKey> kept_{};
  std::size_t size_ = 0;
  bool waited_ = false;
  bool event_ = false;
};

// The most bytes of the keys that came before an answer that are kept to be read afterwards,
// each key with one byte more.
inline constexpr std::size_t kReadAhead = 4096;

// Reads keys from `source`, each whole (key_scanner.h): its first byte as long as it takes, each
// further one within Wait::rest_of_key, and not one byte more. Where a key turns out to have
// ended before the last byte read, that byte is held, and begins the next key.
class KeyReader {
 public:
  explicit constexpr KeyReader(ByteSource& source) noexcept : source_(&source) {}

  // The next key: those read before an answer first, in the order they came; a key of no bytes
  // once the input has ended.
  const Key& next_key();

  // Reads the terminal's answer to the question just sent to it, ESC [ 6 n (where is the
  // cursor?), which is ESC [ row ; column R with both counted from 1. The keys that come before
  // it are kept, in order and each whole, for next_key: nothing typed is lost or put out of
  // order. True, and `report` set, once the answer has come; false when it did not come within
  // kAnswerMs of the last key before it (the terminal is then taken to answer no question), when
  // an event broke the wait off (next_key gives it), or when the keys before it filled what is
  // kept. The answer not read is dropped when it comes, and with it, once, a key that looks like
  // one (Shift+F3 at some terminals).
  bool read_report(CursorReport& report);

  // Whether a question has gone unanswered within its time: nothing more is to be asked.
  [[nodiscard]] bool unanswered() const { return unanswered_; }

 private:
  // Reads one key into key_: its first byte within `first` once none is there at once.
  void read_key(Wait first);
  void keep();
  bool take_kept();

  ByteSource* source_;
  KeyScanner scanner_;
  Key key_;
  int held_ = -1;             // the byte that began the next key, read with the last
  bool event_ = false;        // an event broke off a wait for an answer: next_key gives it
  bool late_answer_ = false;  // an answer not waited for may still come, and is dropped
  bool unanswered_ = false;
  // The keys read before an answer, from kept_begin_ to kept_end_: for each, a byte with its
  // size (and 0x80 where its first byte was waited for), then its bytes.
  std::array<unsigned char, kReadAhead> kept_{};
  std::size_t kept_begin_ = 0;
  std::size_t kept_end_ = 0;
};

}  // namespace console
