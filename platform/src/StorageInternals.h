// SPDX-License-Identifier: MIT
// How the storage classes reach into one another: the folder descriptor
// and name an entry is reached by, a folder's descriptor, a node's
// descriptor and attribute store. The public headers show the API alone;
// each class names this one its friend.
#ifndef PLATFORM_STORAGE_INTERNALS_H
#define PLATFORM_STORAGE_INTERNALS_H

#include <fcntl.h>

#include <string>

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/Node.h"
#include "platform/src/NodePlace.h"

class StorageInternals {
 public:
  // The entry as the *at calls take it: a folder descriptor and a name
  // in it (the current folder and the whole path while the folder of an
  // entry set from a path is not open).
  static int AtFd(const BEntry& entry) { return entry.dir_ ? entry.dir_->Get() : AT_FDCWD; }
  static const char* AtName(const BEntry& entry) {
    return entry.dir_ ? entry.leaf_.c_str() : entry.path_.c_str();
  }
  // Opens the entry's folder when it is not open yet.
  [[nodiscard]] static status_t OpenFolder(const BEntry& entry) { return entry.OpenFolder(); }
  // The folder and name of the entry, the folder as it is now (open or
  // not).
  static NodePlace PlaceOf(const BEntry& entry) {
    return NodePlace{entry.dir_, entry.folder_, entry.leaf_};
  }

  static const SharedDescriptor& Descriptor(const BDirectory& folder) { return folder.fd_; }
  static const std::string& Path(const BDirectory& folder) { return folder.path_; }

  static int Fd(const BNode& node) { return node.fd_.Get(); }
};

#endif  // PLATFORM_STORAGE_INTERNALS_H
