// PLAIN.COM: the dialogue written plainly for DOS, for the DOS benchmark to set SREDNIA.COM
// beside. It writes the same bytes as SREDNIA.COM and makes the same writes: the output is kept
// in a buffer, with each "\n" put in as CR LF, and written out before each read of a number and
// at the end, or after every text when standard output is a character device. It reads numbers
// as SREDNIA.COM does (a sign, octal after 0, hexadecimal after 0x, 16 bits kept, CR dropped,
// Ctrl+Z the end), and its float arithmetic is the compiler's, as in average.cpp. What it shares
// with SREDNIA.COM is only what a run costs once: the start-up and the runtime, the screen clear
// and the key wait, the DOS calls of the handles and the text of the mean.

#include <cstddef>
#include <cstdint>

#include "console.h"
#include "console/dos/handles.h"
#include "console/dos/runtime/program_start.h"
#include "console/number_text.h"

namespace {

using console::dos::HandleReader;
using console::dos::HandleWriter;

HandleWriter output_handle{console::dos::kStandardOutput};
HandleReader input_handle{console::dos::kStandardInput};

char output[512];
std::size_t output_used = 0;
bool output_each_text = false;
bool output_lost = false;

void flush_output() {
  if (output_used != 0 && !output_lost) {
    output_lost = !output_handle.write({output, output_used});
  }
  output_used = 0;
}

void put_byte(char c) {
  if (output_used == sizeof output) flush_output();
  output[output_used++] = c;
}

void write_text(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') put_byte('\r');
    put_byte(*text);
  }
  if (output_each_text) flush_output();
}

void write_number(int value) {
  char digits[8];
  char* p = digits + sizeof digits;
  *--p = '\0';
  auto magnitude = static_cast<std::uint16_t>(value);
  const bool negative = static_cast<std::int16_t>(magnitude) < 0;
  if (negative) magnitude = static_cast<std::uint16_t>(-magnitude);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  write_text(p);
}

char input[4096];
std::size_t input_at = 0;
std::size_t input_end = 0;
bool input_ended = false;
bool input_stopped = false;  // a read failed, or met the end: no more reading

// The next byte of the input, carriage returns left out, or -1 once it has ended.
int next_byte() {
  for (;;) {
    if (input_at == input_end) {
      if (input_ended) return -1;
      input_at = 0;
      input_end = input_handle.read({input, sizeof input});
      if (input_end == 0) input_ended = true;
      continue;
    }
    const auto c = static_cast<unsigned char>(input[input_at]);
    if (c == 26) {
      input_ended = true;
      input_at = input_end;
      continue;
    }
    if (c != '\r') return c;
    ++input_at;
  }
}

int digit_of(int c, int base) {
  int d = 99;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

void read_number(std::int16_t& target) {
  if (input_stopped) return;
  flush_output();
  int c = next_byte();
  while (c == ' ' || (c >= '\t' && c <= '\r')) {
    ++input_at;
    c = next_byte();
  }
  input_stopped = c < 0;
  if (input_stopped) return;
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    ++input_at;
    c = next_byte();
  }
  int base = 10;
  if (c == '0') {
    ++input_at;
    c = next_byte();
    base = 8;
    if (c == 'x' || c == 'X') {
      ++input_at;
      c = next_byte();
      base = 16;
    } else if (digit_of(c, 8) < 0) {
      target = 0;
      return;
    }
  }
  std::uint32_t value = 0;
  int d = digit_of(c, base);
  input_stopped = d < 0;
  if (input_stopped) return;
  do {
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    ++input_at;
    d = digit_of(next_byte(), base);
  } while (d >= 0);
  if (negative) value = 0 - value;
  target = static_cast<std::int16_t>(value);
}

float mean_of(std::int16_t n) {
  std::int16_t x = 0;
  float y = 0;
  for (std::int16_t i = 0; i < n; i++) {
    write_text("Ocenka examena");
    write_number(i + 1);
    write_text(":");
    read_number(x);
    y = y + x;
  }
  return y / n;
}

}  // namespace

int main() {
  output_each_text = (console::dos::device_information(console::dos::kStandardOutput) &
                      console::dos::kCharacterDevice) != 0;
  std::int16_t kol = 0;
  clrscr();
  write_text("Vasha perv programma\n");
  write_text("visiliaet srednuu ocenku\n");
  write_text("Vvedite kolichestvo examenov:");
  read_number(kol);
  const float sr = mean_of(kol);
  write_text("Vasha srednia ocenka:");
  char room[console::kNumberTextSize];
  const std::string_view mean = console::float_text(sr, room);
  for (const char c : mean) put_byte(c);
  if (output_each_text) flush_output();
  getch();
  return 0;
}

int console::dos::finish_run(int main_status) {
  flush_output();
  return output_lost ? 1 : main_status;
}
