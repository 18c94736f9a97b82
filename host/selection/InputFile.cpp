#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FullTransfer.h"

namespace {

// Whether standard input was open when the program started. Once it is
// closed, any file the program opens may take its number, and would then
// pass for it.
const bool kStandardInputOpenAtStart = ::fcntl(STDIN_FILENO, F_GETFD) >= 0;

// The node at `path` into `*st`: B_OK when it is a regular file.
status_t StatRegularFile(const std::string& path, struct stat* st) {
  if (::stat(path.c_str(), st) != 0) return LastErrorStatus();
  if (S_ISDIR(st->st_mode)) return B_IS_A_DIRECTORY;
  if (!S_ISREG(st->st_mode)) return B_BAD_TYPE;
  return B_OK;
}

}  // namespace

status_t InputFile::OpenFile(const std::string& path, std::unique_ptr<InputFile>* reader) {
  struct stat before;
  if (const status_t status = StatRegularFile(path, &before); status != B_OK) return status;
  // O_NONBLOCK keeps the open from waiting should a pipe be put in the
  // file's place after the check; a regular file ignores it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen()) return LastErrorStatus();
  struct stat after;
  if (::fstat(fd.Get(), &after) != 0) return LastErrorStatus();
  if (!S_ISREG(after.st_mode) || after.st_ino != before.st_ino || after.st_dev != before.st_dev)
    return B_BAD_TYPE;
  const int raw = fd.Get();
  reader->reset(new InputFile(raw, std::move(fd), after.st_size));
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
ssize_t InputFile::Read(char* buffer, size_t size) { return ReadSome(fd_, buffer, size); }
