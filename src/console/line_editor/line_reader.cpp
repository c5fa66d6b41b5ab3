#include "console/line_editor/line_reader.h"

#include <algorithm>

namespace console {
namespace {

// The text Ctrl+D gave, as it stands on the rows: kept by the echo's row and the output's.
class RowEcho final : public Writer {
 public:
  RowEcho(PromptRow& row, PromptRow* also) : row_(&row), also_(also) {}
  bool write(std::string_view bytes) override {
    row_->echoed(bytes);
    if (also_ != nullptr) also_->echoed(bytes);
    return true;
  }

 private:
  PromptRow* row_;
  PromptRow* also_;
};

}  // namespace

bool LineReader::LineEnds::write(std::string_view bytes) {
  if (lf_is_crlf_ && bytes == "\r\n") bytes = "\n";
  return next_->write(bytes);
}

void LineReader::follow(PromptRow* row, OutputReach reach) {
  output_row_ = reach == OutputReach::elsewhere ? nullptr : row;
  reach_ = output_row_ == nullptr ? OutputReach::elsewhere : reach;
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

void LineReader::rows_ended() {
  echo_row_.row_ended();
  if (output_row_ != nullptr) output_row_->row_ended();
}

const PromptRow& LineReader::row_before() const {
  return reach_ == OutputReach::here ? *output_row_ : echo_row_;
}

void LineReader::take_settings() {
  settings_ = terminal_->settings();
  editor_.set_characters(settings_.characters);
  echo_.take_lf_as_crlf(settings_.lf_is_crlf);
}

void LineReader::begin_line() {
  echoing_ = settings_.echo;
  const std::size_t width = known_width(terminal_->width());
  const bool begun = redraw_ != nullptr && redraw_->begin_line(*this, width);
  if (echoing_ && !begun) view_.begin(width, row_before().column(), echo_);
  gathered_.flush();
}

void LineReader::show(std::size_t cursor, std::size_t same_before) {
  if (!echoing_) return;
  if (view_.start_known()) {
    view_.show(editor_.text(), cursor, echo_, same_before);
  } else {
    redraw_->show_unplaced(*this, cursor, same_before);  // only a redraw begins a line so
  }
}

bool LineReader::edit_line() {
  take_settings();
  begin_line();
  for (;;) {
    const bool full = editor_.text().size() == kLongestLine;
    const Key& key = keys_->next_key(&gathered_, full ? Wait::ahead : Wait::none);
    if (key.event()) {
      act_on_events();
      continue;
    }
    if (key.bytes().empty()) return line_ended(LineEnd::end_of_input);  // a hung-up terminal
    if (key.waited()) bell_rung_ = false;
    const KeyResult result = editor_.press(key);
    // The cursor at the end of a line that has ended, or whose run a signal may end.
    const bool going_on = result.end == LineEnd::none || result.end == LineEnd::end_of_input;
    const bool at_end = !going_on || result.signal != SignalKey::none;
    show(at_end ? editor_.text().size() : editor_.cursor(), editor_.change());
    if (result.end != LineEnd::none) return line_ended(result.end);
    if (result.signal != SignalKey::none) {
      gathered_.flush();
      terminal_->signal_key(result.signal);
      show(editor_.cursor(), kUnchanged);  // the run goes on
    }
    if (result.bell && !bell_rung_) {
      echo_.write("\a");
      bell_rung_ = true;
    }
  }
}

bool LineReader::line_ended(LineEnd end) {
  const std::string_view text = editor_.text();
  switch (end) {
    case LineEnd::line:
      if (echoing_) {
        view_.finish_line(echo_);
        rows_ended();
      }
      deliver(text, true);
      break;
    case LineEnd::text:
      if (echoing_) {
        RowEcho on_the_rows{echo_row_, output_row_};
        view_.laid_out(text, on_the_rows);
        if (view_.finish_text(echo_)) rows_ended();
      }
      deliver(text, false);
      break;
    case LineEnd::none:
    case LineEnd::end_of_input:
      gathered_.flush();
      return false;
  }
  gathered_.flush();  // before the output that follows
  editor_.new_line();
  return true;
}

void LineReader::deliver(std::string_view text, bool line_end) {
  std::copy(text.begin(), text.end(), delivered_.begin());
  delivered_size_ = text.size();
  if (line_end) delivered_[delivered_size_++] = '\n';
  delivered_at_ = 0;
}

void LineReader::act_on_events() {
  const LineEvents events = terminal_->events();
  if (events.continued) take_settings();
  if (redraw_ != nullptr && echoing_ && (events.continued || events.resized)) {
    redraw_->act_on(*this, events);
  }
}

}  // namespace console
