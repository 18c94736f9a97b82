// SPDX-License-Identifier: MIT
#include "host/selection/FileItems.h"

#include "host/report/OutcomeRecorder.h"
#include "host/selection/MailFirstLine.h"

const char kStandardInputLabel[] = "standard input";

namespace {

std::string ReadFailure(status_t status) {
  return std::string("read failed: ") + StatusText(status);
}

enum class Source { kFile, kStandardInput };

void CountHints(const HintScan& scan, const ReadingOptions& options, Source source,
                HintCounts* hints) {
  if (!options.mbox && scan.BeginsWithEnvelopeLine()) {
    ++hints->mboxLooks;
    hints->mboxLooksOnStandardInput |= source == Source::kStandardInput;
  }
}

// Shows `scan` the source's beginning, up to its first line's end. False
// when a read fails.
bool ScanFirstLine(InputFile& reader, HintScan* scan) {
  char head[kFirstLineLookLength];
  while (!scan->FirstLineSeen()) {
    const ssize_t got = reader.Read(head, sizeof(head));
    if (got < 0) return false;
    if (got == 0) break;
    scan->Feed(head, static_cast<size_t>(got));
  }
  return true;
}

// How far ReadIntoCopy reads.
enum class ReadUntil {
  kTheEnd,
  kNothingMoreToLearn,  // the copy has met a carriage return and the scan is decided
};

// Reads the source into `copy`, showing it to `scan` too, until `until`
// (or the source's end, or the copy takes no more: a source without an end
// is read no further than the largest text); adds the bytes read to
// `*read`. Returns B_OK, or the status of a read that failed.
status_t ReadIntoCopy(InputFile& reader, ReadUntil until, std::vector<char>& buffer, HintScan* scan,
                      MessageCopy* copy, int64_t* read) {
  for (;;) {
    if (until == ReadUntil::kNothingMoreToLearn && copy->HasCarriageReturn() && scan->Decided())
      return B_OK;
    if (copy->TakesNoMore()) return B_OK;
    const ssize_t got = reader.Read(buffer.data(), buffer.size());
    if (got < 0) return static_cast<status_t>(got);
    if (got == 0) return B_OK;
    *read += got;
    if (!scan->Decided()) scan->Feed(buffer.data(), static_cast<size_t>(got));
    copy->Append(buffer.data(), static_cast<size_t>(got));
  }
}

void FillFromCopy(const MessageCopy& copy, const std::string& label, int64_t sourceRead,
                  int64_t sourceSize, SelectionItem* item) {
  *item = SelectionItem();
  item->ref = entry_ref(copy.Path().c_str());
  item->label = label;
  item->size = copy.Size();
  item->sourceRead = sourceRead;
  item->sourceSize = sourceSize;
}

void FillAsItIs(const std::string& path, int64_t size, SelectionItem* item) {
  *item = SelectionItem();
  item->ref = entry_ref(path.c_str());
  item->label = path;
  item->size = size;
  item->sourceRead = size < 0 ? 0 : size;
  item->sourceSize = size;
}

}  // namespace

std::string TooLargeReason(const ReadingContext& context, const char* when) {
  return std::string("too large") + when + ": over the size limit of " +
         std::to_string(context.largestText) + " bytes of text";
}

std::string CopyFailure(status_t status) {
  ItemFailure failure;
  failure.step = FailedStep::kCopy;
  failure.status = status;
  return FailureInWords(failure);
}

std::unique_ptr<InputFile> TakeStandardInput(ReadingContext* context, std::string* refusal) {
  std::unique_ptr<InputFile> reader;
  if (context->standardInputTaken) {
    *refusal = "already read; it holds nothing more";
    return nullptr;
  }
  context->standardInputTaken = true;
  switch (InputFile::OpenStandardInput(&reader)) {
    case B_OK:
      return reader;
    case B_BAD_TYPE:
      *refusal = "is a terminal; pipe the mail in, or name its file";
      return nullptr;
    default:
      *refusal = "is closed; nothing to read";
      return nullptr;
  }
}

ItemSource::Next AsItIs::NextItem(SelectionItem* item, std::string*) {
  if (given_) return Next::kEnd;
  given_ = true;
  FillAsItIs(path_, size_, item);
  return Next::kItem;
}

FileItems::FileItems(std::string path, ReadingContext* context, Found found)
    : path_(std::move(path)),
      context_(context),
      found_(found),
      copy_(LineEnds::kCrLfForLineFeedsOnly, context->largestText) {}

ItemSource::Next FileItems::NextItem(SelectionItem* item, std::string*) {
  copy_.Release();
  if (given_) return Next::kEnd;
  given_ = true;
  if (found_ == Found::kInFolder && LeftOutAsNoMail(item)) return Next::kItem;
  std::unique_ptr<InputFile> reader;
  const status_t status = InputFile::OpenFile(path_, &reader);
  if (HandedWithoutText(status, status == B_OK ? reader->Size() : -1, item)) return Next::kItem;
  // Too large whatever its line ends: the add-on refuses it by its size,
  // without a byte of it read, and no hint would help it.
  if (reader->Size() > context_->largestText) {
    HandAsItIs(item, reader->Size());
    return Next::kItem;
  }
  if (context_->options.crlf) {
    CopyWithCrLf(*reader, item);
    return Next::kItem;
  }
  Scan(*reader);
  HandAsItIs(item, reader->Size());
  return Next::kItem;
}

bool FileItems::LeftOutAsNoMail(SelectionItem* item) {
  std::unique_ptr<InputFile> reader;
  HintScan scan;
  if (InputFile::OpenFile(path_, &reader) != B_OK || !ScanFirstLine(*reader, &scan)) return false;
  if (scan.FirstLineIsMail()) return false;
  RefuseItem(path_,
             reader->Size() == 0 ? "not a mail message: empty"
                                 : "not a mail message: its first line is neither a header "
                                   "line nor a \"From \" line",
             item);
  return true;
}

bool FileItems::HandedWithoutText(status_t status, int64_t size, SelectionItem* item) {
  if (status == B_IS_A_DIRECTORY) ++context_->hints.folders;
  if (status != B_OK) {
    HandAsItIs(item, -1);
    return true;
  }
  if (size == 0) {
    context_->remarks->Remark(path_, "empty file");
    HandAsItIs(item, 0);
    return true;
  }
  return false;
}

void FileItems::HandAsItIs(SelectionItem* item, int64_t size) const {
  FillAsItIs(path_, size, item);
}

void FileItems::Scan(InputFile& reader) {
  HintScan scan;
  std::vector<char>& buffer = context_->buffer;
  // A file that cannot be read to its end gets no hint; the add-on reads
  // it for itself.
  for (ssize_t got; !scan.Decided() && (got = reader.Read(buffer.data(), buffer.size())) > 0;)
    scan.Feed(buffer.data(), static_cast<size_t>(got));
  CountHints(scan, context_->options, Source::kFile, &context_->hints);
}

void FileItems::CopyWithCrLf(InputFile& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefuseItem(path_, CopyFailure(status), item);
  HintScan scan;
  int64_t read = 0;
  if (const status_t status = ReadIntoCopy(reader, ReadUntil::kNothingMoreToLearn, context_->buffer,
                                           &scan, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefuseItem(path_, ReadFailure(status), item);
  }
  CountHints(scan, context_->options, Source::kFile, &context_->hints);
  if (copy_.HasCarriageReturn() || !copy_.HasLineFeed()) {
    copy_.Release();
    return HandAsItIs(item, reader.Size());
  }
  if (const status_t status = copy_.Finish(); status != B_OK) {
    const std::string reason = copy_.OverLimit()
                                   ? TooLargeReason(*context_, " once given CR LF line ends")
                                   : CopyFailure(status);
    copy_.Release();
    return RefuseItem(path_, reason, item);
  }
  FillFromCopy(copy_, path_, read, reader.Size(), item);
}

StandardInputMessage::StandardInputMessage(ReadingContext* context)
    : context_(context),
      copy_(context->options.crlf ? LineEnds::kCrLfForLineFeedsOnly : LineEnds::kAsTheyAre,
            context->largestText) {}

ItemSource::Next StandardInputMessage::NextItem(SelectionItem* item, std::string*) {
  copy_.Release();
  if (given_) return Next::kEnd;
  given_ = true;
  std::string refusal;
  std::unique_ptr<InputFile> reader = TakeStandardInput(context_, &refusal);
  if (reader == nullptr)
    RefuseItem(kStandardInputLabel, refusal, item);
  else
    Copy(*reader, item);
  return Next::kItem;
}

void StandardInputMessage::Copy(InputFile& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefuseItem(kStandardInputLabel, CopyFailure(status), item);
  HintScan scan;
  int64_t read = 0;
  if (const status_t status =
          ReadIntoCopy(reader, ReadUntil::kTheEnd, context_->buffer, &scan, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefuseItem(kStandardInputLabel, ReadFailure(status), item);
  }
  const status_t status = copy_.Finish();
  if (status != B_OK || read == 0) {
    const std::string reason = copy_.OverLimit() ? TooLargeReason(*context_)
                               : status != B_OK  ? CopyFailure(status)
                                                 : "empty; nothing to convert";
    copy_.Release();
    return RefuseItem(kStandardInputLabel, reason, item);
  }
  CountHints(scan, context_->options, Source::kStandardInput, &context_->hints);
  FillFromCopy(copy_, kStandardInputLabel, read, read, item);
}
