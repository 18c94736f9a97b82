// SPDX-License-Identifier: MIT
// How programs share the sidecar of a folder (SidecarLayout.h), so that
// several runs into one inbox at once never lose or mix up each other's
// attributes.
//
// Whoever changes a sidecar folder, or removes it, holds its advisory lock
// (flock) while doing so, and after taking the lock checks that the name
// still leads to the folder it locked. A file being made without a name
// keeps its values in a folder of its own under a name no file gets, held
// locked from its making until the file has its name: the folder is then
// renamed to the file's name, which fails rather than replace anything,
// just before the file is linked, and it bears a pending mark until the
// link is made. A folder nobody holds, marked for no file that has its
// name now, is stale: left by a deleted or renamed file, or by a program
// stopped before its file got a name (then it still bears the pending
// mark). Reading needs no lock, as a reader only believes a folder marked
// with its own file's identity.
#ifndef PLATFORM_SIDECAR_CLAIMS_H
#define PLATFORM_SIDECAR_CLAIMS_H

#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"
#include "platform/src/FileSystem.h"
#include "platform/src/SidecarFolder.h"

// Opens the folder's sidecar root (".attributes"), making it with kYes.
[[nodiscard]] status_t OpenSidecarRoot(int folderFd, Create create, FileDescriptor* root);

// How long LockSidecarFolder waits for a folder another holds: not at all,
// or the short while a file being made holds the place of a name (a
// second or two, in case the holder is stuck).
enum class Wait { kNo, kBriefly };

// Opens the sidecar folder `name` in the root, making it with kYes, and
// takes its lock; B_WOULD_BLOCK when another holds it longer than `wait`.
// The lock goes with `*folder`.
[[nodiscard]] status_t LockSidecarFolder(int rootFd, const std::string& name, Create create,
                                         Wait wait, FileDescriptor* folder);

// Which stale folders ClearStaleSidecar clears: any, for a file about to
// take the name, or only those of files that never got a name, for a sweep
// that must not destroy what a renamed file left and might find again.
enum class Stale { kAny, kNeverNamed };

// Clears what stands in the sidecar's place for the name `name` in the
// folder, unless it is held or belongs to the file that has that name now.
// B_OK when nothing stands there any more; B_WOULD_BLOCK when it is held;
// B_FILE_EXISTS when it is marked for the file of that name (or, with
// kNeverNamed, is no folder of a file that never got a name), or another
// folder with something in it took its place meanwhile; otherwise why
// it could not be cleared, with what could be removed gone.
[[nodiscard]] status_t ClearStaleSidecar(int folderFd, int rootFd, const std::string& name,
                                         Stale which = Stale::kAny);

// Makes the folder of a file being made without a name: a new folder in
// the root under a name no file gets (`*name`), held locked in `*folder`,
// bearing the pending mark and marked with `owner`. Nothing of it is
// flushed here: under sync delivery it reaches the device with its file's
// batch.
[[nodiscard]] status_t MakePendingFolder(int rootFd, const std::string& owner,
                                         FileDescriptor* folder, std::string* name);

// Whether the folder is marked with `owner`.
bool MarkedFor(int folderFd, const std::string& owner);

// The identity a sidecar folder is marked with, of the open node (empty
// `name`) or of the entry `name` in the folder; "" when it cannot be had.
std::string SidecarOwnerOf(int folder, const char* name = "");

// A new name of the form of files and sidecar folders being made without a
// name of their own (IsUnnamedName in SidecarLayout.h), with `lead` before
// it ("." hides a file). No attribute name encodes to that form, and no
// message name has it.
std::string UnnamedName(const char* lead);

#endif  // PLATFORM_SIDECAR_CLAIMS_H
