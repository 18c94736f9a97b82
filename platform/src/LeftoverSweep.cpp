// SPDX-License-Identifier: MIT
#include "platform/src/LeftoverSweep.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/linux/SameNode.h"
#include "platform/linux/SidecarLayout.h"
#include "platform/src/FileSystem.h"
#include "platform/src/SidecarClaims.h"

namespace {

// Folders swept in this process, by path: asking for the folder's
// identity would cost a call for every file made. A folder replaced by
// another under the same path goes unswept in this process, which only
// leaves its leftovers to the next one.
std::set<std::string>& Swept() {
  static std::set<std::string> folders;
  return folders;
}

// Removes the hidden file of a program that stopped before naming it: one
// nobody holds locked, removed by its name only while that name leads to
// the file found unlocked.
void ClearHiddenFile(int folderFd, const std::string& name) {
  FileSystem& fileSystem = CurrentFileSystem();
  FileDescriptor file;
  if (fileSystem.Open(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0,
                      &file) != B_OK)
    return;
  struct stat held;
  struct stat named;
  if (fileSystem.Stat(file.Get(), &held) != B_OK || !S_ISREG(held.st_mode)) return;
  if (fileSystem.Lock(file.Get()) != B_OK) return;
  if (fileSystem.StatAt(folderFd, name.c_str(), false, &named) != B_OK || !SameNode(named, held))
    return;
  (void)fileSystem.Remove(folderFd, name.c_str(), 0);
}

}  // namespace

void ClearLeftoversOnce(int folderFd, const std::string& folderPath) {
  FileSystem& fileSystem = CurrentFileSystem();
  if (!Swept().insert(folderPath).second) return;
  std::vector<std::string> names;
  if (fileSystem.ListFolder(folderFd, &names) == B_OK) {
    for (const std::string& name : names)
      if (IsUnnamedName(name, ".")) ClearHiddenFile(folderFd, name);
  }
  FileDescriptor root;
  if (OpenSidecarRoot(folderFd, Create::kNo, &root) != B_OK) return;
  if (fileSystem.ListFolder(root.Get(), &names) != B_OK) return;
  // Each folder is cleared only when a file that never got its name left
  // it; one held, marked for the file of its name, or left by a file
  // deleted or renamed since, stays.
  for (const std::string& name : names)
    (void)ClearStaleSidecar(folderFd, root.Get(), name, Stale::kNeverNamed);
}
