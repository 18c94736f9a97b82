// SPDX-License-Identifier: MIT
#include "platform/src/SidecarClaims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/linux/SameNode.h"
#include "platform/linux/SidecarLayout.h"

namespace {

// How often a folder that moved between opening and locking is tried again
// before the name is given up as busy.
constexpr int kLockTries = 8;
// Waiting for a held folder: pauses doubling from the first to the last,
// some two seconds in all. The wait is bounded, so that a writer never
// waits for ever on a holder that is stuck, or on a file being made in its
// own process, which cannot let go while the writer waits.
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLastPause = std::chrono::milliseconds(512);

// Takes the lock of the open folder, waiting as `wait` allows.
[[nodiscard]] status_t LockFolder(int fd, Wait wait) {
  FileSystem& fileSystem = CurrentFileSystem();
  status_t status = fileSystem.Lock(fd);
  for (auto pause = kFirstPause;
       status == B_WOULD_BLOCK && wait == Wait::kBriefly && pause <= kLastPause; pause *= 2) {
    std::this_thread::sleep_for(pause);
    status = fileSystem.Lock(fd);
  }
  return status;
}

bool IsNoFolder(status_t status) { return status == B_NOT_A_DIRECTORY || status == B_LINK_LIMIT; }

// Whether `name` in the folder still leads to the node open as `fd`.
bool StillNamed(int folderFd, const std::string& name, int fd) {
  FileSystem& fileSystem = CurrentFileSystem();
  struct stat named;
  struct stat held;
  return fileSystem.StatAt(folderFd, name.c_str(), false, &named) == B_OK &&
         fileSystem.Stat(fd, &held) == B_OK && SameNode(named, held);
}

}  // namespace

std::string UnnamedName(const char* lead) {
  static std::atomic<unsigned> counter{0};
  static const unsigned long long salt = std::random_device{}();
  return std::string(lead) + kUnnamedPrefix + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(salt);
}

std::string SidecarOwnerOf(int folder, const char* name) {
  struct statx identity;
  if (CurrentFileSystem().Identify(folder, name, STATX_INO | STATX_BTIME, &identity) != B_OK)
    return "";
  std::string owner = std::to_string(identity.stx_dev_major) + ":" +
                      std::to_string(identity.stx_dev_minor) + " " +
                      std::to_string(identity.stx_ino);
  if (identity.stx_mask & STATX_BTIME)
    owner += " " + std::to_string(identity.stx_btime.tv_sec) + "." +
             std::to_string(identity.stx_btime.tv_nsec);
  return owner;
}

bool MarkedFor(int folderFd, const std::string& owner) {
  std::string mark;
  return !owner.empty() && ReadFileAt(folderFd, kOwnerMarkName, &mark) == B_OK && mark == owner;
}

status_t OpenSidecarRoot(int folderFd, Create create, FileDescriptor* root) {
  return OpenFolderAt(folderFd, kSidecarFolderName, create, root);
}

status_t LockSidecarFolder(int rootFd, const std::string& name, Create create, Wait wait,
                           FileDescriptor* folder) {
  for (int tries = 0; tries < kLockTries; ++tries) {
    FileDescriptor opened;
    status_t status = OpenFolderAt(rootFd, name.c_str(), create, &opened);
    if (status != B_OK) return status;
    status = LockFolder(opened.Get(), wait);
    if (status != B_OK) return status;
    // Removed or replaced while it was waited for: the name is looked up
    // again.
    if (StillNamed(rootFd, name, opened.Get())) {
      *folder = std::move(opened);
      return B_OK;
    }
  }
  return B_WOULD_BLOCK;
}

status_t ClearStaleSidecar(int folderFd, int rootFd, const std::string& name, Stale which) {
  FileSystem& fileSystem = CurrentFileSystem();
  FileDescriptor folder;
  status_t status = LockSidecarFolder(rootFd, name, Create::kNo, Wait::kNo, &folder);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  // Something other than a folder stands in the place: it is removed
  // itself, never followed.
  if (IsNoFolder(status)) {
    status = fileSystem.Remove(rootFd, name.c_str(), 0);
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
  }
  if (status != B_OK) return status;
  std::string mark;
  if (ReadFileAt(folder.Get(), kOwnerMarkName, &mark) == B_OK && !mark.empty() &&
      mark == SidecarOwnerOf(folderFd, name.c_str())) {
    // The file has its name: a pending mark still there was left by a
    // program stopped between the naming and the mark's removal.
    (void)fileSystem.Remove(folder.Get(), kPendingMarkName, 0);
    return B_FILE_EXISTS;
  }
  struct stat st;
  if (which == Stale::kNeverNamed && !IsUnnamedName(name, "") &&
      fileSystem.StatAt(folder.Get(), kPendingMarkName, false, &st) != B_OK)
    return B_FILE_EXISTS;
  status = EmptyFolder(folder.Get());
  if (status != B_OK) return status;
  status = fileSystem.Remove(rootFd, name.c_str(), AT_REMOVEDIR);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  // The name leads to another folder by now, with something in it: what
  // stands there is not the stale one found.
  if (status == StatusFromErrno(ENOTEMPTY) || status == B_FILE_EXISTS) return B_FILE_EXISTS;
  return status;
}

status_t MakePendingFolder(int rootFd, const std::string& owner, FileDescriptor* folder,
                           std::string* name) {
  FileSystem& fileSystem = CurrentFileSystem();
  if (owner.empty()) return B_NO_INIT;
  for (int tries = 0; tries < kLockTries; ++tries) {
    const std::string candidate = UnnamedName("");
    status_t status = fileSystem.MakeFolder(rootFd, candidate.c_str(), 0777);
    if (status == B_FILE_EXISTS) continue;
    if (status != B_OK) return status;
    FileDescriptor made;
    // Cleared as a leftover between its making and its locking: made anew.
    status = LockSidecarFolder(rootFd, candidate, Create::kNo, Wait::kNo, &made);
    if (status == B_ENTRY_NOT_FOUND || status == B_WOULD_BLOCK) continue;
    if (status != B_OK) return status;
    status = ReplaceFileAt(made.Get(), kPendingMarkName, "", 0);
    if (status == B_OK)
      status = ReplaceFileAt(made.Get(), kOwnerMarkName, owner.data(), owner.size());
    if (status != B_OK) {
      // Nothing of it may stay: it is this call's own, held locked.
      (void)EmptyFolder(made.Get());
      (void)fileSystem.Remove(rootFd, candidate.c_str(), AT_REMOVEDIR);
      return status;
    }
    *folder = std::move(made);
    *name = candidate;
    return B_OK;
  }
  return B_WOULD_BLOCK;
}
