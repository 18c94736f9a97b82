// SPDX-License-Identifier: MIT
// A message's text kept in an anonymous memory file, for the add-on to
// read by a path while the host holds it.
#ifndef HOST_MESSAGE_COPY_H
#define HOST_MESSAGE_COPY_H

#include <cstdint>
#include <memory>
#include <string>

#include "host/selection/MboxSplitter.h"
#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

// How the line ends of the text are handed on.
enum class LineEnds {
  kAsTheyAre,
  // A text with line feeds but no carriage return gets CR LF for every
  // LF; any other text is kept as it is.
  kCrLfForLineFeedsOnly,
};

// The copy lives in a memory file (memfd) that has no name in any folder,
// so nothing is left behind whichever way the program ends, a kill
// included; the add-on opens it as "/proc/self/fd/N". The text is added as
// it streams past and never held in the program's own memory.
class MessageCopy : public MessageSink {
 public:
  // `largestText`: the most bytes of text the copy may hold.
  MessageCopy(LineEnds rule, int64_t largestText);
  MessageCopy(const MessageCopy&) = delete;
  MessageCopy& operator=(const MessageCopy&) = delete;
  ~MessageCopy() override = default;

  // Starts a new, empty copy and lets the one before go. B_OK, or why no
  // memory file could be made or reached by its path.
  [[nodiscard]] status_t Begin();
  // Adds the next bytes of the text as the source holds them.
  void Append(const char* bytes, size_t size) override;
  // Ends the text. B_OK when the copy holds all of it; B_FILE_TOO_LARGE
  // when it would be longer than the largest text (the copy then holds
  // nothing, and OverLimit() tells so); or the error of a failed write
  // (B_FILE_TOO_LARGE too, when it met the file size limit). Once a write
  // has failed, the copy takes no more bytes.
  [[nodiscard]] status_t Finish();
  // The text added so far is longer than the largest text: nothing more
  // of it needs to be read.
  bool OverLimit() const { return overLimit_; }
  // Over the limit, or a write failed: Finish() fails whatever follows.
  bool TakesNoMore() const { return overLimit_ || failure_ != B_OK; }
  // Lets the copy go; Path() then opens nothing.
  void Release();

  // "/proc/self/fd/N" while the copy is held.
  const std::string& Path() const { return path_; }
  // After Finish: the bytes of the text the add-on will read.
  int64_t Size() const { return stored_; }
  // What the text added so far held.
  bool HasCarriageReturn() const { return sawCarriageReturn_; }
  bool HasLineFeed() const { return sawLineFeed_; }
  bool HasNul() const { return sawNul_; }

 private:
  void AppendConverted(const char* bytes, size_t size);
  void Store(const char* bytes, size_t size);
  void Flush();
  void StopConverting();
  void Fail(status_t why);

  LineEnds rule_;
  int64_t largestText_;
  FileDescriptor fd_;
  std::string path_;
  std::unique_ptr<char[]> staging_;
  size_t staged_ = 0;
  int64_t written_ = 0;  // bytes in the memory file
  int64_t stored_ = 0;   // written and staged
  int64_t lineFeeds_ = 0;
  bool converting_ = false;
  bool sawCarriageReturn_ = false;
  bool sawLineFeed_ = false;
  bool sawNul_ = false;
  bool overLimit_ = false;
  status_t failure_ = B_OK;
};

#endif  // HOST_MESSAGE_COPY_H
