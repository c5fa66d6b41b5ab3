#include "console/crlf_writer.h"

#include <cstddef>

namespace console {

bool CrLfWriter::write(std::string_view bytes) {
  // A text without a line end, as most are (a prompt, a number), has nothing to translate: it
  // goes on as it is, in one write.
  if (bytes.find('\n') == std::string_view::npos) return bytes.empty() || sink_->write(bytes);
  // The translated text goes on in pieces of this size: a long text costs a few writes of the
  // sink and no memory beyond this. Only what has been filled in is written.
  char piece[1024];
  std::size_t used = 0;
  for (const char c : bytes) {
    if (used + 2 > sizeof piece) {
      if (!sink_->write({piece, used})) return false;
      used = 0;
    }
    if (c == '\n') piece[used++] = '\r';
    piece[used++] = c;
  }
  return used == 0 || sink_->write({piece, used});
}

}  // namespace console
