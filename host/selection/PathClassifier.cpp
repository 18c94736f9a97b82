// SPDX-License-Identifier: MIT
#include "host/selection/PathClassifier.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

const char kStandardInputLabel[] = "standard input";

FirstLine Source::Look() {
  if (look_) return *look_;
  if (reader_ == nullptr) return FirstLine::kUnread;
  char start[kFirstLineLookLength];
  const ssize_t got = reader_->ReadAtStart(start, sizeof(start));
  look_ =
      got < 0 ? FirstLine::kUnread : FirstLineOf(std::string_view(start, static_cast<size_t>(got)));
  return *look_;
}

PathClassifier::PathClassifier(TraceFiles traceFiles, bool standardInputTaken)
    : traceFiles_(std::move(traceFiles)), standardInputTaken_(standardInputTaken) {}

Source PathClassifier::Classify(const SelectionPath& path) {
  Source source;
  source.path_ = path.path;
  source.origin_ = path.origin;
  if (path.origin == SelectionPath::Origin::kStandardInput) {
    source.label_ = kStandardInputLabel;
    ClassifyStandardInput(&source);
  } else {
    source.label_ = path.path;
    ClassifyFile(&source);
  }
  return source;
}

bool PathClassifier::IsTraceNode(const struct stat& st) {
  if (!traceFiles_.Holds(st.st_dev, st.st_ino)) return false;
  traceFiles_.metAsSource = true;
  return true;
}

void PathClassifier::ClassifyStandardInput(Source* source) {
  source->kind_ = Source::Kind::kStandardInput;
  struct stat st;
  if (!traceFiles_.nodes.empty() && ::fstat(STDIN_FILENO, &st) == 0 && IsTraceNode(st)) {
    source->kind_ = Source::Kind::kTraceFile;
    return;
  }
  if (standardInputTaken_) {
    source->refusal_ = "already read; it holds nothing more";
    return;
  }
  standardInputTaken_ = true;
  switch (InputFile::OpenStandardInput(&source->reader_)) {
    case B_OK:
      return;
    case B_BAD_TYPE:
      source->refusal_ = "is a terminal; pipe the mail in, or name its file";
      return;
    default:
      source->refusal_ = "is closed; nothing to read";
      return;
  }
}

void PathClassifier::ClassifyFile(Source* source) {
  // A trace file is a regular file: the guard needs no more than a look at
  // the node, and a file that cannot be opened may be one too.
  struct stat st;
  if (!traceFiles_.nodes.empty() && ::stat(source->path_.c_str(), &st) == 0 && IsTraceNode(st)) {
    source->kind_ = Source::Kind::kTraceFile;
    return;
  }
  // The kind is looked at before the node is opened: a pipe or a device
  // is never opened, so nothing waits on it.
  source->openStatus_ = InputFile::OpenFile(source->path_, &source->reader_);
  source->kind_ = source->openStatus_ == B_OK               ? Source::Kind::kFile
                  : source->openStatus_ == B_IS_A_DIRECTORY ? Source::Kind::kFolder
                                                            : Source::Kind::kNotOpened;
}
