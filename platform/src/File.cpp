// SPDX-License-Identifier: MIT
#include "platform/File.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "platform/Entry.h"
#include "platform/RunWatcher.h"
#include "platform/linux/Delivery.h"
#include "platform/linux/NodeOpen.h"
#include "platform/src/DeliveredFolders.h"
#include "platform/src/FileSystem.h"
#include "platform/src/NodeAttributeStore.h"
#include "platform/src/StorageInternals.h"
#include "platform/src/UnnamedFile.h"

namespace {

int AccessFlags(uint32 openMode) {
  int flags = 0;
  switch (openMode & B_ACCESS_MODE_MASK) {
    case B_WRITE_ONLY:
      flags = O_WRONLY;
      break;
    case B_READ_WRITE:
      flags = O_RDWR;
      break;
    default:
      flags = O_RDONLY;
      break;
  }
  if (openMode & B_ERASE_FILE) flags |= O_TRUNC;
  if (openMode & B_OPEN_AT_END) flags |= O_APPEND;
  return flags;
}

bool OnlyReads(uint32 openMode) {
  return (openMode & B_ACCESS_MODE_MASK) == B_READ_ONLY &&
         (openMode & (B_CREATE_FILE | B_ERASE_FILE)) == 0;
}

// Creates the file when no entry of the name exists. O_EXCL makes the
// check for a free name and the creation one step; it also refuses a
// symbolic link, dangling or not. B_FILE_EXISTS when the name is taken.
[[nodiscard]] status_t CreateNew(int folder, const char* name, int access, FileDescriptor* fd) {
  return CurrentFileSystem().Open(
      folder, name, (access & ~O_TRUNC) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666, fd);
}

// The run's driver hears of every source opened and of every new file
// that could not be made, an entry that could not even be named included.
void TellWatcher(const BEntry* entry, uint32 openMode, status_t status, off_t size = -1) {
  RunWatcher* watcher = CurrentRunWatcher();
  if (watcher == nullptr) return;
  if (OnlyReads(openMode)) {
    watcher->SourceOpened(entry != nullptr ? entry->Path() : "", status);
    if (status == B_OK && size >= 0) watcher->SourceSized(size);
  } else if (status != B_OK && !(status == B_FILE_EXISTS && (openMode & B_FAIL_IF_EXISTS)))
    watcher->NewFileFailed(NewFileStep::kCreate, status);
}

// Telling the run's watcher that a step of making a new file failed.
void TellFailed(NewFileStep step, status_t status) {
  if (RunWatcher* watcher = CurrentRunWatcher()) watcher->NewFileFailed(step, status);
}

// Opens the file `name` in the folder as the mode says, creating it with
// B_CREATE_FILE; `*created` tells whether it was made now, `*size` the size
// the opening saw (-1 when none).
status_t OpenNamed(int folder, const std::string& name, uint32 openMode, FileDescriptor* fd,
                   bool* created, off_t* size) {
  const int access = AccessFlags(openMode);
  if (OnlyReads(openMode))
    return OpenExistingNode(folder, name, access, NodeKinds::kRegularOnly, Links::kFollow, fd,
                            size);
  if (openMode & B_CREATE_FILE) {
    const status_t status = CreateNew(folder, name.c_str(), access, fd);
    *created = status == B_OK;
    if (status != B_FILE_EXISTS || (openMode & B_FAIL_IF_EXISTS)) return status;
  }
  return OpenExistingNode(folder, name, access, NodeKinds::kRegularOnly, Links::kRefuse, fd, size);
}

// With sync on, the folder in which a file got its name is flushed with
// the others before the run reports; one that cannot be kept open for that
// is flushed now. The file has its name either way, so only the watcher
// hears should both fail.
void NoteDelivered(int folderFd) {
  if (!SyncDelivery() || NoteDeliveredFolder(folderFd) == B_OK) return;
  const status_t status = SyncFolder(folderFd);
  if (status != B_OK) TellFailed(NewFileStep::kWrite, status);
}

// One entry name directly in the folder.
bool IsEntryName(const char* name) {
  return name != nullptr && *name != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

}  // namespace

BFile::BFile() = default;

BFile::~BFile() = default;

BFile::BFile(const BEntry* entry, uint32 openMode) { SetTo(entry, openMode); }

BFile::BFile(const entry_ref* ref, uint32 openMode) { SetTo(ref, openMode); }

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode) {
  BEntry entry(ref, false);
  return SetTo(&entry, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode) {
  // An unnamed file goes before its descriptor does: a hidden name is
  // removed while its lock is still held.
  unnamed_.reset();
  Unset();
  openMode_ = openMode;
  sizeWhenOpened_.reset();
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    TellWatcher(entry, openMode, entry == nullptr ? B_NO_INIT : entry->InitCheck());
    SetStatus(B_NO_INIT);
    return B_NO_INIT;
  }
  FileDescriptor fd;
  bool created = false;
  off_t size = -1;
  const status_t status =
      (openMode & B_CREATE_FILE) && (openMode & B_CREATE_UNNAMED)
          ? CreateUnnamed(*entry, AccessFlags(openMode), &fd)
          : OpenNamed(StorageInternals::AtFd(*entry), StorageInternals::AtName(*entry), openMode,
                      &fd, &created, &size);
  TellWatcher(entry, openMode, status, size);
  if (status != B_OK) {
    SetStatus(status);
    return status;
  }
  Adopt(std::move(fd), *entry);
  if (size >= 0) sizeWhenOpened_ = size;
  // Attributes left in the sidecar by a deleted file of the same name must
  // not become this file's. Should they resist removal, the file is still
  // made: its sidecar folder is marked for another file, so nothing in it
  // is read as this one's, and a value stored there later fails rather
  // than join them.
  if (created) (void)Attributes().Forget();
  if (unnamed_) Attributes().Sidecar().MakeUnnamed();
  return B_OK;
}

status_t BFile::CreateUnnamed(const BEntry& entry, int access, FileDescriptor* fd) {
  // Only a file that is written to can be worth a name.
  if ((access & O_ACCMODE) == O_RDONLY) return B_BAD_VALUE;
  const status_t status = StorageInternals::OpenFolder(entry);
  if (status != B_OK) return status;
  const NodePlace place = StorageInternals::PlaceOf(entry);
  return UnnamedFile::Create(place.folder, place.folderPath, access & ~(O_TRUNC | O_APPEND), fd,
                             &unnamed_);
}

status_t BFile::Flush() {
  status_t status = CurrentFileSystem().Sync(StorageInternals::Fd(*this));
  if (status == B_OK) status = Attributes().Sidecar().SyncValues();
  return status;
}

status_t BFile::Publish(const char* name) {
  if (InitCheck() != B_OK) return InitCheck();
  if (!unnamed_ || unnamed_->HasName()) return B_NOT_ALLOWED;
  if (!IsEntryName(name)) return B_BAD_VALUE;
  if (SyncDelivery()) {
    const status_t status = Flush();
    if (status != B_OK) {
      TellFailed(NewFileStep::kWrite, status);
      return status;
    }
  }
  SidecarStore& sidecar = Attributes().Sidecar();
  // The attributes kept beside the file take their place first: the file
  // is whole the moment it has its name.
  status_t status = sidecar.Claim(name);
  if (status == B_OK) status = unnamed_->GiveName(StorageInternals::Fd(*this), name);
  if (status == B_FILE_EXISTS) return status;
  if (status != B_OK) {
    TellFailed(NewFileStep::kCreate, status);
    return status;
  }
  sidecar.Named();
  if (RunWatcher* watcher = CurrentRunWatcher())
    watcher->FilePublished(unnamed_->PathOf(name).c_str());
  NoteDelivered(unnamed_->FolderFd());
  return B_OK;
}

status_t BFile::GetSize(off_t* size) {
  if (InitCheck() != B_OK || size == nullptr || !sizeWhenOpened_) return BNode::GetSize(size);
  *size = *sizeWhenOpened_;
  sizeWhenOpened_.reset();
  return B_OK;
}

bool BFile::IsReadable() const {
  return InitCheck() == B_OK && (openMode_ & B_ACCESS_MODE_MASK) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const {
  return InitCheck() == B_OK && (openMode_ & B_ACCESS_MODE_MASK) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size) {
  if (InitCheck() != B_OK) return InitCheck();
  return CurrentFileSystem().Read(StorageInternals::Fd(*this), buffer, size);
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (InitCheck() != B_OK) return InitCheck();
  sizeWhenOpened_.reset();
  size_t written = 0;
  const status_t status =
      CurrentFileSystem().Write(StorageInternals::Fd(*this), buffer, size, &written);
  if (status != B_OK) {
    TellFailed(NewFileStep::kWrite, status);
    if (written == 0) return status;
  }
  return static_cast<ssize_t>(written);
}
