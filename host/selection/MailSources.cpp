// SPDX-License-Identifier: MIT
#include "host/selection/MailSources.h"

#include "host/report/OutcomeRecorder.h"
#include "host/selection/FileItems.h"
#include "host/selection/MboxItems.h"

MailSources::MailSources(std::unique_ptr<PathSource> paths, PathClassifier& classifier,
                         ItemReading reading)
    : paths_(std::move(paths)), classifier_(classifier), reading_(reading) {}

Streamed<SelectionItem> MailSources::NextItem() {
  for (;;) {
    if (current_ != nullptr) {
      Streamed<SelectionItem> item = current_->NextItem();
      if (!item.AtEnd()) return item;
    }
    // The items of the path before let their last copy go with them.
    current_.reset();
    Streamed<std::unique_ptr<ItemSource>> next = NextFromPaths();
    if (!next.IsItem())
      return next.Failed() ? Done::Not(next.Why()) : Streamed<SelectionItem>::End();
    current_ = next.Take();
  }
}

std::optional<int64_t> MailSources::Count() const {
  const ReadingOptions& options = reading_.options;
  if (options.mbox || options.mboxByFirstLine || options.recursive) return std::nullopt;
  return paths_->Count();
}

Streamed<std::unique_ptr<ItemSource>> MailSources::NextFromPaths() {
  for (;;) {
    SelectionPath path;
    if (walk_ != nullptr) {
      Streamed<FolderWalk::Found> found = walk_->Next();
      if (found.IsItem()) {
        if (!found.Item().unread.empty())
          return std::unique_ptr<ItemSource>(
              std::make_unique<RefusedSource>(found.Item().path, found.Item().unread));
        path = {found.Take().path, SelectionPath::Origin::kInFolder};
      } else {
        walk_.reset();
      }
    }
    if (walk_ == nullptr) {
      Streamed<SelectionPath> named = paths_->NextPath();
      if (named.Failed()) return Done::Not(named.Why());
      if (named.AtEnd()) return Streamed<std::unique_ptr<ItemSource>>::End();
      path = named.Take();
    }
    Source source = classifier_.Classify(path);
    // A folder named with -r stands for the files under it; one found in a
    // walk (put there since it was listed) is handed as it is.
    if (source.GetKind() == Source::Kind::kFolder && reading_.options.recursive &&
        path.origin == SelectionPath::Origin::kNamed) {
      walk_ = std::make_unique<FolderWalk>(path.path);
      continue;
    }
    return ItemsOf(std::move(source));
  }
}

std::unique_ptr<ItemSource> MailSources::ItemsOf(Source source) {
  const ReadingOptions& options = reading_.options;
  switch (source.GetKind()) {
    case Source::Kind::kTraceFile:
      return std::make_unique<RefusedSource>(
          source.Label(), "the trace of this run is written to it; it is not read as mail");
    case Source::Kind::kStandardInput:
      return StandardInputItems(std::move(source));
    case Source::Kind::kFolder:
    case Source::Kind::kNotOpened:
      return NotOpenedItems(source);
    case Source::Kind::kFile:
      break;
  }
  const bool asMbox =
      options.mbox || (options.mboxByFirstLine && source.Look() == FirstLine::kEnvelopeLine);
  if (!asMbox) return std::make_unique<FileItems>(std::move(source), reading_);
  // Once an mbox is in the selection, the run counts messages rather than
  // files.
  reading_.tally.countsMessages = true;
  const std::string label = source.Label();
  return std::make_unique<MboxItems>(source.TakeReader(), label, reading_);
}

std::unique_ptr<ItemSource> MailSources::StandardInputItems(Source source) {
  // Standard input's message, or messages, are counted as messages.
  reading_.tally.countsMessages = true;
  if (!source.Refusal().empty())
    return std::make_unique<RefusedSource>(kStandardInputLabel, source.Refusal());
  if (reading_.options.mbox)
    return std::make_unique<MboxItems>(source.TakeReader(), kStandardInputLabel, reading_);
  return std::make_unique<StandardInputMessage>(source.TakeReader(), reading_);
}

std::unique_ptr<ItemSource> MailSources::NotOpenedItems(const Source& source) {
  // A folder is handed as it is, with --mbox too: the report says what it
  // is, and a hint names -r.
  if (source.GetKind() == Source::Kind::kFolder) ++reading_.tally.hints.folders;
  // With --mbox the host reads the file itself, so it names what stopped
  // it; otherwise the add-on's attempt does.
  if (!reading_.options.mbox || source.GetKind() == Source::Kind::kFolder)
    return std::make_unique<AsItIs>(source.Path(), -1);
  ItemFailure failure;
  failure.step = FailedStep::kOpen;
  failure.status = source.OpenStatus();
  return std::make_unique<RefusedSource>(source.Path(), FailureInWords(failure));
}
