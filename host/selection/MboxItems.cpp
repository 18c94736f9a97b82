// SPDX-License-Identifier: MIT
#include "host/selection/MboxItems.h"

#include "host/report/OutcomeRecorder.h"
#include "host/selection/FileItems.h"

// Turns one mbox into items on demand: each NextItem begins a fresh copy, then feeds the read
// buffer to the splitter, which writes into copy_ until it reports a message's end. The unfed rest
// of the buffer is kept between calls, so nothing else may write to that shared buffer until this
// mbox is done. Once finished_ is set, each later call gives the end.
MboxItems::MboxItems(std::unique_ptr<InputFile> reader, std::string label, ItemReading reading)
    : reader_(std::move(reader)),
      label_(std::move(label)),
      reading_(reading),
      copy_(LineEnds::kCrLfForLineFeedsOnly, reading.options.largestText),
      splitter_(&copy_) {
  ++reading.tally.hints.mboxSources;
}

Streamed<SelectionItem> MboxItems::NextItem() {
  // The item given last refers to this copy by its path, so the caller must be done with it before
  // asking for the next.
  copy_.Release();
  if (finished_) return Streamed<SelectionItem>::End();
  if (const status_t status = copy_.Begin(); status != B_OK) {
    finished_ = true;
    return RefusedItem(label_, CopyFailure(status));
  }
  const Advance advance = FeedToMessageEnd();
  if (advance.readError != B_OK) {
    finished_ = true;
    copy_.Release();
    // Number 0 means that the first "From " has not been seen whole, so there is no message to
    // name yet.
    return RefusedItem(splitter_.MessageNumber() > 0 ? MessageLabel() : label_,
                       std::string("read failed: ") + StatusText(advance.readError) +
                           "; this message and the rest of the file are not converted");
  }
  if (advance.step == MboxSplitter::Step::kMessageEnded) return TakeMessage();
  finished_ = true;
  copy_.Release();
  switch (advance.step) {
    case MboxSplitter::Step::kNotMbox:
      ++reading_.tally.hints.notMbox;
      return RefusedItem(label_, "not an mbox: it does not begin with a \"From \" line");
    case MboxSplitter::Step::kEmpty:
      return RefusedItem(label_, "empty; no message in it");
    default:  // the last message was ended before
      return Streamed<SelectionItem>::End();
  }
}

MboxItems::Advance MboxItems::FeedToMessageEnd() {
  std::vector<char>& buffer = reading_.buffer;
  for (;;) {
    if (bufferAt_ == bufferEnd_) {
      // A read of 0 bytes leaves the buffer empty and comes round to here, where the splitter ends
      // the last message.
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
    // The splitter stops right after the "From " of the next message. With 4096 bytes unfed and
    // that line beginning at offset 100, taken is 105 and 3991 bytes wait for the next call.
    bufferAt_ += taken;
    consumed_ += static_cast<int64_t>(taken);
    if (step != MboxSplitter::Step::kNeedMore) return {step, B_OK};
  }
}

SelectionItem MboxItems::TakeMessage() {
  if (!lineEndsTold_ && splitter_.CrLfSeparator())
    reading_.remarks.Remark(label_, "an mbox with CR LF line ends; its messages keep them");
  lineEndsTold_ = true;
  const status_t status = copy_.Finish();
  const std::string label = MessageLabel();
  SelectionItem item;
  // Asked before the status, so that a copy over the limit is reported as too large whatever
  // Finish returned.
  if (copy_.OverLimit()) {
    item = RefusedItem(label, TooLargeReason(reading_.options));
  } else if (status != B_OK) {
    item = RefusedItem(label, CopyFailure(status));
  } else if (copy_.Size() == 0) {
    item = RefusedItem(label, "empty message; nothing to convert");
  } else if (copy_.HasNul()) {
    // The add-on would take the text only up to the first NUL byte.
    item = RefusedItem(label, "holds NUL bytes, which would cut its text short");
  } else {
    // Set by the splitter's Finish alone, so this can only be the last message.
    if (splitter_.EndedMidLine())
      reading_.remarks.Remark(label,
                              "the file ends inside this message, in the middle of a line; "
                              "converted as it stands");
    item.ref = entry_ref(copy_.Path().c_str());
    item.label = label;
    item.size = copy_.Size();
  }
  // A refused message keeps its place in the mbox, for the progress too.
  item.messageNumber = splitter_.MessageNumber();
  item.sourceRead = consumed_;
  item.sourceSize = reader_->Size();
  if (!item.refusal.empty()) copy_.Release();
  return item;
}

std::string MboxItems::MessageLabel() const {
  return label_ + ", message " + std::to_string(splitter_.MessageNumber());
}
