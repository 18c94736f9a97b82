// SPDX-License-Identifier: MIT
// BDirectory: an open folder, in which entries are named.
#ifndef PLATFORM_DIRECTORY_H
#define PLATFORM_DIRECTORY_H

#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

class BDirectory {
 public:
  BDirectory() = default;
  // A path in the platform's name space: "/boot" is the boot volume.
  explicit BDirectory(const char* path);
  BDirectory(const BDirectory&) = delete;
  BDirectory& operator=(const BDirectory&) = delete;
  ~BDirectory() = default;

  // B_OK when the folder is open; otherwise the error, and the object is
  // uninitialised.
  status_t SetTo(const char* path);
  status_t InitCheck() const { return status_; }

 private:
  friend class StorageInternals;

  SharedDescriptor fd_;
  std::string path_;
  status_t status_ = B_NO_INIT;
};

#endif  // PLATFORM_DIRECTORY_H
