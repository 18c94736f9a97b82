// SPDX-License-Identifier: MIT
// Where a node lies: its folder and its name there. The folder of a node
// reached by a path is opened only when something needs it, as most nodes
// are read and written through their own descriptor alone.
#ifndef PLATFORM_NODE_PLACE_H
#define PLATFORM_NODE_PLACE_H

#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

struct NodePlace {
  SharedDescriptor folder;  // null while not opened
  std::string folderPath;   // for opening it
  std::string leaf;         // the name in the folder

  // The folder's descriptor, opened from `folderPath` now when it is not
  // open yet; the failure to open it otherwise.
  [[nodiscard]] status_t OpenFolder();
  // The folder's descriptor, or -1 when it is not open.
  int FolderFd() const { return folder ? folder->Get() : -1; }
};

// Opens the folder at `path` as a place to name entries in.
[[nodiscard]] status_t OpenFolderPath(const std::string& path, SharedDescriptor* folder);

#endif  // PLATFORM_NODE_PLACE_H
