// The terminal, on POSIX: clearing the screen, reading one key, and the settings both need.
//
// The one sequence sent, to the terminal itself and never to a redirected standard output:
//   ESC [ H     cursor to the top-left corner
//   ESC [ 2 J   erase the whole screen; the terminal fills it in the colours in force
// It is sent only when TERM names a terminal. TERM=dumb says the terminal interprets no escape
// sequence (an editor's shell buffer, a printing terminal), and an unset or empty TERM says
// nothing of what it interprets; the sequence would show there as stray characters, so the
// screen is left as it is. Any other TERM gets the sequence: every terminal in use today knows it.
//
// The settings, changed only on standard input's terminal and always from those it had:
//   while the dialogue reads its answers, the suspend key is off, so Ctrl+Z and Enter bring the
//     byte 26 that ends the input instead of stopping the program; the line editing is the
//     terminal's own, and Ctrl+D ends the input too;
//   while getch waits for a key, no echo, no line editing, no signal keys, no flow control and
//     no translation of Enter, so each key arrives as the bytes the terminal sends for it.
// The settings the program found are put back after the key wait and at every way out: at normal
// exit, and on SIGHUP, SIGINT, SIGQUIT or SIGTERM, which then end the program as they would have.
// The changes never discard what the user typed ahead (TCSANOW, never TCSAFLUSH).
//
// How signals are met: while the terminal is changed, those four are blocked, and let through
// only inside ppoll, where the program waits for input or for room to write. Their handler just
// records the signal; ppoll then returns, the terminal is restored, and the signal is raised again
// with its earlier action. A signal can't slip in between a check and a wait, since ppoll swaps
// the mask atomically.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "console.h"
#include "console/keys.h"
#include "console/posix_device.h"

namespace console::posix {
namespace {

constexpr int kTrapped[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// How long the rest of a key's bytes may take to follow its first. A lone Escape is told from the
// start of a cursor key by this wait alone.
constexpr int kKeyRestMs = 100;

struct Changed {
  bool now = false;        // the terminal differs from `original`, and signals are trapped
  termios original{};      // the settings found at the start
  sigset_t mask_before{};  // the signal mask found, which is the mask inside ppoll too
  struct sigaction action_before[std::size(kTrapped)]{};
};

bool stdin_is_terminal = false;
Changed changed;
volatile std::sig_atomic_t caught = 0;

void record(int signal_number) {
  caught = signal_number;
}

void trap_signals() {
  sigset_t trapped;
  sigemptyset(&trapped);
  for (const int s : kTrapped) sigaddset(&trapped, s);
  sigprocmask(SIG_BLOCK, &trapped, &changed.mask_before);
  for (std::size_t i = 0; i < std::size(kTrapped); ++i) {
    sigaction(kTrapped[i], nullptr, &changed.action_before[i]);
    if (changed.action_before[i].sa_handler == SIG_IGN) continue;  // ignored it was, and stays
    struct sigaction trap {};
    trap.sa_handler = record;
    trap.sa_mask = trapped;
    trap.sa_flags = 0;  // no SA_RESTART: the wait must return to act on the signal
    sigaction(kTrapped[i], &trap, nullptr);
  }
}

// Gives each trapped signal its earlier action back, then the earlier mask: a signal still
// pending is taken now, the terminal already restored.
void release_signals() {
  for (std::size_t i = 0; i < std::size(kTrapped); ++i) {
    sigaction(kTrapped[i], &changed.action_before[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &changed.mask_before, nullptr);
}

void apply(const termios& settings) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void change_terminal(const termios& settings) {
  if (!changed.now) {
    trap_signals();
    changed.now = true;
  }
  apply(settings);
}

termios line_settings() {
  termios line = changed.original;
  const long disabled = fpathconf(STDIN_FILENO, _PC_VDISABLE);
  const auto off = static_cast<cc_t>(disabled == -1 ? _POSIX_VDISABLE : disabled);
  line.c_cc[VSUSP] = off;  // Ctrl+Z stops nothing; it comes through as byte 26
#ifdef VDSUSP
  line.c_cc[VDSUSP] = off;  // the delayed suspend key, where the system has one
#endif
  return line;
}

termios key_settings() {
  termios key = changed.original;
  key.c_lflag &= ~tcflag_t{ECHO};    // the key is not shown
  key.c_lflag &= ~tcflag_t{ICANON};  // each byte arrives as it is typed, no Enter needed
  key.c_lflag &= ~tcflag_t{ISIG};    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys, not signals
  key.c_lflag &= ~tcflag_t{IEXTEN};  // nor are Ctrl+V and Ctrl+O taken by the driver
  key.c_iflag &= ~tcflag_t{IXON};    // Ctrl+S and Ctrl+Q are keys, not flow control
  key.c_iflag &= ~tcflag_t{ICRNL | INLCR | IGNCR};  // Enter gives 13, as sent
  key.c_iflag &= ~tcflag_t{ISTRIP};                 // all eight bits of each byte
  key.c_iflag &= ~tcflag_t{BRKINT};                 // a break is no signal either
  key.c_cc[VMIN] = 1;                               // a read waits for one byte,
  key.c_cc[VTIME] = 0;                              // however long that takes
  return key;                                       // output settings stay as they were
}

[[noreturn]] void end_by(int signal_number) {
  restore_terminal();
  static_cast<void>(raise(signal_number));  // should it fail, the next line ends the program
  _exit(128 + signal_number);               // only if its earlier action was to carry on
}

// One byte from standard input, straight from the descriptor; false at its end.
bool read_byte(unsigned char& byte) {
  char got = 0;
  if (DescriptorReader{STDIN_FILENO}.read({&got, 1}) == 0) return false;
  byte = static_cast<unsigned char>(got);
  return true;
}

// Reads one whole key from the terminal, which is in key mode; returns how many bytes it had.
std::size_t read_key(unsigned char (&key)[kLongestKey]) {
  std::size_t size = 0;
  while (size == 0 || !key_is_complete({key, size})) {
    if (!wait_ready(STDIN_FILENO, POLLIN, size == 0 ? -1 : kKeyRestMs)) break;
    if (!read_byte(key[size])) break;
    ++size;
  }
  return size;
}

}  // namespace

void start_line_input() {
  stdin_is_terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &changed.original) == 0;
  if (stdin_is_terminal) change_terminal(line_settings());
}

void restore_terminal() {
  if (!changed.now) return;
  apply(changed.original);
  changed.now = false;
  release_signals();
}

bool signals_held() {
  return changed.now;
}

bool wait_ready(int fd, short events, int timeout_ms) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    int ready = 0;
    if (changed.now) {
      const timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
      ready = ppoll(&wanted, 1, timeout_ms < 0 ? nullptr : &limit, &changed.mask_before);
    } else {
      ready = poll(&wanted, 1, timeout_ms);
    }
    if (caught != 0) end_by(caught);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // the read or write that follows says what is wrong
  }
}

}  // namespace console::posix

void clrscr() {
  using console::posix::DescriptorWriter;
  static constexpr std::string_view kClear = "\x1b[H\x1b[2J";
  const char* const term = std::getenv("TERM");
  if (term == nullptr || std::string_view{term}.empty() || std::string_view{term} == "dumb") {
    return;  // a terminal that shows escape sequences as text, or one of unknown kind
  }
  if (isatty(STDOUT_FILENO) == 1) {
    DescriptorWriter{STDOUT_FILENO}.write(kClear);
    return;
  }
  // Closed at once: with standard output closed, this may be descriptor 1 while it is open.
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // no terminal at all: nothing to clear
  DescriptorWriter{fd}.write(kClear);
  close(fd);
}

int getch() {
  using namespace console::posix;
  static unsigned char pending[console::kLongestKey];  // the rest of the last key's bytes
  static std::size_t next = 0;
  static std::size_t held = 0;
  if (next < held) return pending[next++];

  constexpr int kEnd = 26;  // what a key read gives once the input has ended
  if (!stdin_is_terminal) {
    unsigned char byte = 0;
    return read_byte(byte) ? byte : kEnd;
  }
  change_terminal(key_settings());
  held = read_key(pending);
  restore_terminal();
  next = 1;
  return held == 0 ? kEnd : pending[0];
}
