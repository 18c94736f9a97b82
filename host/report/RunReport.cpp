// SPDX-License-Identifier: MIT
#include "host/report/RunReport.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "host/report/NumberText.h"

namespace {

// What the failure lines may take in memory before they go to a file.
constexpr size_t kLinesHeldInMemory = 1 << 20;

// Says each line of `lines`, which holds whole lines.
void SayLines(const std::string& lines, Console& console) {
  for (size_t at = 0, end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    console.Say(lines.substr(at, end - at));
  }
}

void SaySpilledLines(FILE* spill, Console& console) {
  fflush(spill);
  rewind(spill);
  char* line = nullptr;
  size_t capacity = 0;
  for (ssize_t got; (got = getline(&line, &capacity, spill)) > 0;)
    console.Say(std::string(line, static_cast<size_t>(got) - (line[got - 1] == '\n')));
  free(line);
}

}  // namespace

RunReport::RunReport(std::string inboxFolder) : inboxFolder_(std::move(inboxFolder)) {}

RunReport::~RunReport() {
  if (spill_ != nullptr) fclose(spill_);
}

void RunReport::NotConverted(const std::string& label, const std::string& reason) {
  ++notConverted_;
  if (first_.size() < kFirstKept) first_.push_back(PrintableLabel(label) + ": " + reason);
  lines_ += PrintableLabel(label) + ": " + reason + "\n";
  if (lines_.size() < kLinesHeldInMemory || spillRefused_) return;
  // Without a temporary file the lines stay in memory: the report is
  // worth more than the memory.
  if (spill_ == nullptr) spill_ = tmpfile();
  if (spill_ == nullptr) return;
  const long before = ftell(spill_);
  if (fwrite(lines_.data(), 1, lines_.size(), spill_) == lines_.size() && fflush(spill_) == 0) {
    lines_.clear();
    return;
  }
  // A file that takes no more (a full disk, a file size limit) keeps the
  // lines it took whole, and no part of these: they stay in memory, with
  // all that follow.
  clearerr(spill_);
  if (before >= 0 && ::ftruncate(fileno(spill_), before) == 0) fseek(spill_, before, SEEK_SET);
  spillRefused_ = true;
}

void RunReport::Print(Console& console) const {
  console.Say(GroupedNumber(converted_) + " of " + GroupedNumber(Total()) +
              (messages_ ? " messages" : "") + " converted into " + PrintableLabel(inboxFolder_));
  if (spill_ != nullptr) SaySpilledLines(spill_, console);
  SayLines(lines_, console);
}
