// SPDX-License-Identifier: MIT
#include "platform/File.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Entry.h"
#include "platform/RunWatcher.h"
#include "platform/linux/Delivery.h"
#include "platform/linux/NodeOpen.h"
#include "platform/src/DeliveryBatch.h"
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
  bytesWritten_ = 0;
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

status_t BFile::Publish(const char* name, NameTaken nameTaken) {
  if (InitCheck() != B_OK) return InitCheck();
  if (!unnamed_ || unnamed_->HasName()) return B_NOT_ALLOWED;
  if (!IsEntryName(name)) return B_BAD_VALUE;
  return SyncDelivery() ? PublishLater(name, std::move(nameTaken)) : PublishNow(name);
}

status_t BFile::PublishNow(const char* name) {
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
  return B_OK;
}

status_t BFile::PublishLater(const char* name, NameTaken nameTaken) {
  const int folder = unnamed_->FolderFd();
  struct stat st;
  if (DeliveryBatch::IsSetAside(folder, name) ||
      CurrentFileSystem().StatAt(folder, name, false, &st) == B_OK)
    return B_FILE_EXISTS;
  // The place of the attributes kept beside the file is taken now, held
  // while the file waits, so that no other file being made takes it.
  status_t status = Attributes().Sidecar().Claim(name);
  if (status == B_FILE_EXISTS) return status;
  uint64 ticket = 0;
  if (status == B_OK) {
    std::unique_ptr<BFile> waiting(new BFile);
    waiting->TakeOver(*this);
    const int64 bytes = waiting->bytesWritten_;
    status =
        DeliveryBatch::Add(std::move(waiting), folder, name, bytes, std::move(nameTaken), &ticket);
  }
  if (status != B_OK) {
    TellFailed(NewFileStep::kCreate, status);
    return status;
  }
  if (RunWatcher* watcher = CurrentRunWatcher()) watcher->FileWaiting(ticket);
  return B_OK;
}

void BFile::TakeOver(BFile& other) {
  unnamed_.reset();
  BNode::TakeOver(other);
  openMode_ = std::exchange(other.openMode_, 0);
  bytesWritten_ = std::exchange(other.bytesWritten_, 0);
  sizeWhenOpened_ = std::exchange(other.sizeWhenOpened_, std::nullopt);
  unnamed_ = std::move(other.unnamed_);
}

status_t DeliveryBatch::CollectFlushes(BFile& file, std::vector<int>* fds) {
  fds->push_back(StorageInternals::Fd(file));
  return file.Attributes().Sidecar().CollectFlushes(fds);
}

status_t DeliveryBatch::ClaimName(BFile& file, const std::string& name) {
  return file.Attributes().Sidecar().Claim(name);
}

status_t DeliveryBatch::TakeName(BFile& file, const std::string& name) {
  return file.unnamed_->GiveName(StorageInternals::Fd(file), name.c_str());
}

status_t DeliveryBatch::GiveBackName(BFile& file, const std::string& name) {
  return file.unnamed_->GiveBackName(StorageInternals::Fd(file), name.c_str());
}

void DeliveryBatch::Named(BFile& file) { file.Attributes().Sidecar().Named(); }

int DeliveryBatch::FolderFd(BFile& file) { return file.unnamed_->FolderFd(); }

std::string DeliveryBatch::PathOf(BFile& file, const std::string& name) {
  return file.unnamed_->PathOf(name.c_str());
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
  bytesWritten_ += static_cast<int64>(written);
  if (status != B_OK) {
    TellFailed(NewFileStep::kWrite, status);
    if (written == 0) return status;
  }
  return static_cast<ssize_t>(written);
}
