// SPDX-License-Identifier: MIT
#include "platform/Directory.h"

#include "platform/linux/BootVolume.h"
#include "platform/src/NodePlace.h"
#include "platform/src/PathUtils.h"

// Opens a folder by path and keeps its descriptor and absolute path; SetTo drops the old folder
// first, so a failure leaves the path empty and its reason in status_.
BDirectory::BDirectory(const char* path) { SetTo(path); }

status_t BDirectory::SetTo(const char* path) {
  fd_.reset();
  path_.clear();
  std::string linuxPath;
  status_t status = ResolvePlatformPath(path, &linuxPath);
  if (status != B_OK) return status_ = status;
  status = OpenFolderPath(linuxPath, &fd_);
  if (status != B_OK) return status_ = status;
  path_ = MakeAbsolute(linuxPath.c_str());
  return status_ = B_OK;
}
