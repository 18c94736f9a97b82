// SPDX-License-Identifier: MIT
#include "platform/linux/Delivery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "platform/src/DeliveredFolders.h"
#include "platform/src/FileSystem.h"

namespace {

// One run at a time per process, on the thread that calls the add-on.
bool gSync = false;

struct DeliveredFolder {
  dev_t device;
  ino_t inode;
  FileDescriptor fd;  // opened for reading: a path descriptor cannot be flushed
};

std::vector<DeliveredFolder>& Delivered() {
  static std::vector<DeliveredFolder> folders;
  return folders;
}

[[nodiscard]] status_t OpenForFlushing(int folderFd, FileDescriptor* fd) {
  return CurrentFileSystem().Open(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd);
}

}  // namespace

void SetSyncDelivery(bool sync) { gSync = sync; }

bool SyncDelivery() { return gSync; }

status_t NoteDeliveredFolder(int folderFd) {
  struct stat st;
  status_t status = CurrentFileSystem().Stat(folderFd, &st);
  if (status != B_OK) return status;
  for (const DeliveredFolder& folder : Delivered())
    if (folder.device == st.st_dev && folder.inode == st.st_ino) return B_OK;
  DeliveredFolder folder{st.st_dev, st.st_ino, FileDescriptor()};
  status = OpenForFlushing(folderFd, &folder.fd);
  if (status != B_OK) return status;
  Delivered().push_back(std::move(folder));
  return B_OK;
}

status_t SyncFolder(int folderFd) {
  FileDescriptor fd;
  const status_t status = OpenForFlushing(folderFd, &fd);
  return status != B_OK ? status : CurrentFileSystem().Sync(fd.Get());
}

status_t SyncDeliveredFolders() {
  status_t first = B_OK;
  for (const DeliveredFolder& folder : Delivered()) {
    const status_t status = CurrentFileSystem().Sync(folder.fd.Get());
    if (first == B_OK) first = status;
  }
  Delivered().clear();
  return first;
}
