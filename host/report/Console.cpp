// SPDX-License-Identifier: MIT
#include "host/report/Console.h"

#include <unistd.h>

#include "common/DisplayText.h"

namespace {

// Puts the program's words on one stream, flushed at once, after taking any drawn progress line
// away. The progress line object is there from construction, drawing nothing until ShowProgress
// replaces it, so the other methods need no null check.
constexpr char kProgramName[] = "inbox-import: ";

}  // namespace

Console::Console(FILE* stream)
    : stream_(stream),
      progress_(
          std::make_unique<ProgressLine>(stream, ProgressLine::Drawing::kNone, std::nullopt)) {}

void Console::Say(const std::string& text) {
  progress_->Clear();
  std::string line = kProgramName + text + "\n";
  fwrite(line.data(), 1, line.size(), stream_);
  fflush(stream_);
}

void Console::Write(const std::string& text) {
  progress_->Clear();
  fwrite(text.data(), 1, text.size(), stream_);
  fflush(stream_);
}

void Console::Remark(const std::string& label, const std::string& remark) {
  Say(PrintableLabel(label) + ": " + remark);
}

void Console::ShowProgress(ProgressLine::Drawing drawing, std::optional<int64_t> total) {
  progress_ = std::make_unique<ProgressLine>(stream_, drawing, total);
}

// Shown is asked only here, so this has no effect before ShowProgress. The hook captures this
// Console, which must outlive its use, and finds the current progress line on each run.
void Console::ShareTerminalWith(TerminalWriter& trace) {
  if (progress_->Shown() && trace.SharesTerminalWith(fileno(stream_)))
    trace.BeforeTerminalWrite([this] { progress_->Clear(); });
}

void Console::FinishProgress(int64_t done, int64_t bytes) { progress_->Finish(done, bytes); }

std::string PrintableLabel(const std::string& label) { return ShownText(label); }
