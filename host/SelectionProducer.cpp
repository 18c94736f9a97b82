/*
 * Chains the given files into one run of items: Next drains the current producer, NextPath finds
 * the following path, from an open folder walk first, and ProducerFor picks how to read it. The
 * producers work through the one context_ filled in the constructor, so they share its buffer,
 * counts and notices.
 */
#include "SelectionProducer.h"

#include <sys/stat.h>

#include "FileItems.h"
#include "MboxItems.h"

namespace {

constexpr char kStandardInput[] = "-";

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

SelectionProducer::SelectionProducer(std::vector<std::string> files, const ReadingOptions& options,
                                     bool standardInputTaken, SourceNotices* notices,
                                     int64_t largestText)
    : files_(std::move(files)) {
  context_.options = options;
  context_.notices = notices;
  context_.largestText = largestText;
  context_.standardInputTaken = standardInputTaken;
}

bool SelectionProducer::Next(SelectionItem* item) {
  for (;;) {
    if (current_ != nullptr && current_->Next(item)) return true;
    // The producer before lets its last copy go with it.
    current_.reset();
    std::string path;
    if (!NextPath(&path)) return false;
    // A null producer, from an mbox that could not be opened, is passed over by the test above.
    current_ = ProducerFor(path);
  }
}

bool SelectionProducer::NextPath(std::string* path) {
  if (walk_ != nullptr && walk_->Next(path)) return true;
  walk_.reset();
  while (nextFile_ < files_.size()) {
    const std::string& file = files_[nextFile_++];
    if (context_.options.recursive && file != kStandardInput && IsFolder(file)) {
      walk_ = std::make_unique<FolderWalk>(file, context_.notices);
      // The first path is asked for at once, so a folder that yields none is dropped here and the
      // next given file is tried.
      if (walk_->Next(path)) return true;
      walk_.reset();
      continue;
    }
    *path = file;
    return true;
  }
  return false;
}

std::unique_ptr<ItemProducer> SelectionProducer::ProducerFor(const std::string& path) {
  const bool mbox = context_.options.mbox;
  // The paths of a walk always hold a '/': "-" is only ever the user's.
  if (path == kStandardInput) {
    if (mbox) return MboxStandardInputItems(&context_);
    return std::make_unique<StandardInputMessage>(&context_);
  }
  if (mbox) return MboxFileItems(path, &context_);
  return std::make_unique<FileItems>(path, &context_);
}
