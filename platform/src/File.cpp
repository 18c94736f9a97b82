#include "File.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Entry.h"
#include "FaultSeam.h"
#include "FullTransfer.h"
#include "NodeOpen.h"
#include "RunWatcher.h"
#include "Sidecar.h"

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
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    TellWatcher(entry, openMode, entry == nullptr ? B_NO_INIT : entry->InitCheck());
    SetStatus(B_NO_INIT);
    return B_NO_INIT;
  }
  const int folder = entry->AtFd();
  const std::string name = entry->AtName();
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
      // O_EXCL makes the check for a free name and the creation one step;
      // it also refuses a symbolic link, dangling or not.
      fd.Reset(::openat(folder, name.c_str(),
                        (access & ~O_TRUNC) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      created = fd.IsOpen();
      if (!created && (errno != EEXIST || (openMode & B_FAIL_IF_EXISTS)))
        status = LastErrorStatus();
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
  if (created) {
    // Attributes left in the sidecar by a deleted file of the same name
    // must not become this file's.
    if (const SharedDescriptor& directory = entry->Directory())
      RemoveSidecar(directory->Get(), entry->Leaf());
  }
  Adopt(std::move(fd), *entry, size);
  if (created) MarkSidecarAbsent();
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
  if (int fault = TakeFault(FaultSite::kFileRead)) return StatusFromErrno(fault);
  size = std::min(size, TakeShortRead());
  return ReadFully(Fd(), buffer, size);
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (InitCheck() != B_OK) return InitCheck();
  ForgetSizeWhenOpened();
  const int fault = TakeFault(FaultSite::kFileWrite);
  const ssize_t written = fault != 0 ? StatusFromErrno(fault) : WriteFully(Fd(), buffer, size);
  if (written != static_cast<ssize_t>(size)) {
    // A short count means the file system refused the rest; errno tells why.
    const status_t why = written < 0 ? static_cast<status_t>(written) : LastErrorStatus();
    if (RunWatcher* watcher = CurrentRunWatcher()) watcher->NewFileFailed(NewFileStep::kWrite, why);
  }
  return written;
}
