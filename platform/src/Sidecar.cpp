#include "Sidecar.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "FaultSeam.h"
#include "FileDescriptor.h"

namespace {

const char kSidecarFolder[] = ".attributes";
// A prefix that EncodeSidecarName never produces ("%t" is no escape), for
// files being written.
const char kTemporaryPrefix[] = "%tmp-";

enum class Create { kNo, kYes };

status_t OpenFolderAt(int parentFd, const char* name, Create create, FileDescriptor* folder) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(parentFd, name, flags);
  if (fd < 0 && errno == ENOENT && create == Create::kYes) {
    if (::mkdirat(parentFd, name, 0777) != 0 && errno != EEXIST) return LastErrorStatus();
    fd = ::openat(parentFd, name, flags);
  }
  if (fd < 0) return LastErrorStatus();
  folder->Reset(fd);
  return B_OK;
}

status_t OpenFileFolder(int folderFd, const std::string& leaf, Create create,
                        FileDescriptor* folder) {
  FileDescriptor sidecar;
  status_t status = OpenFolderAt(folderFd, kSidecarFolder, create, &sidecar);
  if (status != B_OK) return status;
  return OpenFolderAt(sidecar.Get(), leaf.c_str(), create, folder);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeSidecarName(const char* attributeName) {
  std::string encoded;
  for (const char* c = attributeName; *c != '\0'; ++c) {
    if (*c == '/')
      encoded += "%2F";
    else if (*c == '%')
      encoded += "%25";
    else if (*c == '.' && c == attributeName)
      encoded += "%2E";
    else
      encoded += *c;
  }
  return encoded;
}

std::string DecodeSidecarName(const std::string& fileName) {
  if (fileName.empty() || fileName[0] == '.' ||
      fileName.compare(0, sizeof(kTemporaryPrefix) - 1, kTemporaryPrefix) == 0)
    return "";
  std::string decoded;
  for (size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] != '%') {
      decoded += fileName[i];
      continue;
    }
    if (i + 2 >= fileName.size()) return "";
    int high = HexValue(fileName[i + 1]);
    int low = HexValue(fileName[i + 2]);
    if (high < 0 || low < 0) return "";
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

status_t WriteSidecarAttr(int folderFd, const std::string& leaf, const char* name,
                          const std::string& value) {
  if (int fault = TakeFault(FaultSite::kSidecarWrite)) return StatusFromErrno(fault);
  FileDescriptor folder;
  status_t status = OpenFileFolder(folderFd, leaf, Create::kYes, &folder);
  if (status != B_OK) return status;
  const std::string temporary = TemporaryName();
  FileDescriptor file(::openat(folder.Get(), temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.IsOpen()) return LastErrorStatus();
  if (!WriteAll(file.Get(), value) || ::close(file.Release()) != 0) {
    status = LastErrorStatus();
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return status;
  }
  if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), EncodeSidecarName(name).c_str()) !=
      0) {
    status = LastErrorStatus();
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return status;
  }
  return B_OK;
}

status_t ReadSidecarAttr(int folderFd, const std::string& leaf, const char* name,
                         std::string* value) {
  FileDescriptor folder;
  status_t status = OpenFileFolder(folderFd, leaf, Create::kNo, &folder);
  if (status != B_OK) return status == B_NOT_A_DIRECTORY ? B_ENTRY_NOT_FOUND : status;
  FileDescriptor file(::openat(folder.Get(), EncodeSidecarName(name).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return LastErrorStatus();
  struct stat st;
  if (::fstat(file.Get(), &st) != 0) return LastErrorStatus();
  if (!S_ISREG(st.st_mode)) return B_BAD_TYPE;
  value->clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(file.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastErrorStatus();
    if (n == 0) break;
    value->append(buffer, static_cast<size_t>(n));
  }
  return B_OK;
}

status_t RemoveSidecarAttr(int folderFd, const std::string& leaf, const char* name) {
  FileDescriptor folder;
  if (OpenFileFolder(folderFd, leaf, Create::kNo, &folder) != B_OK) return B_OK;
  if (::unlinkat(folder.Get(), EncodeSidecarName(name).c_str(), 0) != 0 && errno != ENOENT)
    return LastErrorStatus();
  return B_OK;
}

status_t ListSidecarAttrs(int folderFd, const std::string& leaf, std::vector<std::string>* names) {
  FileDescriptor folder;
  status_t status = OpenFileFolder(folderFd, leaf, Create::kNo, &folder);
  if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY || status == B_LINK_LIMIT)
    return B_OK;
  if (status != B_OK) return status;
  DIR* listing = ::fdopendir(folder.Release());
  if (listing == nullptr) return LastErrorStatus();
  while (struct dirent* item = ::readdir(listing)) {
    std::string name = DecodeSidecarName(item->d_name);
    if (!name.empty()) names->push_back(name);
  }
  ::closedir(listing);
  return B_OK;
}

bool SidecarExists(int folderFd, const std::string& leaf) {
  const std::string path = std::string(kSidecarFolder) + "/" + leaf;
  struct stat st;
  return ::fstatat(folderFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

status_t RemoveSidecar(int folderFd, const std::string& leaf) {
  FileDescriptor sidecar;
  status_t status = OpenFolderAt(folderFd, kSidecarFolder, Create::kNo, &sidecar);
  // A link or a file in the sidecar folder's place holds nothing of ours:
  // there is nothing to clear, and it is never followed.
  if (status == B_ENTRY_NOT_FOUND || status == B_LINK_LIMIT || status == B_NOT_A_DIRECTORY)
    return B_OK;
  if (status != B_OK) return status;
  FileDescriptor folder;
  status = OpenFolderAt(sidecar.Get(), leaf.c_str(), Create::kNo, &folder);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status == B_LINK_LIMIT || status == B_NOT_A_DIRECTORY) {
    // Something other than a folder stands in the place: it is removed
    // itself, never followed.
    return ::unlinkat(sidecar.Get(), leaf.c_str(), 0) == 0 ? B_OK : LastErrorStatus();
  }
  if (status != B_OK) return status;
  DIR* listing = ::fdopendir(folder.Release());
  if (listing == nullptr) return LastErrorStatus();
  while (struct dirent* item = ::readdir(listing)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    ::unlinkat(::dirfd(listing), item->d_name, 0);
  }
  ::closedir(listing);
  if (::unlinkat(sidecar.Get(), leaf.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
    return LastErrorStatus();
  return B_OK;
}
