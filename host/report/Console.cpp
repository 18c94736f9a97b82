// SPDX-License-Identifier: MIT
#include "Console.h"

#include <unistd.h>

#include "TraceOutput.h"

namespace {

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

void Console::ShareTerminalWith(TraceOutput& trace) {
  if (progress_->Shown() && trace.SharesTerminalWith(fileno(stream_)))
    trace.BeforeTerminalWrite([this] { progress_->Clear(); });
}

void Console::FinishProgress(int64_t done, int64_t bytes) { progress_->Finish(done, bytes); }

std::string PrintableLabel(const std::string& label) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(label.size());
  for (const char c : label) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      text.push_back(c);
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += "\\x";
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0xf]);
    }
  }
  return text;
}
