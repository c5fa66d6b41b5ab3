#include "console/line_editor/line_reader.h"

#include <algorithm>

#include "console/line_editor/text_columns.h"

namespace console {

namespace {

// What stands on the row, shown other than by the output: on to PromptRow::echoed.
class RowEcho final : public Writer {
 public:
  explicit RowEcho(PromptRow& row) : row_(&row) {}
  bool write(std::string_view bytes) override {
    row_->echoed(bytes);
    return true;
  }

 private:
  PromptRow* row_;
};

}  // namespace

bool LineReader::LineEnds::write(std::string_view bytes) {
  if (lf_is_crlf_ && bytes == "\r\n") bytes = "\n";
  return next_->write(bytes);
}

std::size_t LineReader::read(std::span<char> into) {
  if (delivered_at_ == delivered_size_) {
    delivered_at_ = delivered_size_ = 0;
    if (!edit_line()) return 0;
  }
  const std::size_t size = std::min(into.size(), delivered_size_ - delivered_at_);
  std::copy_n(delivered_.begin() + static_cast<std::ptrdiff_t>(delivered_at_), size, into.begin());
  delivered_at_ += size;
  return size;
}

void LineReader::take_settings() {
  settings_ = terminal_->settings();
  editor_.set_characters(settings_.characters);
  echo_.take_lf_as_crlf(settings_.lf_is_crlf);
}

void LineReader::begin_line() {
  if (!settings_.echo) return;
  view_.begin(terminal_->width(), row().column(), echo_);
  gathered_.flush();
}

bool LineReader::edit_line() {
  take_settings();
  begin_line();
  for (;;) {
    const Key& key = keys_->next_key();
    if (key.bytes().empty()) return false;  // a hung-up or failing terminal has ended
    if (key.waited()) bell_rung_ = false;
    const KeyResult result = editor_.press(key.bytes());
    // The line as it stands now, the keys taken with the last (Escape before it) included; the
    // cursor at its end where the line has ended.
    const bool going_on = result.end == LineEnd::none || result.end == LineEnd::end_of_input;
    if (settings_.echo) {
      view_.show(editor_.text(), going_on ? editor_.cursor() : editor_.text().size(), echo_);
    }
    if (result.end != LineEnd::none) return line_ended(result.end);
    if (result.bell) ring_bell();
    gathered_.flush();
  }
}

bool LineReader::line_ended(LineEnd end) {
  const std::string_view text = editor_.text();
  switch (end) {
    case LineEnd::line:
      if (settings_.echo) {
        view_.finish_line(echo_);
        row().row_ended();
      }
      deliver(text, true);
      break;
    case LineEnd::text:
      if (settings_.echo) {
        RowEcho on_the_row{row()};
        view_.laid_out(text, on_the_row);
        if (view_.finish_text(echo_)) row().row_ended();
      }
      deliver(text, false);
      break;
    case LineEnd::interrupt:
    case LineEnd::quit:
      echo_signal_key(end == LineEnd::interrupt ? settings_.characters.interrupt
                                                : settings_.characters.quit);
      gathered_.flush();
      terminal_->signal_key(end);
      return false;  // where the device's signal did not end the run: the input has ended
    case LineEnd::none:
    case LineEnd::end_of_input:
      gathered_.flush();
      return false;
  }
  gathered_.flush();
  editor_.new_line();
  return true;
}

void LineReader::ring_bell() {
  if (bell_rung_) return;
  echo_.write("\a");
  bell_rung_ = true;
}

void LineReader::echo_signal_key(int key) {
  if (!settings_.echo) return;
  const char byte = static_cast<char>(key);
  echo_.write(shown(glyph_of({&byte, 1})));
  echo_.write("\r\n");
  row().row_ended();
}

void LineReader::deliver(std::string_view text, bool line_end) {
  std::copy(text.begin(), text.end(), delivered_.begin());
  delivered_size_ = text.size();
  if (line_end) delivered_[delivered_size_++] = '\n';
  delivered_at_ = 0;
}

void LineReader::show_row_again() {
  if (!settings_.echo) return;
  echo_.write("\r");
  echo_.write(row().bytes());
  view_.redraw(terminal_->width(), row().column(), editor_.text(), editor_.cursor(), echo_);
  gathered_.flush();
}

void LineReader::continued() {
  if (redrawing_) return;
  redrawing_ = true;
  take_settings();
  show_row_again();
  redrawing_ = false;
}

void LineReader::resized() {
  if (redrawing_ || !settings_.echo) return;
  redrawing_ = true;
  view_.finish_line(echo_);  // on to the row after the line
  show_row_again();
  redrawing_ = false;
}

}  // namespace console
