// SPDX-License-Identifier: MIT
#include "host/selection/MailSources.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/desktop/FirstLine.h"
#include "host/selection/FileItems.h"
#include "host/selection/MboxItems.h"

namespace {

constexpr char kStandardInput[] = "-";

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the source `path` ("-": standard input) is a file the trace is
// written to, which is then met as a source.
bool IsTraceFile(const std::string& path, TraceFiles* traceFiles) {
  if (traceFiles->nodes.empty()) return false;
  struct stat st;
  const int status =
      path == kStandardInput ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
  if (status != 0 || !traceFiles->Holds(st.st_dev, st.st_ino)) return false;
  traceFiles->metAsSource = true;
  return true;
}

}  // namespace

MailSources::MailSources(std::unique_ptr<PathSource> paths, ReadingContext* context)
    : paths_(std::move(paths)), context_(context) {}

ItemSource::Next MailSources::NextItem(SelectionItem* item, std::string* error) {
  for (;;) {
    if (current_ != nullptr && current_->NextItem(item, error) == Next::kItem) return Next::kItem;
    // The items of the path before let their last copy go with them.
    current_.reset();
    std::string path, reason;
    switch (NextPath(&path, &reason, error)) {
      case PathStep::kPath:
        current_ = ItemsOf(
            path, walk_ != nullptr ? FileItems::Found::kInFolder : FileItems::Found::kNamed);
        break;
      case PathStep::kUnreadable:
        RefuseItem(path, reason, item);
        return Next::kItem;
      case PathStep::kEnd:
        return Next::kEnd;
      case PathStep::kFailed:
        return Next::kFailed;
    }
  }
}

std::optional<int64_t> MailSources::Count() const {
  if (context_->options.mbox || context_->options.mboxByFirstLine || context_->options.recursive)
    return std::nullopt;
  return paths_->Count();
}

MailSources::PathStep MailSources::NextPath(std::string* path, std::string* reason,
                                            std::string* error) {
  for (;;) {
    if (walk_ != nullptr) {
      switch (walk_->Next(path, reason)) {
        case FolderWalk::Step::kFile:
          return PathStep::kPath;
        case FolderWalk::Step::kUnreadable:
          return PathStep::kUnreadable;
        case FolderWalk::Step::kEnd:
          walk_.reset();
          break;
      }
    }
    switch (paths_->NextPath(path, error)) {
      case PathSource::Next::kPath:
        break;
      case PathSource::Next::kEnd:
        return PathStep::kEnd;
      case PathSource::Next::kFailed:
        return PathStep::kFailed;
    }
    if (!context_->options.recursive || *path == kStandardInput || !IsFolder(*path))
      return PathStep::kPath;
    walk_ = std::make_unique<FolderWalk>(*path);
  }
}

std::unique_ptr<ItemSource> MailSources::ItemsOf(const std::string& path, FileItems::Found found) {
  const bool mbox = context_->options.mbox;
  if (IsTraceFile(path, &context_->traceFiles))
    return std::make_unique<RefusedSource>(
        path == kStandardInput ? kStandardInputLabel : path,
        "the trace of this run is written to it; it is not read as mail");
  // The paths of a walk always hold a '/': "-" is only ever the user's.
  const bool standardInput = path == kStandardInput;
  const bool asMbox =
      mbox || (!standardInput && context_->options.mboxByFirstLine && BeginsWithFromLine(path));
  // Once an mbox or standard input is in the selection, the run counts
  // messages rather than files.
  if (asMbox || standardInput) context_->countsMessages = true;
  if (standardInput) {
    if (mbox) return MboxStandardInputItems(context_);
    return std::make_unique<StandardInputMessage>(context_);
  }
  if (asMbox) return MboxFileItems(path, context_);
  return std::make_unique<FileItems>(path, context_, found);
}
