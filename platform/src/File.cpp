#include "File.h"

#include <fcntl.h>

#include <algorithm>

#include "Entry.h"
#include "FileSystem.h"
#include "NodeAttributeStore.h"
#include "NodeOpen.h"
#include "RunWatcher.h"
#include "StorageInternals.h"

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
status_t CreateNew(int folder, const char* name, int access, FileDescriptor* fd) {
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

}  // namespace

BFile::BFile(const BEntry* entry, uint32 openMode) { SetTo(entry, openMode); }

BFile::BFile(const entry_ref* ref, uint32 openMode) { SetTo(ref, openMode); }

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode) {
  BEntry entry(ref, false);
  return SetTo(&entry, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode) {
  Unset();
  openMode_ = openMode;
  sizeWhenOpened_.reset();
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    TellWatcher(entry, openMode, entry == nullptr ? B_NO_INIT : entry->InitCheck());
    SetStatus(B_NO_INIT);
    return B_NO_INIT;
  }
  const int folder = StorageInternals::AtFd(*entry);
  const std::string name = StorageInternals::AtName(*entry);
  const int access = AccessFlags(openMode);
  FileDescriptor fd;
  bool created = false;
  status_t status = B_OK;
  off_t size = -1;
  if (OnlyReads(openMode)) {
    status =
        OpenExistingNode(folder, name, access, NodeKinds::kRegularOnly, Links::kFollow, &fd, &size);
  } else {
    if (openMode & B_CREATE_FILE) {
      status = CreateNew(folder, name.c_str(), access, &fd);
      created = status == B_OK;
      if (status == B_FILE_EXISTS && !(openMode & B_FAIL_IF_EXISTS)) status = B_OK;
    }
    if (!fd.IsOpen() && status == B_OK)
      status = OpenExistingNode(folder, name, access, NodeKinds::kRegularOnly, Links::kRefuse, &fd,
                                &size);
  }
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
    if (RunWatcher* watcher = CurrentRunWatcher())
      watcher->NewFileFailed(NewFileStep::kWrite, status);
    if (written == 0) return status;
  }
  return static_cast<ssize_t>(written);
}
