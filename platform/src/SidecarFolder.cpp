// SPDX-License-Identifier: MIT
#include "platform/src/SidecarFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/src/FileSystem.h"

namespace {

// Prefixes that attribute names never encode to ('%' always starts an
// escape of two hex digits there).
const char kTemporaryPrefix[] = "%tmp-";

// The process id keeps programs apart and the atomic counter keeps calls within one apart: process
// 812 gets %tmp-812-0, then %tmp-812-1. A leftover of an earlier process with the same id can
// still bear the name, which O_EXCL in ReplaceFileAt turns into a failure.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

// Closes the descriptor, reporting what a failed close says of the writes
// before it.
[[nodiscard]] status_t Close(FileDescriptor* file) {
  // Ownership is given up before the close, so the destructor does not close the same number
  // again, even when this close fails.
  return ::close(file->Release()) == 0 ? B_OK : LastErrorStatus();
}

}  // namespace

const char kOwnerMarkName[] = "%owner";
const char kPendingMarkName[] = "%pending";

status_t OpenFolderAt(int parentFd, const char* name, Create create, FileDescriptor* folder) {
  FileSystem& fileSystem = CurrentFileSystem();
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  status_t status = fileSystem.Open(parentFd, name, flags, 0, folder);
  if (status == B_ENTRY_NOT_FOUND && create == Create::kYes) {
    status = fileSystem.MakeFolder(parentFd, name, 0777);
    // Another program may make the folder between the failed open and this call. That counts as
    // success, and the second open decides whether what stands there is a folder.
    if (status != B_OK && status != B_FILE_EXISTS) return status;
    status = fileSystem.Open(parentFd, name, flags, 0, folder);
  }
  return status;
}

status_t ReplaceFileAt(int folderFd, const std::string& name, const char* bytes, size_t size) {
  FileSystem& fileSystem = CurrentFileSystem();
  const std::string temporary = TemporaryName();
  FileDescriptor file;
  status_t status =
      fileSystem.Open(folderFd, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666, &file);
  if (status != B_OK) return status;
  size_t written = 0;
  status = fileSystem.Write(file.Get(), bytes, size, &written);
  // Closed before the rename, so that a write error reported only by the close leaves the old file
  // in place.
  if (status == B_OK) status = Close(&file);
  if (status == B_OK)
    status = fileSystem.Rename(folderFd, temporary.c_str(), folderFd, name.c_str(), 0);
  // The unfinished copy is the one thing to clear; what it failed with is
  // what the caller hears.
  if (status != B_OK) (void)fileSystem.Remove(folderFd, temporary.c_str(), 0);
  return status;
}

status_t ReadFileAt(int folderFd, const std::string& name, std::string* bytes) {
  FileSystem& fileSystem = CurrentFileSystem();
  FileDescriptor file;
  // O_NONBLOCK lets the open of a pipe without a writer return at once; the type check below then
  // refuses it.
  status_t status = fileSystem.Open(folderFd, name.c_str(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, &file);
  if (status != B_OK) return status;
  struct stat st;
  status = fileSystem.Stat(file.Get(), &st);
  if (status != B_OK) return status;
  if (!S_ISREG(st.st_mode)) return B_BAD_TYPE;
  if (st.st_size > kLargestSidecarFile) return B_FILE_TOO_LARGE;
  bytes->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = fileSystem.Read(file.Get(), buffer, sizeof(buffer));
    // A negative count is the status itself. The caller's string may by then hold part of the
    // file.
    if (n < 0) return static_cast<status_t>(n);
    bytes->append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read is held to the same bound.
    if (bytes->size() > static_cast<size_t>(kLargestSidecarFile)) return B_FILE_TOO_LARGE;
    // A short read ends the file. One of exactly 16384 bytes takes a second read, which returns 0.
    if (static_cast<size_t>(n) < sizeof(buffer)) return B_OK;
  }
}

status_t EmptyFolder(int folderFd) {
  FileSystem& fileSystem = CurrentFileSystem();
  std::vector<std::string> names;
  status_t status = fileSystem.ListFolder(folderFd, &names);
  if (status != B_OK) return status;
  for (const std::string& name : names) {
    const status_t removed = fileSystem.Remove(folderFd, name.c_str(), 0);
    // An entry already gone counts as removed, and later failures do not replace the first.
    if (removed != B_OK && removed != B_ENTRY_NOT_FOUND && status == B_OK) status = removed;
  }
  return status;
}

bool IsHousekeepingName(const std::string& fileName) {
  // The size less one leaves out the closing NUL; a name shorter than the prefix compares unequal.
  return fileName.compare(0, sizeof(kTemporaryPrefix) - 1, kTemporaryPrefix) == 0 ||
         fileName == kOwnerMarkName || fileName == kPendingMarkName;
}
