#include "FileItems.h"

#include "SourceLook.h"

const char kStandardInputLabel[] = "standard input";

namespace {

std::string ReadFailure(status_t status) {
  return std::string("read failed: ") + StatusText(status);
}

std::string CopyFailure(status_t status) {
  return std::string("no copy for the add-on could be made: ") + StatusText(status);
}

void CountHints(const SourceLook& look, const ReadingOptions& options, HintCounts* hints) {
  if (!options.crlf && look.LineFeedsOnly()) ++hints->lineFeedsOnly;
  if (!options.mbox && look.LooksLikeMbox()) ++hints->mboxLooks;
}

void FillFromCopy(const MessageCopy& copy, const std::string& label, int64_t sourceRead,
                  int64_t sourceSize, SelectionItem* item) {
  item->ref = entry_ref(copy.Path().c_str());
  item->label = label;
  item->bytes = copy.Size();
  item->sourceRead = sourceRead;
  item->sourceSize = sourceSize;
}

}  // namespace

std::string TooLargeReason(const SourceContext& context) {
  return "over the size limit of " + std::to_string(context.largestText) +
         " bytes of text; not converted";
}

std::unique_ptr<SourceReader> TakeStandardInput(SourceContext* context) {
  std::unique_ptr<SourceReader> reader;
  if (context->standardInputTaken) {
    context->notices->Refused(kStandardInputLabel, "already read; it holds nothing more");
    return nullptr;
  }
  context->standardInputTaken = true;
  switch (SourceReader::OpenStandardInput(&reader)) {
    case B_OK:
      return reader;
    case B_BAD_TYPE:
      context->notices->Refused(kStandardInputLabel,
                                "is a terminal; pipe the mail in, or name its file");
      return nullptr;
    default:
      context->notices->Refused(kStandardInputLabel, "is closed; nothing to read");
      return nullptr;
  }
}

bool AsItIs::Next(SelectionItem* item) {
  if (given_) return false;
  given_ = true;
  item->ref = entry_ref(path_.c_str());
  item->label = path_;
  item->bytes = item->sourceRead = item->sourceSize = size_;
  return true;
}

FileItems::FileItems(std::string path, SourceContext* context)
    : path_(std::move(path)),
      context_(context),
      copy_(LineEnds::kCrLfForLineFeedsOnly, context->largestText) {}

bool FileItems::Next(SelectionItem* item) {
  copy_.Release();
  if (given_) return false;
  given_ = true;
  std::unique_ptr<SourceReader> reader;
  const status_t status = SourceReader::OpenFile(path_, &reader);
  if (status == B_IS_A_DIRECTORY)
    context_->notices->Remark(path_, "a folder, handed as it is; -r converts the files under it");
  else if (status != B_OK && status != B_BAD_TYPE)
    context_->notices->Remark(path_, std::string(StatusText(status)) + "; handed as it is");
  if (status != B_OK) {
    HandAsItIs(item, -1);
    return true;
  }
  if (reader->Size() == 0) {
    context_->notices->Remark(path_, "empty file");
    HandAsItIs(item, 0);
    return true;
  }
  if (context_->options.crlf) return CopyWithCrLf(*reader, item);
  Look(*reader);
  HandAsItIs(item, reader->Size());
  return true;
}

void FileItems::HandAsItIs(SelectionItem* item, int64_t size) const {
  item->ref = entry_ref(path_.c_str());
  item->label = path_;
  item->bytes = item->sourceRead = item->sourceSize = size;
}

void FileItems::Look(SourceReader& reader) {
  SourceLook look;
  std::vector<char>& buffer = context_->buffer;
  // A file that cannot be read to its end gets no hint; the add-on reads
  // it for itself.
  for (ssize_t got; !look.Decided() && (got = reader.Read(buffer.data(), buffer.size())) > 0;)
    look.Feed(buffer.data(), static_cast<size_t>(got));
  CountHints(look, context_->options, &context_->hints);
}

bool FileItems::CopyWithCrLf(SourceReader& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK) {
    context_->notices->Refused(path_, CopyFailure(status));
    return false;
  }
  SourceLook look;
  std::vector<char>& buffer = context_->buffer;
  int64_t read = 0;
  while (!(copy_.HasCarriageReturn() && look.Decided())) {
    const ssize_t got = reader.Read(buffer.data(), buffer.size());
    if (got < 0) {
      context_->notices->Refused(path_, ReadFailure(static_cast<status_t>(got)));
      return false;
    }
    if (got == 0) break;
    read += got;
    look.Feed(buffer.data(), static_cast<size_t>(got));
    copy_.Append(buffer.data(), static_cast<size_t>(got));
  }
  CountHints(look, context_->options, &context_->hints);
  if (copy_.HasCarriageReturn() || !copy_.HasLineFeed()) {
    copy_.Release();
    HandAsItIs(item, reader.Size());
    return true;
  }
  if (const status_t status = copy_.Finish(); status != B_OK) {
    context_->notices->Refused(path_, status == B_FILE_TOO_LARGE ? "once given CR LF line ends, " +
                                                                       TooLargeReason(*context_)
                                                                 : CopyFailure(status));
    return false;
  }
  FillFromCopy(copy_, path_, read, reader.Size(), item);
  return true;
}

StandardInputMessage::StandardInputMessage(SourceContext* context)
    : context_(context),
      copy_(context->options.crlf ? LineEnds::kCrLfForLineFeedsOnly : LineEnds::kAsTheyAre,
            context->largestText) {}

bool StandardInputMessage::Next(SelectionItem* item) {
  copy_.Release();
  if (given_) return false;
  given_ = true;
  std::unique_ptr<SourceReader> reader = TakeStandardInput(context_);
  return reader != nullptr && Copy(*reader, item);
}

bool StandardInputMessage::Copy(SourceReader& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK) {
    context_->notices->Refused(kStandardInputLabel, CopyFailure(status));
    return false;
  }
  SourceLook look;
  std::vector<char>& buffer = context_->buffer;
  int64_t read = 0;
  for (;;) {
    const ssize_t got = reader.Read(buffer.data(), buffer.size());
    if (got < 0) {
      context_->notices->Refused(kStandardInputLabel, ReadFailure(static_cast<status_t>(got)));
      return false;
    }
    if (got == 0) break;
    read += got;
    if (!look.Decided()) look.Feed(buffer.data(), static_cast<size_t>(got));
    copy_.Append(buffer.data(), static_cast<size_t>(got));
  }
  const status_t status = copy_.Finish();
  if (status != B_OK) {
    context_->notices->Refused(kStandardInputLabel, status == B_FILE_TOO_LARGE
                                                        ? TooLargeReason(*context_)
                                                        : CopyFailure(status));
    return false;
  }
  if (read == 0) {
    context_->notices->Refused(kStandardInputLabel, "empty; nothing to convert");
    return false;
  }
  CountHints(look, context_->options, &context_->hints);
  FillFromCopy(copy_, kStandardInputLabel, read, read, item);
  return true;
}
