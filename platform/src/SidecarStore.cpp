// SPDX-License-Identifier: MIT
#include "platform/src/SidecarStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/SameNode.h"
#include "platform/linux/SidecarLayout.h"
#include "platform/src/FileSystem.h"
#include "platform/src/SidecarClaims.h"
#include "platform/src/SidecarFolder.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Something other than a folder in a place where a sidecar folder goes.
bool IsNoFolder(status_t status) { return status == B_NOT_A_DIRECTORY || status == B_LINK_LIMIT; }

// Renames the folder `from` to `to` in the root where the file system
// cannot refuse to replace in the rename itself: `to` is made first, as an
// empty folder that the rename may replace, and held locked until the
// rename has replaced it, as a folder of a file being made is held. So no
// other program takes it for stale meanwhile, to remove it by its name
// once the rename has filled it. B_FILE_EXISTS when `to` is taken, or
// another holds it or took it away in between.
[[nodiscard]] status_t MoveFolderWithoutReplacing(int rootFd, const std::string& from,
                                                  const std::string& to) {
  FileSystem& fileSystem = CurrentFileSystem();
  status_t status = fileSystem.MakeFolder(rootFd, to.c_str(), 0777);
  if (status != B_OK) return status;
  FileDescriptor placeholder;
  status = LockSidecarFolder(rootFd, to, Create::kNo, Wait::kNo, &placeholder);
  // Another holds it, to clear it as stale, or cleared it already: the
  // name is passed over, and what is left of it is the other's to clear.
  if (status == B_WOULD_BLOCK || status == B_ENTRY_NOT_FOUND || IsNoFolder(status))
    return B_FILE_EXISTS;
  if (status != B_OK) return status;
  status = fileSystem.Rename(rootFd, from.c_str(), rootFd, to.c_str(), 0);
  return status == StatusFromErrno(ENOTEMPTY) || status == B_FILE_EXISTS ? B_FILE_EXISTS : status;
}

}  // namespace

std::string DecodeSidecarName(const std::string& fileName) {
  if (fileName.empty() || fileName[0] == '.' || IsHousekeepingName(fileName)) return "";
  std::string decoded;
  for (size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] != '%') {
      decoded += fileName[i];
      continue;
    }
    if (i + 2 >= fileName.size()) return "";
    const int high = HexValue(fileName[i + 1]);
    const int low = HexValue(fileName[i + 2]);
    if (high < 0 || low < 0) return "";
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

SidecarStore::~SidecarStore() {
  // A file that never got its name leaves nothing; should its folder
  // resist, the next run into the folder clears it.
  if (unnamed_) (void)DropHeldFolder();
}

const std::string& SidecarStore::Owner() {
  if (owner_.empty() && nodeFd_ >= 0) owner_ = SidecarOwnerOf(nodeFd_);
  return owner_;
}

status_t SidecarStore::OpenOwnedFolder(FileDescriptor* folder) {
  if (unnamed_) {
    if (!held_.IsOpen()) return B_ENTRY_NOT_FOUND;
    return CurrentFileSystem().Open(held_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0,
                                    folder);
  }
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  FileDescriptor root;
  status = OpenSidecarRoot(place_.FolderFd(), Create::kNo, &root);
  if (status == B_OK) status = OpenFolderAt(root.Get(), place_.leaf.c_str(), Create::kNo, folder);
  if (IsNoFolder(status)) return B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;
  return MarkedFor(folder->Get(), Owner()) ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t SidecarStore::MakeHeldFolder() {
  if (Owner().empty()) return B_NO_INIT;
  status_t status = place_.OpenFolder();
  if (status == B_OK) status = OpenSidecarRoot(place_.FolderFd(), Create::kYes, &root_);
  if (status != B_OK) return status;
  // What a deleted file left in the place of the name this file is to get
  // is cleared now, so that the name is free when the file takes it. What
  // cannot be cleared (held by another file being made, marked for a file
  // that has the name by now, or beyond removal) makes the name one this
  // file cannot take: Claim passes it over, as it would a taken name.
  (void)ClearStaleSidecar(place_.FolderFd(), root_.Get(), place_.leaf);
  // Under sync delivery its marks reach the device with the file's batch
  // (CollectFlushes), before the file has a name.
  return MakePendingFolder(root_.Get(), Owner(), &held_, &heldName_);
}

status_t SidecarStore::OpenFolderForWriting(FileDescriptor* lock, int* folder) {
  if (unnamed_) {
    if (!held_.IsOpen()) {
      const status_t status = MakeHeldFolder();
      if (status != B_OK) return status;
    }
    *folder = held_.Get();
    return B_OK;
  }
  if (Owner().empty()) return B_NO_INIT;
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  FileDescriptor root;
  status = OpenSidecarRoot(place_.FolderFd(), Create::kYes, &root);
  if (status == B_OK)
    status = LockSidecarFolder(root.Get(), place_.leaf, Create::kYes, Wait::kBriefly, lock);
  if (status != B_OK) return status;
  *folder = lock->Get();
  if (MarkedFor(*folder, Owner())) return B_OK;
  // What another file left here must not become this one's: the folder is
  // marked for this file only once nothing of the other's is left.
  status = EmptyFolder(*folder);
  if (status != B_OK) return status;
  return ReplaceFileAt(*folder, kOwnerMarkName, Owner().data(), Owner().size());
}

status_t SidecarStore::Write(const char* name, const char* stored, size_t size) {
  FileDescriptor lock;
  int folder = -1;
  const status_t status = OpenFolderForWriting(&lock, &folder);
  if (status != B_OK) return status;
  mayHold_ = true;
  // A value of a file without a name reaches the device, under sync
  // delivery, with the file's batch (CollectFlushes).
  return ReplaceFileAt(folder, SidecarFileName(name), stored, size);
}

status_t SidecarStore::Read(const char* name, std::string* stored) {
  FileDescriptor folder;
  const status_t status = OpenOwnedFolder(&folder);
  if (status != B_OK) return status;
  return ReadFileAt(folder.Get(), SidecarFileName(name), stored);
}

status_t SidecarStore::Remove(const char* name) {
  FileDescriptor folder;
  const status_t status = OpenOwnedFolder(&folder);
  if (status != B_OK) return status;
  return CurrentFileSystem().Remove(folder.Get(), SidecarFileName(name).c_str(), 0);
}

status_t SidecarStore::List(std::vector<std::string>* names) {
  FileDescriptor folder;
  status_t status = OpenOwnedFolder(&folder);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status != B_OK) return status;
  std::vector<std::string> files;
  status = CurrentFileSystem().ListFolder(folder.Get(), &files);
  if (status != B_OK) return status;
  std::vector<std::string> found;
  for (const std::string& file : files) {
    std::string name = DecodeSidecarName(file);
    if (!name.empty()) found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  names->insert(names->end(), found.begin(), found.end());
  return B_OK;
}

status_t SidecarStore::Forget() {
  if (unnamed_) return DropHeldFolder();
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  FileDescriptor root;
  status = OpenSidecarRoot(place_.FolderFd(), Create::kNo, &root);
  // A link or a file in the sidecar root's place holds nothing of ours:
  // there is nothing to clear, and it is never followed.
  if (status == B_ENTRY_NOT_FOUND || IsNoFolder(status)) {
    mayHold_ = false;
    return B_OK;
  }
  if (status != B_OK) return status;
  status = ClearStaleSidecar(place_.FolderFd(), root.Get(), place_.leaf);
  if (status == B_OK) mayHold_ = false;
  // Held by a file being made, or marked for the file that has the name
  // now: none of it is this file's to forget.
  return status == B_WOULD_BLOCK || status == B_FILE_EXISTS ? B_OK : status;
}

bool SidecarStore::MayHold() {
  if (unnamed_) return held_.IsOpen();
  if (!mayHold_) {
    struct stat st;
    mayHold_ = place_.OpenFolder() == B_OK &&
               CurrentFileSystem().StatAt(place_.FolderFd(), SidecarFolderOf(place_.leaf).c_str(),
                                          false, &st) == B_OK;
  }
  return *mayHold_;
}

void SidecarStore::MakeUnnamed() {
  unnamed_ = true;
  mayHold_.reset();
}

status_t SidecarStore::Claim(const std::string& name) {
  if (!unnamed_) return B_NOT_ALLOWED;
  place_.leaf = name;
  if (!held_.IsOpen() || heldName_ == name) return B_OK;
  FileSystem& fileSystem = CurrentFileSystem();
  for (int tries = 0; tries < 4; ++tries) {
    status_t status = fileSystem.Rename(root_.Get(), heldName_.c_str(), root_.Get(), name.c_str(),
                                        RENAME_NOREPLACE);
    if (status == StatusFromErrno(EINVAL))
      status = MoveFolderWithoutReplacing(root_.Get(), heldName_, name);
    if (status == B_OK) {
      // Under sync delivery the root, with the folder's new name, is
      // flushed with the file before it gets the name (CollectFlushes).
      heldName_ = name;
      return B_OK;
    }
    if (status != B_FILE_EXISTS) return status;
    // Whatever cannot be cleared from the place makes the name one this
    // file cannot take, as a file of that name would.
    if (ClearStaleSidecar(place_.FolderFd(), root_.Get(), name) != B_OK) return B_FILE_EXISTS;
  }
  return B_FILE_EXISTS;
}

void SidecarStore::Named() {
  unnamed_ = false;
  mayHold_ = held_.IsOpen();
  // Should the pending mark stay, the folder is still the file's: a sweep
  // finds it marked for the file of its name.
  if (held_.IsOpen()) (void)CurrentFileSystem().Remove(held_.Get(), kPendingMarkName, 0);
  // Marked for the file, which has the name now: nobody takes the folder
  // for stale any more, and the lock can go.
  held_.Reset();
  root_.Reset();
  heldName_.clear();
}

status_t SidecarStore::CollectFlushes(std::vector<int>* fds) {
  if (!held_.IsOpen()) return B_OK;
  FileSystem& fileSystem = CurrentFileSystem();
  std::vector<std::string> files;
  status_t status = fileSystem.ListFolder(held_.Get(), &files);
  if (status != B_OK) return status;
  flushed_.clear();
  for (const std::string& file : files) {
    FileDescriptor fd;
    status = fileSystem.Open(held_.Get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0, &fd);
    if (status != B_OK) return status;
    fds->push_back(fd.Get());
    flushed_.push_back(std::move(fd));
  }
  fds->push_back(held_.Get());
  fds->push_back(root_.Get());
  return B_OK;
}

status_t SidecarStore::DropHeldFolder() {
  if (!held_.IsOpen()) return B_OK;
  FileSystem& fileSystem = CurrentFileSystem();
  status_t status = EmptyFolder(held_.Get());
  struct stat named;
  struct stat held;
  // Removed by its name only while that name still leads to it; the lock
  // kept everyone else from moving it.
  if (status == B_OK && fileSystem.StatAt(root_.Get(), heldName_.c_str(), false, &named) == B_OK &&
      fileSystem.Stat(held_.Get(), &held) == B_OK && SameNode(named, held))
    status = fileSystem.Remove(root_.Get(), heldName_.c_str(), AT_REMOVEDIR);
  held_.Reset();
  heldName_.clear();
  return status;
}
