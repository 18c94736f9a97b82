// SPDX-License-Identifier: MIT
// Opening a node by folder and leaf name without surprises: the kind of
// node is checked before it is opened, so a pipe or a device is never
// opened (which could block or act on hardware), and checked again on the
// open descriptor, so a swap in between is caught.
#ifndef PLATFORM_NODE_OPEN_H
#define PLATFORM_NODE_OPEN_H

#include <sys/types.h>

#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

enum class NodeKinds { kRegularOnly, kRegularOrFolder };
enum class Links { kFollow, kRefuse };

// `accessFlags` is O_RDONLY, O_WRONLY or O_RDWR, possibly with O_TRUNC or
// O_APPEND. Folders are opened read-only whatever is asked. A folder where
// only a regular file will do gives B_IS_A_DIRECTORY, a node of another
// kind B_BAD_TYPE; a refused link gives B_BAD_TYPE too. The size
// the second check saw goes to `*size` when it is given.
[[nodiscard]] status_t OpenExistingNode(int folderFd, const std::string& leaf, int accessFlags,
                                        NodeKinds kinds, Links links, FileDescriptor* node,
                                        off_t* size = nullptr);

#endif  // PLATFORM_NODE_OPEN_H
