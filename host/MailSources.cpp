/*
 * Turns a stream of given paths into a stream of items, one source at a time. NextItem drains the
 * current producer, then asks NextPath for a path and ProducerFor for the producer that fits it;
 * NextPath in turn drains an open folder walk before it takes another given path. The producers
 * share one context, its read buffer included, so one is destroyed before the next is made.
 */
#include "MailSources.h"

#include <sys/stat.h>
#include <unistd.h>

#include "FileItems.h"
#include "FirstLine.h"
#include "MboxItems.h"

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
  // Device and inode are compared instead of names, so a link to the trace file or a redirected
  // standard input is recognised too.
  const int status =
      path == kStandardInput ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
  if (status != 0 || !traceFiles->Holds(st.st_dev, st.st_ino)) return false;
  traceFiles->metAsSource = true;
  return true;
}

}  // namespace

MailSources::MailSources(std::unique_ptr<ItemSource> paths, SourceContext* context)
    : paths_(std::move(paths)), context_(context) {}

ItemSource::Next MailSources::NextItem(SelectionItem* item, std::string* error) {
  for (;;) {
    if (current_ != nullptr && current_->Next(item)) return Next::kItem;
    // The producer before lets its last copy go with it.
    current_.reset();
    std::string path, reason;
    switch (NextPath(&path, &reason, error)) {
      case PathStep::kPath:
        // This is null when an mbox was refused on opening; the loop then goes on to the next
        // path.
        current_ = ProducerFor(path);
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
  // With these options one path can give no item or many, so the number of paths does not tell the
  // number of items.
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
    SelectionItem given;
    switch (paths_->NextItem(&given, error)) {
      case Next::kItem:
        break;
      case Next::kEnd:
        return PathStep::kEnd;
      case Next::kFailed:
        return PathStep::kFailed;
    }
    *path = std::move(given.label);
    // A path that stat cannot examine counts as no folder and goes on to a producer like a file.
    if (!context_->options.recursive || *path == kStandardInput || !IsFolder(*path))
      return PathStep::kPath;
    walk_ = std::make_unique<FolderWalk>(*path);
  }
}

std::unique_ptr<ItemProducer> MailSources::ProducerFor(const std::string& path) {
  const bool mbox = context_->options.mbox;
  // Tested before a reader is chosen, so that the run does not take in the lines it is writing
  // itself.
  if (IsTraceFile(path, &context_->traceFiles))
    return std::make_unique<RefusedSource>(
        path == kStandardInput ? kStandardInputLabel : path,
        "the trace of this run is written to it; it is not read as mail");
  // The paths of a walk always hold a '/': "-" is only ever the user's.
  if (path == kStandardInput) {
    if (mbox) return MboxStandardInputItems(context_);
    return std::make_unique<StandardInputMessage>(context_);
  }
  if (mbox || (context_->options.mboxByFirstLine && BeginsWithFromLine(path)))
    return MboxFileItems(path, context_);
  return std::make_unique<FileItems>(path, context_);
}
