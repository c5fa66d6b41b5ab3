#include "console/streams/crlf_writer.h"

#include <array>
#include <cstddef>

namespace console {

bool CrLfWriter::write(std::string_view bytes) {
  // The translated text goes on in pieces of this size: a long text costs a few writes of the
  // sink and no memory beyond this.
  std::array<char, 1024> piece{};
  std::size_t used = 0;
  for (const char c : bytes) {
    if (used + 2 > piece.size()) {
      if (!sink_->write({piece.data(), used})) return false;
      used = 0;
    }
    if (c == '\n') piece[used++] = '\r';
    piece[used++] = c;
  }
  return used == 0 || sink_->write({piece.data(), used});
}

}  // namespace console
