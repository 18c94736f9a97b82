// SPDX-License-Identifier: MIT
// File operations the sidecar is built from. Every one opens what it
// names without following a symbolic link.
#ifndef PLATFORM_SIDECAR_FOLDER_H
#define PLATFORM_SIDECAR_FOLDER_H

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

enum class Create { kNo, kYes };

// Opens the folder `name` in `parentFd`, creating it first with kYes. A
// symbolic link or another kind of node in its place gives B_LINK_LIMIT or
// B_NOT_A_DIRECTORY.
[[nodiscard]] status_t OpenFolderAt(int parentFd, const char* name, Create create,
                                    FileDescriptor* folder);

// Replaces the file `name` in the folder with the `size` bytes, atomically:
// a reader sees the old contents or the new, never a part.
[[nodiscard]] status_t ReplaceFileAt(int folderFd, const std::string& name, const char* bytes,
                                     size_t size);

// The most a sidecar file is read up to: far more than any header value of
// real mail holds. A larger one (a huge file planted there) is refused
// rather than read into memory by every program that lists the folder.
inline constexpr off_t kLargestSidecarFile = off_t{16} << 20;

// The whole contents of the regular file `name` in the folder, not
// following a link nor waiting on a pipe; B_FILE_TOO_LARGE for one larger
// than kLargestSidecarFile.
[[nodiscard]] status_t ReadFileAt(int folderFd, const std::string& name, std::string* bytes);

// Removes every entry of the folder. Goes on past an entry that cannot be
// removed and returns the first such failure.
[[nodiscard]] status_t EmptyFolder(int folderFd);

// Whether `fileName` is a file the sidecar writes for itself, not an
// attribute: a file being written, the owner mark, or the mark of a folder
// whose file has no name yet.
bool IsHousekeepingName(const std::string& fileName);
extern const char kOwnerMarkName[];
extern const char kPendingMarkName[];

#endif  // PLATFORM_SIDECAR_FOLDER_H
