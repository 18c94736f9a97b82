#include "RunReport.h"

#include <unistd.h>

#include <utility>

#include "DisplayText.h"
#include "NumberText.h"

namespace {

// What the failure lines may take in memory before they go to a file.
constexpr size_t kLinesHeldInMemory = 1 << 20;

void CopyStream(FILE* from, FILE* to) {
  char block[1 << 14];
  rewind(from);
  size_t got;
  while ((got = fread(block, 1, sizeof(block), from)) > 0) fwrite(block, 1, got, to);
}

}  // namespace

RunReport::RunReport(std::string inboxFolder) : inboxFolder_(std::move(inboxFolder)) {}

RunReport::~RunReport() {
  if (spill_ != nullptr) fclose(spill_);
}

void RunReport::NotConverted(const std::string& label, const std::string& reason) {
  ++notConverted_;
  if (first_.size() < kFirstKept) first_.push_back(PrintableLabel(label) + ": " + reason);
  lines_ += "inbox-import: " + PrintableLabel(label) + ": " + reason + "\n";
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

void RunReport::Print(FILE* stream) const {
  fprintf(stream, "inbox-import: %s of %s converted into %s\n", GroupedNumber(converted_).c_str(),
          GroupedNumber(Total()).c_str(), PrintableLabel(inboxFolder_).c_str());
  if (spill_ != nullptr) {
    fflush(spill_);
    CopyStream(spill_, stream);
  }
  fwrite(lines_.data(), 1, lines_.size(), stream);
  fflush(stream);
}

std::string PrintableLabel(const std::string& label) { return ShownText(label); }
