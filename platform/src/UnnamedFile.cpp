// SPDX-License-Identifier: MIT
#include "platform/src/UnnamedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "platform/linux/SameNode.h"
#include "platform/src/FileSystem.h"
#include "platform/src/LeftoverSweep.h"
#include "platform/src/SidecarClaims.h"

namespace {

constexpr int kCreateTries = 8;

// Folders found unable to hold a file without a name, by path, so that
// each later file there goes straight to a hidden name.
std::set<std::string>& FoldersWithoutUnnamedFiles() {
  static std::set<std::string> folders;
  return folders;
}

// An unnamed file is linked into its folder through its /proc/self/fd
// entry, which needs no privilege; without /proc it could not be named.
bool CanLinkUnnamedFiles() {
  static const bool can = [] {
    struct stat st;
    return CurrentFileSystem().StatAt(AT_FDCWD, "/proc/self/fd", true, &st) == B_OK;
  }();
  return can;
}

// The answers of a file system, or a kernel, that makes no unnamed files.
bool MakesNoUnnamedFiles(status_t status) {
  return status == B_NOT_SUPPORTED || status == B_IS_A_DIRECTORY ||
         status == StatusFromErrno(EINVAL);
}

// Makes the file under a new hidden name, locked, so that a sweep of
// another program never takes it for a leftover.
[[nodiscard]] status_t CreateHidden(int folderFd, int access, FileDescriptor* file,
                                    std::string* name) {
  FileSystem& fileSystem = CurrentFileSystem();
  for (int tries = 0; tries < kCreateTries; ++tries) {
    const std::string candidate = UnnamedName(".");
    FileDescriptor made;
    status_t status =
        fileSystem.Open(folderFd, candidate.c_str(),
                        access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666, &made);
    if (status == B_FILE_EXISTS) continue;
    if (status != B_OK) return status;
    // Cleared as a leftover between its making and its locking: made anew.
    struct stat held;
    struct stat named;
    if (fileSystem.Lock(made.Get()) != B_OK || fileSystem.Stat(made.Get(), &held) != B_OK ||
        fileSystem.StatAt(folderFd, candidate.c_str(), false, &named) != B_OK ||
        !SameNode(held, named))
      continue;
    *file = std::move(made);
    *name = candidate;
    return B_OK;
  }
  return B_FILE_EXISTS;
}

}  // namespace

UnnamedFile::UnnamedFile(SharedDescriptor folder, std::string folderPath, std::string hiddenName,
                         dev_t device, ino_t inode)
    : folder_(std::move(folder)),
      folderPath_(std::move(folderPath)),
      hiddenName_(std::move(hiddenName)),
      device_(device),
      inode_(inode) {}

status_t UnnamedFile::Create(const SharedDescriptor& folder, const std::string& folderPath,
                             int access, FileDescriptor* file, std::unique_ptr<UnnamedFile>* made) {
  if (!folder) return B_NO_INIT;
  FileSystem& fileSystem = CurrentFileSystem();
  const int folderFd = folder->Get();
  ClearLeftoversOnce(folderFd, folderPath);
  FileDescriptor fd;
  std::string hiddenName;
  status_t status = B_NOT_SUPPORTED;
  if (CanLinkUnnamedFiles() && FoldersWithoutUnnamedFiles().count(folderPath) == 0) {
    status = fileSystem.Open(folderFd, ".", O_TMPFILE | access | O_CLOEXEC, 0666, &fd);
    if (MakesNoUnnamedFiles(status)) FoldersWithoutUnnamedFiles().insert(folderPath);
  }
  if (MakesNoUnnamedFiles(status)) status = CreateHidden(folderFd, access, &fd, &hiddenName);
  if (status != B_OK) return status;
  // A hidden name is removed by the identity of the file it must lead to.
  struct stat node = {};
  if (!hiddenName.empty()) {
    status = fileSystem.Stat(fd.Get(), &node);
    if (status != B_OK) return status;
  }
  made->reset(new UnnamedFile(folder, folderPath, hiddenName, node.st_dev, node.st_ino));
  *file = std::move(fd);
  return B_OK;
}

UnnamedFile::~UnnamedFile() {
  if (named_ || hiddenName_.empty()) return;
  FileSystem& fileSystem = CurrentFileSystem();
  struct stat named;
  // Removed by its name only while that name still leads to this file;
  // should that fail, the next program's sweep clears it.
  if (fileSystem.StatAt(FolderFd(), hiddenName_.c_str(), false, &named) == B_OK &&
      named.st_ino == inode_ && named.st_dev == device_)
    (void)fileSystem.Remove(FolderFd(), hiddenName_.c_str(), 0);
}

status_t UnnamedFile::GiveName(int fd, const char* name) {
  if (named_) return B_NOT_ALLOWED;
  FileSystem& fileSystem = CurrentFileSystem();
  status_t status;
  if (hiddenName_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    status = fileSystem.Link(AT_FDCWD, self.c_str(), FolderFd(), name, AT_SYMLINK_FOLLOW);
  } else {
    status = fileSystem.Rename(FolderFd(), hiddenName_.c_str(), FolderFd(), name, RENAME_NOREPLACE);
    if (status == StatusFromErrno(EINVAL)) {
      // No rename that refuses to replace: a second name, which is
      // refused when taken, and then the hidden one goes. Should it stay,
      // the next program's sweep clears it.
      status = fileSystem.Link(FolderFd(), hiddenName_.c_str(), FolderFd(), name, 0);
      if (status == B_OK) (void)fileSystem.Remove(FolderFd(), hiddenName_.c_str(), 0);
    }
  }
  if (status == B_OK) named_ = true;
  return status;
}

status_t UnnamedFile::GiveBackName(int fd, const char* name) {
  if (!named_) return B_NOT_ALLOWED;
  FileSystem& fileSystem = CurrentFileSystem();
  struct stat held;
  struct stat named;
  status_t status = fileSystem.Stat(fd, &held);
  if (status == B_OK) status = fileSystem.StatAt(FolderFd(), name, false, &named);
  if (status != B_OK) return status;
  if (!SameNode(held, named)) return B_ENTRY_NOT_FOUND;
  status = fileSystem.Remove(FolderFd(), name, 0);
  if (status == B_OK) {
    named_ = false;
    hiddenName_.clear();
  }
  return status;
}

std::string UnnamedFile::PathOf(const char* name) const {
  std::string path = folderPath_;
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path + name;
}
