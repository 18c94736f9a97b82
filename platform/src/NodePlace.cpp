// SPDX-License-Identifier: MIT
#include "platform/src/NodePlace.h"

#include <fcntl.h>

#include "platform/src/FileSystem.h"

status_t OpenFolderPath(const std::string& path, SharedDescriptor* folder) {
  // Only a place to name entries in: a path descriptor is all it takes.
  FileDescriptor fd;
  const status_t status =
      CurrentFileSystem().Open(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0, &fd);
  if (status != B_OK) return status;
  *folder = ShareDescriptor(fd.Release());
  return B_OK;
}

status_t NodePlace::OpenFolder() {
  if (folder) return B_OK;
  if (folderPath.empty()) return B_NO_INIT;
  return OpenFolderPath(folderPath, &folder);
}
