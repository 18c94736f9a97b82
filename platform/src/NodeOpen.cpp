// SPDX-License-Identifier: MIT
#include "platform/linux/NodeOpen.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/linux/SameNode.h"
#include "platform/src/FileSystem.h"

namespace {

bool KindAllowed(mode_t mode, NodeKinds kinds) {
  return S_ISREG(mode) || (kinds == NodeKinds::kRegularOrFolder && S_ISDIR(mode));
}

}  // namespace

// Looks at the entry before opening it, so that a node of another kind is not opened at all, and
// again through the descriptor, since the name may lead elsewhere by then. `*node` and `*size` are
// set only on success.
status_t OpenExistingNode(int folderFd, const std::string& leaf, int accessFlags, NodeKinds kinds,
                          Links links, FileDescriptor* node, off_t* size) {
  FileSystem& fileSystem = CurrentFileSystem();
  struct stat before;
  status_t status = fileSystem.StatAt(folderFd, leaf.c_str(), links == Links::kFollow, &before);
  if (status != B_OK) return status;
  if (!KindAllowed(before.st_mode, kinds))
    return S_ISDIR(before.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;

  // O_NONBLOCK keeps the open from waiting should a pipe be swapped in
  // after the check; regular files and folders ignore it.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (links == Links::kRefuse) flags |= O_NOFOLLOW;
  // A folder cannot be opened for writing, so the caller's access flags count only for files.
  flags |= S_ISDIR(before.st_mode) ? (O_RDONLY | O_DIRECTORY) : accessFlags;
  FileDescriptor fd;
  status = fileSystem.Open(folderFd, leaf.c_str(), flags, 0, &fd);
  // O_NOFOLLOW fails this way on a symbolic link put there after the check; it is reported as a
  // wrong kind.
  if (status == B_LINK_LIMIT) return B_BAD_TYPE;
  if (status != B_OK) return status;

  struct stat after;
  status = fileSystem.Stat(fd.Get(), &after);
  if (status != B_OK) return status;
  if (!KindAllowed(after.st_mode, kinds) || !SameNode(after, before)) return B_BAD_TYPE;
  *node = std::move(fd);
  if (size != nullptr) *size = after.st_size;
  return B_OK;
}
