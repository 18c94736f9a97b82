/*
 * Producers of one item each: the first Next fills the item and returns true, the one after it
 * returns false. An item names either the source's own path or a copy kept in its producer. That
 * copy is released when Next is called again, so the item must have been used by then. The
 * producers share a SourceContext: its options choose the route, its buffer serves the reads, and
 * its hint counts and the mark for standard input carry over from one producer to the next. A
 * source that fails still gives an item, either a refusal or its bare path, so the selection goes
 * on.
 */
#include "FileItems.h"

#include <utility>

#include "OutcomeRecorder.h"

const char kStandardInputLabel[] = "standard input";

namespace {

std::string ReadFailure(status_t status) {
  return std::string("read failed: ") + StatusText(status);
}

// Each hint is counted only while its option is off, since the advice would otherwise name an
// option already given. One source can raise both counts.
void CountHints(const SourceLook& look, const ReadingOptions& options, HintCounts* hints) {
  if (!options.crlf && look.LineFeedsOnly()) ++hints->lineFeedsOnly;
  if (!options.mbox && look.LooksLikeMbox()) ++hints->mboxLooks;
}

// How far ReadIntoCopy reads.
enum class ReadUntil {
  kTheEnd,
  kNothingMoreToLearn,  // the copy has met a carriage return and the look is decided
};

// Reads the source into `copy`, showing it to `look` too, until `until`
// (or the source's end, or the copy takes no more: a source without an end
// is read no further than the largest text); adds the bytes read to
// `*read`. Returns B_OK, or the status of a read that failed.
status_t ReadIntoCopy(SourceReader& reader, ReadUntil until, std::vector<char>& buffer,
                      SourceLook* look, MessageCopy* copy, int64_t* read) {
  for (;;) {
    // Both conditions are needed: a carriage return settles that the file goes by its path, but
    // the look may still want bytes for the hints. A file without a carriage return is read on to
    // its end or the limit.
    if (until == ReadUntil::kNothingMoreToLearn && copy->HasCarriageReturn() && look->Decided())
      return B_OK;
    // Reaching the limit is B_OK here too, so the callers learn of it only from Finish and
    // OverLimit.
    if (copy->TakesNoMore()) return B_OK;
    const ssize_t got = reader.Read(buffer.data(), buffer.size());
    if (got < 0) return static_cast<status_t>(got);
    if (got == 0) return B_OK;
    *read += got;
    if (!look->Decided()) look->Feed(buffer.data(), static_cast<size_t>(got));
    copy->Append(buffer.data(), static_cast<size_t>(got));
  }
}

void FillFromCopy(const MessageCopy& copy, const std::string& label, int64_t sourceRead,
                  int64_t sourceSize, SelectionItem* item) {
  *item = SelectionItem();
  // The ref leads to the copy while the label keeps the source's name, so the two differ here,
  // unlike in FillAsItIs.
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
  // A size of -1 means not known. It stays in sourceSize but counts as 0 bytes read, so that it
  // takes nothing off a sum.
  item->sourceRead = size < 0 ? 0 : size;
  item->sourceSize = size;
}

}  // namespace

// `when` goes in before the colon and brings its own leading space: with a limit of 1000 and the
// default, the words are "too large: over the size limit of 1000 bytes of text".
std::string TooLargeReason(const SourceContext& context, const char* when) {
  return std::string("too large") + when + ": over the size limit of " +
         std::to_string(context.largestText) + " bytes of text";
}

std::string CopyFailure(status_t status) {
  ItemFailure failure;
  failure.step = FailedStep::kCopy;
  failure.status = status;
  return FailureInWords(failure);
}

std::unique_ptr<SourceReader> TakeStandardInput(SourceContext* context, std::string* refusal) {
  std::unique_ptr<SourceReader> reader;
  if (context->standardInputTaken) {
    *refusal = "already read; it holds nothing more";
    return nullptr;
  }
  // Set before the open, so a failed attempt uses up standard input as well, and a second "-" is
  // told it was already read.
  context->standardInputTaken = true;
  switch (SourceReader::OpenStandardInput(&reader)) {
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

bool AsItIs::Next(SelectionItem* item) {
  if (given_) return false;
  given_ = true;
  FillAsItIs(path_, size_, item);
  return true;
}

FileItems::FileItems(std::string path, SourceContext* context)
    : path_(std::move(path)),
      context_(context),
      copy_(LineEnds::kCrLfForLineFeedsOnly, context->largestText) {}

bool FileItems::Next(SelectionItem* item) {
  copy_.Release();
  // Being asked again is the sign that the add-on is done with the file, so what it read can now
  // be judged for hints.
  if (given_) {
    CountHintsOfReads();
    return false;
  }
  given_ = true;
  if (!context_->options.crlf) {
    HandForItsReads(item);
    return true;
  }
  std::unique_ptr<SourceReader> reader;
  const status_t status = SourceReader::OpenFile(path_, &reader);
  // The reader is asked for its size only after a successful open. Past this line it is set and
  // its size is not 0.
  if (HandedWithoutText(status, status == B_OK ? reader->Size() : -1, item)) return true;
  // Too large whatever its line ends: the add-on refuses it by its size,
  // without a byte of it read.
  if (reader->Size() > context_->largestText)
    HandAsItIs(item, reader->Size());
  else
    CopyWithCrLf(*reader, item);
  return true;
}

void FileItems::Read(const char* bytes, size_t size) {
  // Counted even once the look is decided, because CountHintsOfReads compares the total with the
  // file's size.
  seen_ += static_cast<int64_t>(size);
  if (!look_.Decided()) look_.Feed(bytes, size);
}

bool FileItems::HandedWithoutText(status_t status, int64_t size, SelectionItem* item) {
  // A folder is counted for its hint and then falls into the next branch, which hands it by its
  // path like any other failure.
  if (status == B_IS_A_DIRECTORY) ++context_->hints.folders;
  if (status != B_OK) {
    HandAsItIs(item, -1);
    return true;
  }
  if (size == 0) {
    context_->notices->Remark(path_, "empty file");
    HandAsItIs(item, 0);
    return true;
  }
  return false;
}

void FileItems::HandAsItIs(SelectionItem* item, int64_t size) const {
  FillAsItIs(path_, size, item);
}

void FileItems::HandForItsReads(SelectionItem* item) {
  int64_t size = -1;
  const status_t status = SourceReader::CheckFile(path_, &size);
  if (HandedWithoutText(status, size, item)) return;
  // Its size is heard when the add-on opens it, as the add-on finds it.
  HandAsItIs(item, -1);
  // Set after HandAsItIs, which starts the item afresh and would wipe it. The item then points to
  // this producer, which must outlive the add-on's reads.
  item->reads = this;
  lookSize_ = size;
}

void FileItems::CountHintsOfReads() {
  if (lookSize_ < 0) return;
  // Taking the size and leaving -1 behind keeps a further call of Next from counting the same file
  // twice.
  const int64_t size = std::exchange(lookSize_, -1);
  // A file too large to convert gets no hint: nothing would help it.
  if (size > context_->largestText) return;
  // A short file can end before the look is decided: with 300 bytes seen of 300 there is nothing
  // more to learn, and the file is not opened again.
  if (look_.Decided() || seen_ >= size) {
    CountHints(look_, context_->options, &context_->hints);
    return;
  }
  // A fresh look, because look_ already holds the start of the file and reading from the beginning
  // would feed it those bytes twice.
  SourceLook look;
  std::unique_ptr<SourceReader> reader;
  if (SourceReader::OpenFile(path_, &reader) != B_OK) return;
  Look(*reader, &look);
  CountHints(look, context_->options, &context_->hints);
}

void FileItems::Look(SourceReader& reader, SourceLook* look) {
  std::vector<char>& buffer = context_->buffer;
  // A file that cannot be read to its end gets no hint; the add-on reads
  // it for itself.
  for (ssize_t got; !look->Decided() && (got = reader.Read(buffer.data(), buffer.size())) > 0;)
    look->Feed(buffer.data(), static_cast<size_t>(got));
}

void FileItems::CopyWithCrLf(SourceReader& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefuseItem(path_, CopyFailure(status), item);
  SourceLook look;
  int64_t read = 0;
  if (const status_t status = ReadIntoCopy(reader, ReadUntil::kNothingMoreToLearn, context_->buffer,
                                           &look, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefuseItem(path_, ReadFailure(status), item);
  }
  CountHints(look, context_->options, &context_->hints);
  // Only a text with line feeds and no carriage return goes as a copy: "a\nb\n" does, while
  // "a\r\nb\n" and "ab" go by their path. With a carriage return the copy may also be cut short,
  // as the reading may have stopped early.
  if (copy_.HasCarriageReturn() || !copy_.HasLineFeed()) {
    copy_.Release();
    return HandAsItIs(item, reader.Size());
  }
  // A file within the limit can outgrow it here: with a limit of 1000, a file of 990 bytes with 20
  // line feeds would come to 1010.
  if (const status_t status = copy_.Finish(); status != B_OK) {
    const std::string reason = copy_.OverLimit()
                                   ? TooLargeReason(*context_, " once given CR LF line ends")
                                   : CopyFailure(status);
    copy_.Release();
    return RefuseItem(path_, reason, item);
  }
  FillFromCopy(copy_, path_, read, reader.Size(), item);
}

StandardInputMessage::StandardInputMessage(SourceContext* context)
    : context_(context),
      copy_(context->options.crlf ? LineEnds::kCrLfForLineFeedsOnly : LineEnds::kAsTheyAre,
            context->largestText) {}

bool StandardInputMessage::Next(SelectionItem* item) {
  copy_.Release();
  if (given_) return false;
  given_ = true;
  std::string refusal;
  std::unique_ptr<SourceReader> reader = TakeStandardInput(context_, &refusal);
  if (reader == nullptr)
    RefuseItem(kStandardInputLabel, refusal, item);
  else
    Copy(*reader, item);
  return true;
}

void StandardInputMessage::Copy(SourceReader& reader, SelectionItem* item) {
  if (const status_t status = copy_.Begin(); status != B_OK)
    return RefuseItem(kStandardInputLabel, CopyFailure(status), item);
  SourceLook look;
  int64_t read = 0;
  // Read to the end even after a carriage return: standard input has no path to fall back on, so
  // the copy must hold the whole message.
  if (const status_t status =
          ReadIntoCopy(reader, ReadUntil::kTheEnd, context_->buffer, &look, &copy_, &read);
      status != B_OK) {
    copy_.Release();
    return RefuseItem(kStandardInputLabel, ReadFailure(status), item);
  }
  const status_t status = copy_.Finish();
  // A failed Finish is named before emptiness, so "empty" is said only when the copy itself was in
  // order.
  if (status != B_OK || read == 0) {
    const std::string reason = copy_.OverLimit() ? TooLargeReason(*context_)
                               : status != B_OK  ? CopyFailure(status)
                                                 : "empty; nothing to convert";
    copy_.Release();
    return RefuseItem(kStandardInputLabel, reason, item);
  }
  // Counted after the refusals, so that a message that is not handed over brings no hint.
  CountHints(look, context_->options, &context_->hints);
  FillFromCopy(copy_, kStandardInputLabel, read, read, item);
}
