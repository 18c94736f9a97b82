// SPDX-License-Identifier: MIT
#include "host/selection/MessageCopy.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/SameNode.h"

namespace {

constexpr size_t kStagingSize = 64 * 1024;

// Whether "/proc/self/fd/N" leads to the memory file itself: without a
// mounted /proc the add-on could not open any copy.
status_t CheckReachable(int fd, const std::string& path) {
  struct stat byPath, byFd;
  if (::stat(path.c_str(), &byPath) != 0) return LastErrorStatus();
  if (::fstat(fd, &byFd) != 0) return LastErrorStatus();
  if (!SameNode(byPath, byFd) || !S_ISREG(byPath.st_mode)) return B_NOT_SUPPORTED;
  return B_OK;
}

status_t WriteAt(int fd, const char* bytes, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, bytes, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return done < 0 ? LastErrorStatus() : B_ERROR;
    bytes += done;
    size -= static_cast<size_t>(done);
    offset += done;
  }
  return B_OK;
}

}  // namespace

MessageCopy::MessageCopy(LineEnds rule, int64_t largestText)
    : rule_(rule), largestText_(largestText) {}

status_t MessageCopy::Begin() {
  Release();
  FileDescriptor fd(::memfd_create("inbox-import message", MFD_CLOEXEC));
  if (!fd.IsOpen()) return LastErrorStatus();
  std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
  // Checked once: /proc does not come or go while the program runs.
  static const status_t reachable = CheckReachable(fd.Get(), path);
  if (reachable != B_OK) return reachable;
  // Made with the first copy: most files handed as they are need none.
  if (staging_ == nullptr) staging_.reset(new char[kStagingSize]);
  fd_ = std::move(fd);
  path_ = std::move(path);
  converting_ = rule_ == LineEnds::kCrLfForLineFeedsOnly;
  return B_OK;
}

void MessageCopy::Release() {
  fd_.Reset();
  path_.clear();
  staged_ = 0;
  written_ = stored_ = lineFeeds_ = 0;
  converting_ = sawCarriageReturn_ = sawLineFeed_ = sawNul_ = overLimit_ = false;
  failure_ = B_OK;
}

void MessageCopy::Append(const char* bytes, size_t size) {
  if (!sawNul_ && std::memchr(bytes, '\0', size) != nullptr) sawNul_ = true;
  if (!sawLineFeed_ && std::memchr(bytes, '\n', size) != nullptr) sawLineFeed_ = true;
  if (!converting_) {
    if (!sawCarriageReturn_ && std::memchr(bytes, '\r', size) != nullptr) sawCarriageReturn_ = true;
    Store(bytes, size);
    return;
  }
  const void* carriageReturn = std::memchr(bytes, '\r', size);
  if (carriageReturn == nullptr) {
    AppendConverted(bytes, size);
    return;
  }
  const size_t before = static_cast<size_t>(static_cast<const char*>(carriageReturn) - bytes);
  AppendConverted(bytes, before);
  sawCarriageReturn_ = true;
  StopConverting();
  Store(bytes + before, size - before);
}

status_t MessageCopy::Finish() {
  Flush();
  if (failure_ != B_OK) return failure_;
  return overLimit_ ? B_FILE_TOO_LARGE : B_OK;
}

void MessageCopy::AppendConverted(const char* bytes, size_t size) {
  const char* end = bytes + size;
  while (bytes < end) {
    const void* lineFeed = std::memchr(bytes, '\n', static_cast<size_t>(end - bytes));
    if (lineFeed == nullptr) {
      Store(bytes, static_cast<size_t>(end - bytes));
      return;
    }
    Store(bytes, static_cast<size_t>(static_cast<const char*>(lineFeed) - bytes));
    Store("\r\n", 2);
    ++lineFeeds_;
    bytes = static_cast<const char*>(lineFeed) + 1;
  }
}

void MessageCopy::Store(const char* bytes, size_t size) {
  if (overLimit_ || failure_ != B_OK || size == 0) return;
  if (stored_ + static_cast<int64_t>(size) > largestText_) {
    // Nothing of a text that cannot be converted is kept.
    overLimit_ = true;
    staged_ = 0;
    stored_ = written_ = 0;
    if (::ftruncate(fd_.Get(), 0) != 0) Fail(LastErrorStatus());
    return;
  }
  stored_ += static_cast<int64_t>(size);
  while (size > 0) {
    const size_t room = std::min(size, kStagingSize - staged_);
    std::memcpy(staging_.get() + staged_, bytes, room);
    staged_ += room;
    bytes += room;
    size -= room;
    if (staged_ == kStagingSize) Flush();
    // A copy that cannot be written (no room in memory, a file size
    // limit) takes nothing more: its failure is the item's.
    if (failure_ != B_OK) return;
  }
}

void MessageCopy::Flush() {
  if (staged_ == 0 || failure_ != B_OK) return;
  const status_t status = WriteAt(fd_.Get(), staging_.get(), staged_, written_);
  if (status == B_OK) written_ += static_cast<int64_t>(staged_);
  staged_ = 0;
  if (status != B_OK) Fail(status);
}

// A carriage return in the text: it keeps its line ends after all, and
// the ones given so far are taken back. Every carriage return stored up to
// here was added before a line feed, so all of them go, in one pass over
// the memory file, each block written back no later than it was read.
void MessageCopy::StopConverting() {
  converting_ = false;
  if (lineFeeds_ == 0) return;
  lineFeeds_ = 0;
  Flush();
  if (overLimit_ || failure_ != B_OK) return;
  int64_t readAt = 0, writeAt = 0;
  while (readAt < written_) {
    const ssize_t got = ::pread(fd_.Get(), staging_.get(), kStagingSize, readAt);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Fail(got < 0 ? LastErrorStatus() : B_ERROR);
    readAt += got;
    char* kept = std::remove(staging_.get(), staging_.get() + got, '\r');
    const size_t length = static_cast<size_t>(kept - staging_.get());
    const status_t status = WriteAt(fd_.Get(), staging_.get(), length, writeAt);
    if (status != B_OK) return Fail(status);
    writeAt += static_cast<int64_t>(length);
  }
  if (::ftruncate(fd_.Get(), writeAt) != 0) return Fail(LastErrorStatus());
  written_ = stored_ = writeAt;
}

void MessageCopy::Fail(status_t why) {
  if (failure_ == B_OK) failure_ = why;
}
