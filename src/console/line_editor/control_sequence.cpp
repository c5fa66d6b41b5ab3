#include "console/line_editor/control_sequence.h"

#include <string_view>

#include "console/keys/key_scanner.h"

namespace console {

void control_sequence(std::size_t n, char final_byte, Writer& out) {
  char sequence[24] = {static_cast<char>(kEscape), '['};
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  std::size_t size = 2;
  while (count > 0) sequence[size++] = digits[--count];
  sequence[size++] = final_byte;
  out.write({sequence, size});
}

}  // namespace console
