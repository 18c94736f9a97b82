// SPDX-License-Identifier: MIT
#include "host/selection/MboxSplitter.h"

#include <cstring>

#include "host/selection/MailFirstLine.h"

namespace {

// Cuts an mbox stream, fed in pieces of any size, into messages and writes their text to sink_.
// The head of a line is held byte by byte until it proves to be a separator, an empty line or
// plain text; the rest of the line then passes in bulk. What is undecided is kept between calls,
// so a "From " split over two pieces is still found. Feed returns early at a separator, and the
// caller feeds the bytes from *taken on again; Finish, called when the stream is over, ends the
// last message.
constexpr size_t kFromLength = kEnvelopeLineStart.size();

// The line so far could still be an envelope line.
bool BeginsLikeFrom(const char* head, size_t length) {
  return length <= kFromLength && std::memcmp(head, kEnvelopeLineStart.data(), length) == 0;
}

bool IsEmptyLine(const char* head, size_t length) {
  return (length == 1 && head[0] == '\n') || (length == 2 && head[0] == '\r' && head[1] == '\n');
}

}  // namespace

MboxSplitter::Step MboxSplitter::Feed(const char* bytes, size_t size, size_t* taken) {
  *taken = 0;
  if (state_ == State::kNotMbox) return Step::kNotMbox;
  if (state_ == State::kFinished) return Step::kNeedMore;
  // The number goes up only when the next message is begun, so that until then it still names the
  // one that has just ended.
  if (startNext_) {
    startNext_ = false;
    ++number_;
  }
  size_t at = 0;
  while (at < size) {
    switch (state_) {
      case State::kStreamStart:
        head_[headLength_++] = bytes[at++];
        if (!BeginsLikeFrom(head_, headLength_)) {
          state_ = State::kNotMbox;
          *taken = at;
          return Step::kNotMbox;
        }
        if (headLength_ == kFromLength) {
          headLength_ = 0;
          number_ = 1;
          // The space that ends "From ", for the case that the line feed is the first byte of the
          // next piece.
          lastSeparatorByte_ = ' ';
          state_ = State::kInSeparator;
        }
        break;
      case State::kLineHead:
        if (TakeHeadByte(bytes[at++])) {
          *taken = at;
          return Step::kMessageEnded;
        }
        break;
      case State::kInLine:
        at += TakeLineRest(bytes + at, size - at);
        break;
      case State::kInSeparator:
        at += TakeSeparatorRest(bytes + at, size - at);
        break;
      case State::kNotMbox:
      case State::kFinished:
        break;
    }
  }
  *taken = at;
  return Step::kNeedMore;
}

MboxSplitter::Step MboxSplitter::Finish() {
  switch (state_) {
    case State::kFinished:
      return Step::kDone;
    case State::kNotMbox:
      return Step::kNotMbox;
    case State::kStreamStart:
      // A stream that ends within its first five bytes, such as "Fro", is no mbox; only one
      // without a byte is empty.
      state_ = headLength_ == 0 ? State::kFinished : State::kNotMbox;
      return headLength_ == 0 ? Step::kEmpty : Step::kNotMbox;
    default:
      break;
  }
  if (startNext_) {
    startNext_ = false;
    ++number_;
  }
  // Bytes or quotes still held were not yet written, so they must go out before the message ends.
  if (state_ == State::kLineHead && (headLength_ > 0 || quotes_ > 0)) {
    // A last line cut short: whatever it began like, it is text.
    StartPlainLine();
    endedMidLine_ = true;
  } else if (state_ == State::kInLine || state_ == State::kInSeparator) {
    endedMidLine_ = true;
  }
  // An empty line still held back is the one at the end of the stream.
  pendingEmpty_ = nullptr;
  state_ = State::kFinished;
  return Step::kMessageEnded;
}

bool MboxSplitter::TakeHeadByte(char c) {
  // Leading quotes are counted, not stored, so head_ needs no room for them however many there
  // are.
  if (headLength_ == 0 && c == '>') {
    ++quotes_;
    return false;
  }
  head_[headLength_++] = c;
  if (quotes_ == 0) {
    if (IsEmptyLine(head_, headLength_)) {
      TakeEmptyLine();
      return false;
    }
    if (headLength_ == 1 && c == '\r') return false;  // "\r\n" may follow
  }
  if (headLength_ < kFromLength && BeginsLikeFrom(head_, headLength_)) return false;
  if (headLength_ == kFromLength && BeginsLikeFrom(head_, headLength_)) {
    if (quotes_ == 0) {
      // A separator, whatever the line before it: the empty line before
      // it, if any, and the line itself belong to no message.
      pendingEmpty_ = nullptr;
      headLength_ = 0;
      lastSeparatorByte_ = ' ';
      state_ = State::kInSeparator;
      startNext_ = true;
      return true;
    }
    // One quote is taken off: ">>From x" has quotes_ 2 and goes out as ">From x".
    if (quotes_ > 0) --quotes_;  // a quoted "From " line
  }
  StartPlainLine();
  return false;
}

void MboxSplitter::TakeEmptyLine() {
  EmitPendingEmptyLine();
  // Held back because a separator may follow, which would drop it. After "Hi" and two empty lines,
  // the first is written when the second comes, and only the second is dropped.
  pendingEmpty_ = headLength_ == 1 ? "\n" : "\r\n";
  headLength_ = 0;
}

void MboxSplitter::StartPlainLine() {
  EmitPendingEmptyLine();
  EmitQuotes(quotes_);
  sink_->Append(head_, headLength_);
  // The head may be a whole line, as "F" and a line feed are. Going on to kInLine then would take
  // the next line for its rest and miss a separator there.
  const bool ended = headLength_ > 0 && head_[headLength_ - 1] == '\n';
  quotes_ = 0;
  headLength_ = 0;
  state_ = ended ? State::kLineHead : State::kInLine;
}

void MboxSplitter::EmitQuotes(int64_t count) {
  static constexpr char kQuotes[] =
      ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>";
  constexpr int64_t kAtOnce = sizeof(kQuotes) - 1;
  // The last round may take count below zero, which ends the loop as well.
  for (; count > 0; count -= kAtOnce)
    sink_->Append(kQuotes, static_cast<size_t>(count < kAtOnce ? count : kAtOnce));
}

void MboxSplitter::EmitPendingEmptyLine() {
  if (pendingEmpty_ == nullptr) return;
  sink_->Append(pendingEmpty_, std::strlen(pendingEmpty_));
  pendingEmpty_ = nullptr;
}

size_t MboxSplitter::TakeLineRest(const char* bytes, size_t size) {
  const void* end = std::memchr(bytes, '\n', size);
  const size_t length = end == nullptr ? size : static_cast<const char*>(end) - bytes + 1;
  sink_->Append(bytes, length);
  if (end != nullptr) state_ = State::kLineHead;
  return length;
}

size_t MboxSplitter::TakeSeparatorRest(const char* bytes, size_t size) {
  const void* end = std::memchr(bytes, '\n', size);
  if (end == nullptr) {
    if (size > 0) lastSeparatorByte_ = bytes[size - 1];
    return size;
  }
  const size_t length = static_cast<const char*>(end) - bytes + 1;
  // With length 1 the line feed opens this piece, and the byte before it came with an earlier one.
  const char beforeLineFeed = length >= 2 ? bytes[length - 2] : lastSeparatorByte_;
  // The first separator line that ends decides for the whole mbox; later ones change nothing.
  if (!separatorEndSeen_) crLfSeparator_ = beforeLineFeed == '\r';
  separatorEndSeen_ = true;
  state_ = State::kLineHead;
  return length;
}
