// SPDX-License-Identifier: MIT
// Cutting an mbox into its messages as its bytes stream past, without
// ever holding a message or even a line.
#ifndef HOST_MBOX_SPLITTER_H
#define HOST_MBOX_SPLITTER_H

#include <cstddef>
#include <cstdint>

// Where the bytes of the message being cut go: its lines with their line
// ends, the separator line and the empty line before the next separator
// left out, and quoted "From " lines unquoted.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Append(const char* bytes, size_t size) = 0;
};

// An mbox is a run of messages, each after a separator: every line that
// begins with "From ", the stream's first line among them, as every mail
// reader splits an mbox. A body line beginning with "From " that the
// writer of the mbox did not quote therefore starts a new message. An
// empty line is "\n" or "\r\n", so that mboxes written with CR LF line
// ends split alike. The one empty line before a separator, and the one at
// the end of the stream, belong to no message. A line of ">"s followed by
// "From " is a quoted line of the message and loses one ">".
class MboxSplitter {
 public:
  enum class Step {
    kNeedMore,      // every byte given was taken; feed the next, or Finish
    kMessageEnded,  // message MessageNumber() is whole
    kNotMbox,       // the stream does not begin with "From "
    kEmpty,         // Finish: the stream held no byte at all
    kDone,          // Finish: the last message has already been ended
  };

  explicit MboxSplitter(MessageSink* sink) : sink_(sink) {}

  // Takes bytes of the stream, in order, up to the end of the message they
  // complete. `*taken` receives how many were used; on kMessageEnded the
  // rest belong to the next message and are to be fed again (the sink then
  // receives the next message's bytes). kNotMbox sticks: nothing more is
  // taken.
  Step Feed(const char* bytes, size_t size, size_t* taken);
  // The stream ended. kMessageEnded ends the last message; a line cut
  // short by the end is kept as it stands (EndedMidLine() tells).
  Step Finish();

  // The message the sink's bytes belong to, or that has just ended,
  // counting from 1; 0 before the first separator.
  int64_t MessageNumber() const { return number_; }
  // After Finish: the stream's last line had no line feed.
  bool EndedMidLine() const { return endedMidLine_; }
  // The first separator line ended in CR LF.
  bool CrLfSeparator() const { return crLfSeparator_; }

 private:
  enum class State { kStreamStart, kLineHead, kInLine, kInSeparator, kNotMbox, kFinished };

  // Takes one byte of a line's beginning; true when it ends a message.
  bool TakeHeadByte(char c);
  void TakeEmptyLine();
  void StartPlainLine();
  void EmitQuotes(int64_t count);
  void EmitPendingEmptyLine();
  size_t TakeLineRest(const char* bytes, size_t size);
  size_t TakeSeparatorRest(const char* bytes, size_t size);

  MessageSink* sink_;
  State state_ = State::kStreamStart;
  int64_t number_ = 0;
  bool startNext_ = false;  // a separator ended a message; the next begins
  // The beginning of the current line, as far as it could still be an
  // empty line, a separator or a quoted "From ": its ">"s counted, the
  // bytes after them kept.
  int64_t quotes_ = 0;
  char head_[6] = {};
  size_t headLength_ = 0;
  // An empty line held back until it is known not to precede a separator.
  const char* pendingEmpty_ = nullptr;
  bool separatorEndSeen_ = false;
  char lastSeparatorByte_ = '\0';
  bool crLfSeparator_ = false;
  bool endedMidLine_ = false;
};

#endif  // HOST_MBOX_SPLITTER_H
