// SPDX-License-Identifier: MIT
// The file-system and attribute calls the storage classes make, behind one
// interface. The library answers them with the operating system's own
// calls (PosixFileSystem.cpp). A program that looks at the classes from
// outside, such as their tests, may put another implementation in front:
// one that passes most calls on and makes chosen ones fail, to show how the
// classes fare under faults a machine cannot stage at will.
//
// Entries are named as the *at calls name them: a folder descriptor and a
// name in it, AT_FDCWD and a path for an entry named by its path. Every
// call reports a status_t (B_OK for success); none leaves its reason in
// errno.
#ifndef PLATFORM_FILE_SYSTEM_H
#define PLATFORM_FILE_SYSTEM_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

// Flushes begun by FileSystem::StartSyncAll, under way while the caller
// goes on.
class PendingSync {
 public:
  // Waits for the flushes, should Wait not have been called.
  virtual ~PendingSync() = default;
  // Waits until every flush is done. B_OK when all are flushed; otherwise
  // the failure of the first in the list that failed.
  [[nodiscard]] virtual status_t Wait() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens, or with O_CREAT (or O_TMPFILE) creates, the entry with the
  // open(2) `flags`; on success `*file` holds the new descriptor.
  [[nodiscard]] virtual status_t Open(int folder, const char* name, int flags, mode_t mode,
                                      FileDescriptor* file) = 0;
  // The status of the entry itself, or with `followLinks` of what a
  // symbolic link there leads to.
  [[nodiscard]] virtual status_t StatAt(int folder, const char* name, bool followLinks,
                                        struct stat* status) = 0;
  [[nodiscard]] virtual status_t Stat(int fd, struct stat* status) = 0;
  // What statx(2) tells for `mask` of the entry `name` itself (a
  // symbolic link is not followed), or with an empty name of the open node
  // `folder`; fields the file system does not keep are left out of
  // `identity->stx_mask`.
  [[nodiscard]] virtual status_t Identify(int folder, const char* name, unsigned mask,
                                          struct statx* identity) = 0;
  [[nodiscard]] virtual status_t MakeFolder(int folder, const char* name, mode_t mode) = 0;
  // Removes the entry; with `flags` AT_REMOVEDIR an empty folder.
  [[nodiscard]] virtual status_t Remove(int folder, const char* name, int flags) = 0;
  // Moves an entry, with renameat2(2) `flags` (RENAME_NOREPLACE fails
  // with B_FILE_EXISTS when the new name is taken).
  [[nodiscard]] virtual status_t Rename(int fromFolder, const char* from, int toFolder,
                                        const char* to, unsigned flags) = 0;
  // Gives the node a further name, as linkat(2) does with `flags`; fails
  // with B_FILE_EXISTS when the new name is taken.
  [[nodiscard]] virtual status_t Link(int fromFolder, const char* from, int toFolder,
                                      const char* to, int flags) = 0;
  // The names in the folder, "." and ".." left out, in the order the
  // file system gives them.
  [[nodiscard]] virtual status_t ListFolder(int folder, std::vector<std::string>* names) = 0;
  // The absolute path with every symbolic link resolved.
  [[nodiscard]] virtual status_t ResolvePath(const char* path, std::string* resolved) = 0;

  // Reads until `size` bytes are read or the file ends. Returns the count
  // read, or a negative status when an error came before any byte.
  [[nodiscard]] virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  // Writes all `size` bytes. B_OK when they are written; otherwise the
  // error that stopped the writing, with `*written` bytes written before.
  [[nodiscard]] virtual status_t Write(int fd, const void* buffer, size_t size,
                                       size_t* written) = 0;
  // Flushes the node's contents and metadata (for a folder, its entries)
  // to the device.
  [[nodiscard]] virtual status_t Sync(int fd) = 0;
  // Begins to flush every node of `fds` as Sync does, the flushes issued
  // at once, so that the file system can make them durable together (one
  // journal commit for them all) rather than one after another, and
  // returns at once. Every one is attempted. The descriptors stay open
  // until the flushes are waited for.
  [[nodiscard]] virtual std::unique_ptr<PendingSync> StartSyncAll(const std::vector<int>& fds) = 0;
  // StartSyncAll, waited for.
  [[nodiscard]] status_t SyncAll(const std::vector<int>& fds) { return StartSyncAll(fds)->Wait(); }
  // Takes the exclusive advisory lock (flock) of the open node, without
  // waiting: B_WOULD_BLOCK while another holds it. It goes with the
  // descriptor.
  [[nodiscard]] virtual status_t Lock(int fd) = 0;

  // Extended attributes of the open node, under their full names
  // ("user.MAIL:from"). GetAttribute fails with B_ENTRY_NO_ATTR for an
  // attribute that is not there; ListAttributes gives the names each with
  // its NUL, as listxattr(2) lays them out.
  [[nodiscard]] virtual status_t SetAttribute(int fd, const char* name, const void* value,
                                              size_t size) = 0;
  [[nodiscard]] virtual status_t GetAttribute(int fd, const char* name, std::string* value) = 0;
  [[nodiscard]] virtual status_t ListAttributes(int fd, std::string* names) = 0;
  [[nodiscard]] virtual status_t RemoveAttribute(int fd, const char* name) = 0;
};

// The file system the storage classes call.
FileSystem& CurrentFileSystem();

// Makes the storage classes call `fileSystem` from now on (null: the
// operating system's again) and returns the one they called before, for
// the caller to put back. The caller keeps it alive while it is in use.
// No public header declares this: it is for programs that look at the
// classes from outside, and they include this header by its path.
FileSystem* UseFileSystem(FileSystem* fileSystem);

#endif  // PLATFORM_FILE_SYSTEM_H
