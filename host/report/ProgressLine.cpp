// SPDX-License-Identifier: MIT
#include "host/report/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

#include "host/report/NumberText.h"

namespace {

// Turns running counts into one line of text and redraws it in place. Update passes each state to
// the follower, then calls Draw if the next drawing is due; Draw takes its wording from
// ProgressText and records what now stands on the line, which Clear and later drawings rely on.
// Finish draws without regard to the interval.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "0:05", "12:34", "1:02:03".
std::string Duration(double seconds) {
  // Rounded before it is split, so no part reads 60: 59.6 seconds gives 60, shown as "1:00".
  const int64_t whole = seconds > 0 ? static_cast<int64_t>(std::llround(seconds)) : 0;
  const int64_t hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
  char text[48];
  if (hours > 0)
    snprintf(text, sizeof(text), "%lld:%02lld:%02lld", static_cast<long long>(hours),
             static_cast<long long>(minutes), static_cast<long long>(rest));
  else
    snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(minutes),
             static_cast<long long>(rest));
  return text;
}

// The terminal's width, or 0 when it cannot be told.
size_t TerminalColumns(FILE* stream) {
  struct winsize size;
  if (::ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

std::string ProgressText(const ProgressState& state) {
  std::string text = GroupedNumber(state.done);
  if (state.total) text += " of " + GroupedNumber(*state.total);
  text += state.messages ? " messages" : " files";
  if (state.share && !state.finished) {
    // Held to 0 to 1, then cut down rather than rounded: 0.999 shows 99%, and 100% needs the full
    // share.
    const double share = *state.share < 0 ? 0 : *state.share > 1 ? 1 : *state.share;
    text += "  " + std::to_string(static_cast<int>(share * 100)) + "% of the mbox";
  }
  const double seconds = state.seconds > 0 ? state.seconds : 0;
  // An average over the whole run. With 50 of 200 items done in 10 seconds it is 5, and the 150
  // left take "0:30"; at zero seconds it stays 0, which also keeps the time left out.
  const double perSecond = seconds > 0 ? state.done / seconds : 0;
  const double mebibytesPerSecond = seconds > 0 ? state.bytes / seconds / (1 << 20) : 0;
  text += "  " + GroupedNumber(std::llround(perSecond)) + " msg/s";
  char mebibytes[32];
  snprintf(mebibytes, sizeof(mebibytes), "  %.1f MiB/s", mebibytesPerSecond);
  text += mebibytes;
  if (state.finished) {
    text += "  " + Duration(seconds) + " in all";
  } else if (state.total && perSecond > 0) {
    const int64_t left = *state.total > state.done ? *state.total - state.done : 0;
    text += "  " + Duration(left / perSecond) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(FILE* stream, Drawing drawing, std::optional<int64_t> total, Now now)
    : stream_(stream),
      drawing_(drawing),
      now_(now),
      total_(total),
      start_(now_()),
      nextDrawing_(start_ + kRedrawInterval) {}

void ProgressLine::Update(int64_t done, int64_t bytes) {
  if (follower_) {
    ProgressState state;
    state.done = done;
    state.total = total_;
    state.bytes = bytes;
    state.share = share_;
    follower_(state);
  }
  if (drawing_ == Drawing::kNone) return;
  const Clock::time_point now = now_();
  if (now < nextDrawing_) return;
  nextDrawing_ = now + kRedrawInterval;
  Draw(done, bytes, false);
}

void ProgressLine::Draw(int64_t done, int64_t bytes, bool finished) {
  ProgressState state;
  state.done = done;
  state.total = total_;
  state.bytes = bytes;
  state.share = share_;
  state.seconds = std::chrono::duration<double>(now_() - start_).count();
  state.finished = finished;
  state.messages = messages_ != nullptr && *messages_;
  std::string text = ProgressText(state);
  if (drawing_ == Drawing::kTerminal) {
    // A line wider than the terminal would wrap, and the carriage return
    // would then go back to its second half only.
    const size_t columns = TerminalColumns(stream_);
    // With 80 columns a text of 80 or more is cut to 79; an unknown width (0) leaves it whole.
    if (columns > 1 && text.size() >= columns) text.resize(columns - 1);
    fprintf(stream_, "\r%s\033[K", text.c_str());
  } else {
    // No erase sequence is used here, so spaces cover the longer state before: a length of 60,
    // then 55, adds 5.
    const size_t blank = drawnLength_ > text.size() ? drawnLength_ - text.size() : 0;
    fprintf(stream_, "\r%s%*s", text.c_str(), static_cast<int>(blank), "");
  }
  fflush(stream_);
  drawn_ = true;
  drawnLength_ = text.size();
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  // Outside a terminal the newline leaves the drawn state standing, and the next words start below
  // it.
  fputs(drawing_ == Drawing::kTerminal ? "\r\033[K" : "\n", stream_);
  fflush(stream_);
  drawn_ = false;
  drawnLength_ = 0;
}

void ProgressLine::Finish(int64_t done, int64_t bytes) {
  if (drawing_ == Drawing::kNone) return;
  if (!total_) total_ = done;
  Draw(done, bytes, true);
  fputc('\n', stream_);
  fflush(stream_);
  // A Clear after the end then writes nothing and leaves the final line standing.
  drawn_ = false;
}
