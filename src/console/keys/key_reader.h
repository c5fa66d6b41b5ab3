#pragma once

// Whole keys, read a byte at a time from a device that says how long to wait for each: the line
// editor's keys and getch's. Among them, the terminal's answer to a question about its cursor.

#include <array>
#include <cstddef>
#include <span>

#include "console/keys/key_scanner.h"
#include "console/streams/buffered_writer.h"

namespace console {

// How long the rest of a key may take to follow its first byte, at a terminal: a lone Escape is
// told from the start of a sequence by this wait alone.
inline constexpr int kKeyRestMs = 100;

// How long the terminal's answer to a question may take, after the last byte before it.
inline constexpr int kAnswerMs = 500;

// How long a read of the next byte may wait. Only the waits that may last act on what happened
// to the terminal (a stop, a change of size), and what `echo` gathers is sent before them.
enum class Wait {
  none,            // a key's first byte, only if it is there already
  ahead,           // as none, and the device may take what else is there with it: the line is
                   // full, its keys refused but for those that end it
  forever,         // a key's first byte, as long as it takes
  answer,          // a key's first byte while the answer to a question is awaited: at a
                   // terminal, kAnswerMs; where nothing answers, as none
  rest_there,      // the next byte of a key begun, only if it is there already
  rest_of_key,     // the next byte of a key begun: at a terminal, kKeyRestMs; where keys come in
                   // deliveries of whole keys, only what the delivery holds
  rest_of_answer,  // the next byte of a key that may be the answer: at a terminal, kAnswerMs;
                   // elsewhere as rest_of_key
};

// What next_byte gives when it gives no byte.
inline constexpr int kNoByte = -1;  // none within the wait; to Wait::forever, the input has
                                    // ended (a terminal hung up, or failing)
inline constexpr int kEvent = -2;   // the wait was broken off by what happened to the terminal
                                    // (stopped and continued, resized); only to a wait for a
                                    // key's first byte

class ByteSource {
 public:
  // The next byte, 0 to 255, or kNoByte, or kEvent.
  virtual int next_byte(Wait wait) = 0;

 protected:
  ~ByteSource() = default;
};

// Where the terminal reports its cursor to be, counted from 0.
struct CursorReport {
  std::size_t row;
  std::size_t column;
};

// Whether `bytes` are the answer to ESC [ 6 n: ESC [ row ; column R, both counted from 1.
bool is_cursor_report(std::span<const unsigned char> bytes, CursorReport& report);

// One key as it was read, with what the scanner found it to be; or, with no bytes, the end of the
// input, or an event of the terminal.
class Key {
 public:
  [[nodiscard]] std::span<const unsigned char> bytes() const { return {kept_.data(), size_}; }
  // The key after the ESC bytes before it.
  [[nodiscard]] std::span<const unsigned char> proper() const { return bytes().subspan(escapes_); }
  [[nodiscard]] std::size_t escapes() const { return escapes_; }  // at most bytes().size()
  [[nodiscard]] KeyKind kind() const { return kind_; }            // the key proper's
  [[nodiscard]] bool complete() const { return complete_; }       // whole, and all of it kept
  // Its first byte was waited for: it begins a burst of keys that came at once.
  [[nodiscard]] bool waited() const { return waited_; }
  // The terminal was stopped and continued, or resized, meanwhile.
  [[nodiscard]] bool event() const { return event_; }

 private:
  friend class KeyReader;
  std::array<unsigned char, kLongestKey> kept_{};
  std::size_t size_ = 0;
  std::size_t escapes_ = 0;
  KeyKind kind_ = KeyKind::character;
  bool complete_ = false;
  bool waited_ = false;
  bool event_ = false;
};

// The most bytes of keys read before an answer that are kept to be read after it.
inline constexpr std::size_t kReadAhead = 4096;

// Reads keys from `source`, each whole (key_scanner.h): its first byte as long as it takes, each
// further one within Wait::rest_of_key, and not one byte more. A byte that turns out to begin the
// next key is held for it.
class KeyReader {
 public:
  explicit constexpr KeyReader(ByteSource& source) noexcept : source_(&source) {}

  // The next key: those read before an answer first, in the order they came; what `echo` gathers
  // is sent before any wait that may last. `now` is the first try, Wait::none or Wait::ahead.
  const Key& next_key(BufferedWriter* echo = nullptr, Wait now = Wait::none);

  // Reads the answer to ESC [ 6 n, just sent, among the keys; those that come before it are kept
  // for next_key. False when it did not come within kAnswerMs of the last key before it (the
  // terminal is then asked nothing more), when an event broke the wait off (next_key gives it),
  // or when the keys before it filled what is kept. Until it comes it is due: a late answer is
  // dropped by next_key, and the device reads it away before it gives the terminal back.
  bool read_report(CursorReport& report);

  [[nodiscard]] bool unanswered() const { return unanswered_; }
  [[nodiscard]] bool answer_due() const { return due_; }
  // The device has read the answer away.
  void answer_read_away() { due_ = false; }

 private:
  void read_key(Wait now, Wait first, BufferedWriter* echo);
  // A byte there already (`now`), or else, `echo` sent, one within `wait`.
  int next_byte(Wait now, Wait wait, BufferedWriter* echo);
  void keep();
  bool take_kept();

  ByteSource* source_;
  Key key_;
  int held_ = kNoByte;
  bool event_ = false;  // an event broke off a wait for an answer: next_key gives it
  bool due_ = false;
  bool unanswered_ = false;
  // The keys read before an answer, from kept_begin_ to kept_end_: for each, three bytes (its
  // size and flags, its ESC bytes, its kind), then its bytes.
  std::array<unsigned char, kReadAhead> kept_{};
  std::size_t kept_begin_ = 0;
  std::size_t kept_end_ = 0;
};

}  // namespace console
