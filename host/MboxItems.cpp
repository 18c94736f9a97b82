/*
 * Cuts an mbox, from a file or standard input, into messages and hands each on as a copy. Next
 * starts a fresh copy, FeedToMessageEnd pushes bytes through the splitter into it until a message
 * ends, and TakeMessage checks the result and fills the item. One copy object serves the messages
 * in turn, so an item is good only until the following call. A message that fails a check is told
 * to the notices and skipped; a failed read ends the whole source.
 */
#include "MboxItems.h"

#include "FileItems.h"

MboxItems::MboxItems(std::unique_ptr<SourceReader> reader, std::string label,
                     SourceContext* context)
    : reader_(std::move(reader)),
      label_(std::move(label)),
      context_(context),
      copy_(LineEnds::kCrLfForLineFeedsOnly, context->largestText),
      splitter_(&copy_) {}

bool MboxItems::Next(SelectionItem* item) {
  copy_.Release();
  while (!finished_) {
    if (const status_t status = copy_.Begin(); status != B_OK) {
      context_->notices->Refused(
          label_, std::string("no copy for the add-on could be made: ") + StatusText(status));
      finished_ = true;
      break;
    }
    const Advance advance = FeedToMessageEnd();
    if (advance.readError != B_OK) {
      context_->notices->Refused(MessageLabel(),
                                 std::string("read failed: ") + StatusText(advance.readError) +
                                     "; this message and the rest of the file are not converted");
      finished_ = true;
      break;
    }
    switch (advance.step) {
      case MboxSplitter::Step::kMessageEnded:
        // A refused message gives false here, and the loop goes on with the next one.
        if (TakeMessage(item)) return true;
        break;
      case MboxSplitter::Step::kNotMbox:
        context_->notices->Refused(label_, "not an mbox: it does not begin with a \"From \" line");
        finished_ = true;
        break;
      case MboxSplitter::Step::kEmpty:
        context_->notices->Refused(label_, "empty; no message in it");
        finished_ = true;
        break;
      default:
        finished_ = true;
        break;
    }
  }
  copy_.Release();
  return false;
}

MboxItems::Advance MboxItems::FeedToMessageEnd() {
  std::vector<char>& buffer = context_->buffer;
  for (;;) {
    // Bytes left over from the call before are used first. Should a block of 1000 bytes hold a
    // message end at byte 300, bufferAt_ stays at 300 and the next call goes on there without
    // reading. This needs the shared buffer to be left untouched between calls.
    if (bufferAt_ == bufferEnd_) {
      // The end is remembered because Finish can be due twice: once to close the last message, and
      // again on the following call to learn that none is left.
      if (atEnd_) return {splitter_.Finish(), B_OK};
      const ssize_t got = reader_->Read(buffer.data(), buffer.size());
      // A negative count is the error code itself; Next looks at it before the step.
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

bool MboxItems::TakeMessage(SelectionItem* item) {
  // Decided at the first message that ends, whatever its line ends, so the remark comes at most
  // once for an mbox.
  if (!lineEndsTold_ && splitter_.CrLfSeparator())
    context_->notices->Remark(label_, "an mbox with CR LF line ends; its messages keep them");
  lineEndsTold_ = true;
  const status_t status = copy_.Finish();
  const std::string label = MessageLabel();
  if (status == B_FILE_TOO_LARGE) {
    context_->notices->Refused(label, TooLargeReason(*context_));
  } else if (status != B_OK) {
    context_->notices->Refused(
        label, std::string("no copy for the add-on could be made: ") + StatusText(status));
  } else if (copy_.Size() == 0) {
    context_->notices->Refused(label, "empty message; nothing to convert");
  } else if (copy_.HasNul()) {
    // The add-on would take the text only up to the first NUL byte.
    context_->notices->Refused(label,
                               "holds NUL bytes, which would cut its text short; not "
                               "converted");
  } else {
    if (splitter_.EndedMidLine())
      context_->notices->Remark(label,
                                "the file ends inside this message, in the middle of a line; "
                                "converted as it stands");
    item->ref = entry_ref(copy_.Path().c_str());
    item->label = label;
    item->bytes = copy_.Size();
    // Counts the bytes fed to the splitter, not those read ahead into the buffer: with 1000 read
    // and 300 used, this says 300, so the share done is not overstated.
    item->sourceRead = consumed_;
    item->sourceSize = reader_->Size();
    return true;
  }
  return false;
}

std::string MboxItems::MessageLabel() const {
  return label_ + ", message " + std::to_string(splitter_.MessageNumber());
}

std::unique_ptr<ItemProducer> MboxFileItems(const std::string& path, SourceContext* context) {
  std::unique_ptr<SourceReader> reader;
  const status_t status = SourceReader::OpenFile(path, &reader);
  if (status == B_IS_A_DIRECTORY) {
    context->notices->Remark(path, "a folder, handed as it is; -r converts the files under it");
    return std::make_unique<AsItIs>(path, -1);
  }
  if (status != B_OK) {
    context->notices->Refused(
        path, status == B_BAD_TYPE ? "not a regular file; no mbox read" : StatusText(status));
    // Null means no items: the loop that asked takes the next path.
    return nullptr;
  }
  return std::make_unique<MboxItems>(std::move(reader), path, context);
}

std::unique_ptr<ItemProducer> MboxStandardInputItems(SourceContext* context) {
  std::unique_ptr<SourceReader> reader = TakeStandardInput(context);
  if (reader == nullptr) return nullptr;
  return std::make_unique<MboxItems>(std::move(reader), kStandardInputLabel, context);
}
