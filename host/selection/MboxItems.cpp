// SPDX-License-Identifier: MIT
#include "host/selection/MboxItems.h"

#include "host/report/OutcomeRecorder.h"
#include "host/selection/FileItems.h"

MboxItems::MboxItems(std::unique_ptr<InputFile> reader, std::string label, ReadingContext* context)
    : reader_(std::move(reader)),
      label_(std::move(label)),
      context_(context),
      copy_(LineEnds::kCrLfForLineFeedsOnly, context->largestText),
      splitter_(&copy_) {
  ++context->hints.mboxSources;
}

ItemSource::Next MboxItems::NextItem(SelectionItem* item, std::string*) {
  copy_.Release();
  if (finished_) return Next::kEnd;
  if (const status_t status = copy_.Begin(); status != B_OK) {
    finished_ = true;
    RefuseItem(label_, CopyFailure(status), item);
    return Next::kItem;
  }
  const Advance advance = FeedToMessageEnd();
  if (advance.readError != B_OK) {
    finished_ = true;
    copy_.Release();
    RefuseItem(splitter_.MessageNumber() > 0 ? MessageLabel() : label_,
               std::string("read failed: ") + StatusText(advance.readError) +
                   "; this message and the rest of the file are not converted",
               item);
    return Next::kItem;
  }
  switch (advance.step) {
    case MboxSplitter::Step::kMessageEnded:
      TakeMessage(item);
      return Next::kItem;
    case MboxSplitter::Step::kNotMbox:
      ++context_->hints.notMbox;
      RefuseItem(label_, "not an mbox: it does not begin with a \"From \" line", item);
      break;
    case MboxSplitter::Step::kEmpty:
      RefuseItem(label_, "empty; no message in it", item);
      break;
    default:  // the last message was ended before
      finished_ = true;
      copy_.Release();
      return Next::kEnd;
  }
  finished_ = true;
  copy_.Release();
  return Next::kItem;
}

MboxItems::Advance MboxItems::FeedToMessageEnd() {
  std::vector<char>& buffer = context_->buffer;
  for (;;) {
    if (bufferAt_ == bufferEnd_) {
      if (atEnd_) return {splitter_.Finish(), B_OK};
      const ssize_t got = reader_->Read(buffer.data(), buffer.size());
      if (got < 0) return {MboxSplitter::Step::kNeedMore, static_cast<status_t>(got)};
      atEnd_ = got == 0;
      bufferAt_ = 0;
      bufferEnd_ = static_cast<size_t>(got);
      continue;
    }
    size_t taken = 0;
    const MboxSplitter::Step step =
        splitter_.Feed(buffer.data() + bufferAt_, bufferEnd_ - bufferAt_, &taken);
    bufferAt_ += taken;
    consumed_ += static_cast<int64_t>(taken);
    if (step != MboxSplitter::Step::kNeedMore) return {step, B_OK};
  }
}

void MboxItems::TakeMessage(SelectionItem* item) {
  if (!lineEndsTold_ && splitter_.CrLfSeparator())
    context_->remarks->Remark(label_, "an mbox with CR LF line ends; its messages keep them");
  lineEndsTold_ = true;
  const status_t status = copy_.Finish();
  const std::string label = MessageLabel();
  if (copy_.OverLimit()) {
    RefuseItem(label, TooLargeReason(*context_), item);
  } else if (status != B_OK) {
    RefuseItem(label, CopyFailure(status), item);
  } else if (copy_.Size() == 0) {
    RefuseItem(label, "empty message; nothing to convert", item);
  } else if (copy_.HasNul()) {
    // The add-on would take the text only up to the first NUL byte.
    RefuseItem(label, "holds NUL bytes, which would cut its text short", item);
  } else {
    if (splitter_.EndedMidLine())
      context_->remarks->Remark(label,
                                "the file ends inside this message, in the middle of a line; "
                                "converted as it stands");
    *item = SelectionItem();
    item->ref = entry_ref(copy_.Path().c_str());
    item->label = label;
    item->size = copy_.Size();
  }
  // A refused message keeps its place in the mbox, for the progress too.
  item->messageNumber = splitter_.MessageNumber();
  item->sourceRead = consumed_;
  item->sourceSize = reader_->Size();
  if (!item->refusal.empty()) copy_.Release();
}

std::string MboxItems::MessageLabel() const {
  return label_ + ", message " + std::to_string(splitter_.MessageNumber());
}

std::unique_ptr<ItemSource> MboxFileItems(const std::string& path, ReadingContext* context) {
  std::unique_ptr<InputFile> reader;
  const status_t status = InputFile::OpenFile(path, &reader);
  if (status == B_IS_A_DIRECTORY) {
    // Handed as it is, like any folder without -r: the report says what
    // it is.
    ++context->hints.folders;
    return std::make_unique<AsItIs>(path, -1);
  }
  if (status != B_OK) {
    ItemFailure failure;
    failure.step = FailedStep::kOpen;
    failure.status = status;
    return std::make_unique<RefusedSource>(path, FailureInWords(failure));
  }
  return std::make_unique<MboxItems>(std::move(reader), path, context);
}

std::unique_ptr<ItemSource> MboxStandardInputItems(ReadingContext* context) {
  std::string refusal;
  std::unique_ptr<InputFile> reader = TakeStandardInput(context, &refusal);
  if (reader == nullptr) return std::make_unique<RefusedSource>(kStandardInputLabel, refusal);
  return std::make_unique<MboxItems>(std::move(reader), kStandardInputLabel, context);
}
