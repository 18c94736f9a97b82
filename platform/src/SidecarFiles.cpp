/*
 * Opens, reads, replaces and clears entries relative to a folder's open descriptor, so that no
 * path to that folder is looked up again. New contents are written to a temporary file beside the
 * target and then renamed over it. Temporary files and the owner mark bear names that
 * IsHousekeepingName tells from attributes.
 */
#include "SidecarFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "FullTransfer.h"

namespace {

// Prefixes that attribute names never encode to ('%' always starts an
// escape of two hex digits there).
const char kTemporaryPrefix[] = "%tmp-";

// Process 12 gets "%tmp-12-0", then "%tmp-12-1": the process id keeps running processes apart, the
// atomic counter the threads within one.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

}  // namespace

const char kOwnerMarkName[] = "%owner";

status_t OpenFolderAt(int parentFd, const char* name, Create create, FileDescriptor* folder) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(parentFd, name, flags);
  if (fd < 0 && errno == ENOENT && create == Create::kYes) {
    // EEXIST means that someone else made the entry since the first open; the second open then
    // decides whether it is a folder.
    if (::mkdirat(parentFd, name, 0777) != 0 && errno != EEXIST) return LastErrorStatus();
    fd = ::openat(parentFd, name, flags);
  }
  if (fd < 0) return LastErrorStatus();
  folder->Reset(fd);
  return B_OK;
}

status_t ReplaceFileAt(int folderFd, const std::string& name, const std::string& bytes) {
  const std::string temporary = TemporaryName();
  FileDescriptor file(::openat(folderFd, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.IsOpen()) return LastErrorStatus();
  errno = 0;
  const bool whole =
      WriteFully(file.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // A write cut short without an error leaves errno unset.
  if (!whole && errno == 0) errno = EIO;
  // The order matters: close can still report a failed write, and the rename must not put such a
  // file in place of the old one. Release keeps `file` from closing the descriptor a second time.
  if (!whole || ::close(file.Release()) != 0 ||
      ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
    // Saved before unlinkat can overwrite errno.
    const status_t status = LastErrorStatus();
    ::unlinkat(folderFd, temporary.c_str(), 0);
    return status;
  }
  return B_OK;
}

status_t ReadFileAt(int folderFd, const std::string& name, std::string* bytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when a named pipe stands there; the type
  // check below then turns it away.
  FileDescriptor file(
      ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return LastErrorStatus();
  struct stat st;
  if (::fstat(file.Get(), &st) != 0) return LastErrorStatus();
  if (!S_ISREG(st.st_mode)) return B_BAD_TYPE;
  bytes->clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(file.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastErrorStatus();
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  return B_OK;
}

status_t EmptyFolder(int folderFd) {
  // closedir closes the duplicate and leaves the caller's descriptor open. The two share one read
  // position, hence the rewind before listing.
  DIR* listing = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
  if (listing == nullptr) return LastErrorStatus();
  ::rewinddir(listing);
  while (struct dirent* item = ::readdir(listing)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    ::unlinkat(folderFd, item->d_name, 0);
  }
  ::closedir(listing);
  return B_OK;
}

bool IsHousekeepingName(const std::string& fileName) {
  // The size less one leaves out the terminating null, so just the five characters of the prefix
  // are compared.
  return fileName.compare(0, sizeof(kTemporaryPrefix) - 1, kTemporaryPrefix) == 0 ||
         fileName == kOwnerMarkName;
}
