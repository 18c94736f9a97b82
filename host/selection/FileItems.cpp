// SPDX-License-Identifier: MIT
#include "host/selection/FileItems.h"

#include "host/report/OutcomeRecorder.h"
#include "host/selection/MailFirstLine.h"

namespace {

std::string ReadFailure(status_t status) {
  return std::string("read failed: ") + StatusText(status);
}

enum class Origin { kFile, kStandardInput };

// Counts a source handed whole that begins with an mbox's envelope line.
void CountHints(bool beginsWithEnvelopeLine, const ReadingOptions& options, Origin source,
                HintCounts* hints) {
  if (!options.mbox && beginsWithEnvelopeLine) {
    ++hints->mboxLooks;
    hints->mboxLooksOnStandardInput |= source == Origin::kStandardInput;
  }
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
    // Under --crlf a carriage return means the copy will be dropped for the original, so once the
    // scan is decided too, further reading would change nothing.
    if (until == ReadUntil::kNothingMoreToLearn && copy->HasCarriageReturn() && scan->Decided())
      return B_OK;
    // Running out of room is B_OK here; the caller learns of it from Finish and OverLimit.
    if (copy->TakesNoMore()) return B_OK;
    const ssize_t got = reader.Read(buffer.data(), buffer.size());
    // A negative count is the status itself.
    if (got < 0) return static_cast<status_t>(got);
    if (got == 0) return B_OK;
    *read += got;
    if (!scan->Decided()) scan->Feed(buffer.data(), static_cast<size_t>(got));
    copy->Append(buffer.data(), static_cast<size_t>(got));
  }
}

SelectionItem FromCopy(const MessageCopy& copy, const std::string& label, int64_t sourceRead,
                       int64_t sourceSize) {
  SelectionItem item;
  item.ref = entry_ref(copy.Path().c_str());
  item.label = label;
  item.size = copy.Size();
  item.sourceRead = sourceRead;
  item.sourceSize = sourceSize;
  return item;
}

SelectionItem ByItsPath(const std::string& path, int64_t size) {
  SelectionItem item;
  item.ref = entry_ref(path.c_str());
  item.label = path;
  item.size = size;
  item.sourceRead = size < 0 ? 0 : size;
  item.sourceSize = size;
  return item;
}

}  // namespace

std::string TooLargeReason(const ReadingOptions& options, const char* when) {
  return std::string("too large") + when + ": over the size limit of " +
         std::to_string(options.largestText) + " bytes of text";
}

// Goes through the report's own wording: B_FILE_TOO_LARGE gives "could not be copied: larger than
// the file size limit".
std::string CopyFailure(status_t status) {
  ItemFailure failure;
  failure.step = FailedStep::kCopy;
  failure.status = status;
  return FailureInWords(failure);
}

Streamed<SelectionItem> AsItIs::NextItem() {
  if (given_) return Streamed<SelectionItem>::End();
  given_ = true;
  return ByItsPath(path_, size_);
}

FileItems::FileItems(Source source, ItemReading reading)
    : source_(std::move(source)),
      reading_(reading),
      copy_(LineEnds::kCrLfForLineFeedsOnly, reading.options.largestText) {}

bool FileItems::MustLookLikeMail() const {
  return source_.FoundInFolder() || reading_.options.onlyMail;
}

Streamed<SelectionItem> FileItems::NextItem() {
  copy_.Release();
  if (given_) return Streamed<SelectionItem>::End();
  given_ = true;
  const std::string& path = source_.Path();
  // A file whose beginning cannot be read is handed as it is, to be named
  // with what the add-on meets.
  if (MustLookLikeMail()) {
    const FirstLine line = source_.Look();
    if (line != FirstLine::kUnread && !IsMail(line)) return RefusedItem(path, NoMailReason(line));
  }
  // Handed by its path, the file is read no further than the look at its
  // first line, which the hint needs; a copy is shown to a scan instead.
  const FirstLine line = reading_.options.crlf ? FirstLine::kUnread : source_.Look();
  const std::unique_ptr<InputFile> reader = source_.TakeReader();
  if (reader->Size() == 0) {
    reading_.remarks.Remark(path, "empty file");
    return ByItsPath(path, 0);
  }
  // Too large whatever its line ends: the add-on refuses it by its size,
  // without a byte of it read, and no hint would help it.
  if (reader->Size() > reading_.options.largestText) return ByItsPath(path, reader->Size());
  if (reading_.options.crlf) return CopyWithCrLf(*reader);
  CountHints(line == FirstLine::kEnvelopeLine, reading_.options, Origin::kFile,
             &reading_.tally.hints);
  return ByItsPath(path, reader->Size());
}

SelectionItem FileItems::CopyWithCrLf(InputFile& reader) {
  const std::string& path = source_.Path();
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefusedItem(path, CopyFailure(status));
  HintScan scan;
  int64_t read = 0;
  if (const status_t status = ReadIntoCopy(reader, ReadUntil::kNothingMoreToLearn, reading_.buffer,
                                           &scan, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefusedItem(path, ReadFailure(status));
  }
  CountHints(scan.BeginsWithEnvelopeLine(), reading_.options, Origin::kFile, &reading_.tally.hints);
  if (copy_.HasCarriageReturn() || !copy_.HasLineFeed()) {
    copy_.Release();
    return ByItsPath(path, reader.Size());
  }
  if (const status_t status = copy_.Finish(); status != B_OK) {
    const std::string reason = copy_.OverLimit()
                                   ? TooLargeReason(reading_.options, " once given CR LF line ends")
                                   : CopyFailure(status);
    copy_.Release();
    return RefusedItem(path, reason);
  }
  return FromCopy(copy_, path, read, reader.Size());
}

StandardInputMessage::StandardInputMessage(std::unique_ptr<InputFile> reader, ItemReading reading)
    : reader_(std::move(reader)),
      reading_(reading),
      copy_(reading.options.crlf ? LineEnds::kCrLfForLineFeedsOnly : LineEnds::kAsTheyAre,
            reading.options.largestText) {}

Streamed<SelectionItem> StandardInputMessage::NextItem() {
  copy_.Release();
  if (given_) return Streamed<SelectionItem>::End();
  given_ = true;
  return Copy();
}

SelectionItem StandardInputMessage::Copy() {
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefusedItem(kStandardInputLabel, CopyFailure(status));
  HintScan scan;
  int64_t read = 0;
  if (const status_t status =
          ReadIntoCopy(*reader_, ReadUntil::kTheEnd, reading_.buffer, &scan, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefusedItem(kStandardInputLabel, ReadFailure(status));
  }
  const status_t status = copy_.Finish();
  if (status != B_OK || read == 0) {
    const std::string reason = copy_.OverLimit() ? TooLargeReason(reading_.options)
                               : status != B_OK  ? CopyFailure(status)
                                                 : "empty; nothing to convert";
    copy_.Release();
    return RefusedItem(kStandardInputLabel, reason);
  }
  if (reading_.options.onlyMail && !IsMail(scan.FirstLineForm())) {
    copy_.Release();
    return RefusedItem(kStandardInputLabel, NoMailReason(scan.FirstLineForm()));
  }
  CountHints(scan.BeginsWithEnvelopeLine(), reading_.options, Origin::kStandardInput,
             &reading_.tally.hints);
  return FromCopy(copy_, kStandardInputLabel, read, read);
}
