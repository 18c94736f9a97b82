// SPDX-License-Identifier: MIT
#include "host/selection/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/selection/SlowSource.h"
#include "platform/linux/FullTransfer.h"
#include "platform/linux/NodeOpen.h"

namespace {

// Whether standard input was open when the program started. Once it is
// closed, any file the program opens may take its number, and would then
// pass for it.
const bool kStandardInputOpenAtStart = ::fcntl(STDIN_FILENO, F_GETFD) >= 0;
}  // namespace

status_t InputFile::OpenFile(const std::string& path, std::unique_ptr<InputFile>* reader) {
  FileDescriptor fd;
  off_t size = 0;
  if (const status_t status = OpenExistingNode(AT_FDCWD, path, O_RDONLY, NodeKinds::kRegularOnly,
                                               Links::kFollow, &fd, &size);
      status != B_OK)
    return status;
  const int raw = fd.Get();
  reader->reset(new InputFile(raw, std::move(fd), size));
  return B_OK;
}

status_t InputFile::OpenStandardInput(std::unique_ptr<InputFile>* reader) {
  if (!kStandardInputOpenAtStart || ::fcntl(STDIN_FILENO, F_GETFD) < 0) return B_NO_INIT;
  if (::isatty(STDIN_FILENO)) return B_BAD_TYPE;
  // A file given as standard input may have been read in part already.
  struct stat st;
  const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  const int64_t size = ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && at >= 0
                           ? st.st_size - at
                           : int64_t{-1};
  reader->reset(new InputFile(STDIN_FILENO, FileDescriptor(), size));
  return B_OK;
}

// Standard input may come set not to wait; waiting is what a reader of a
// pipe does.
ssize_t InputFile::Read(char* buffer, size_t size) {
  if (size_ < 0) BeforeWaitingOn(fd_);
  return ReadSome(fd_, buffer, size);
}

ssize_t InputFile::ReadAtStart(char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t part = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return static_cast<ssize_t>(LastErrorStatus());
    if (part == 0) break;
    got += static_cast<size_t>(part);
  }
  return static_cast<ssize_t>(got);
}
