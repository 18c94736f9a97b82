// File operations the sidecar is built from. Every one opens what it
// names without following a symbolic link.
#ifndef PLATFORM_SIDECAR_FILES_H
#define PLATFORM_SIDECAR_FILES_H

#include <string>

#include "FileDescriptor.h"
#include "SupportDefs.h"

enum class Create { kNo, kYes };

// Opens the folder `name` in `parentFd`, creating it first with kYes.
status_t OpenFolderAt(int parentFd, const char* name, Create create, FileDescriptor* folder);

// Replaces the file `name` in the folder with `bytes`, atomically: a
// reader sees the old contents or the new, never a part.
status_t ReplaceFileAt(int folderFd, const std::string& name, const std::string& bytes);

// The whole contents of the regular file `name` in the folder.
status_t ReadFileAt(int folderFd, const std::string& name, std::string* bytes);

// Removes every file in the folder.
status_t EmptyFolder(int folderFd);

// Whether `fileName` is a file the sidecar writes for itself, not an
// attribute: a file being written, or the owner mark.
bool IsHousekeepingName(const std::string& fileName);
extern const char kOwnerMarkName[];

#endif  // PLATFORM_SIDECAR_FILES_H
