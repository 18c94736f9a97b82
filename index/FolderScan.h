// SPDX-License-Identifier: MIT
// The walk that tells which files of a mail folder changed since they were
// last read: names, identities, change times and sizes only, with the same
// of the sidecar entries that hold a file's long values (their changes do
// not touch the file itself).
#ifndef INDEX_FOLDER_SCAN_H
#define INDEX_FOLDER_SCAN_H

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileDescriptor.h"

// What tells that a file and the values its sidecar keeps for it are as
// they were. Any change of an attribute, of the contents or of the sidecar
// changes a change time; a file put in the place of another under the same
// name has another identity.
struct ChangeStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changedSeconds = 0;
  uint32_t changedNanoseconds = 0;
  int64_t size = 0;
  // The stamps of the file's sidecar folder and of every entry in it,
  // packed; empty when the file has no sidecar folder.
  std::string sidecar;

  bool operator==(const ChangeStamp& other) const {
    return device == other.device && inode == other.inode &&
           changedSeconds == other.changedSeconds &&
           changedNanoseconds == other.changedNanoseconds && size == other.size &&
           sidecar == other.sidecar;
  }
  bool operator!=(const ChangeStamp& other) const { return !(*this == other); }
};

struct ScannedEntry {
  std::string name;
  ChangeStamp stamp;
  // The latest change time among the file and its sidecar entries.
  timespec newestChange{};
  // Why the entry could not be stamped (an errno), 0 when it was. Such an
  // entry is read as a full reading reads it, which tells what went wrong.
  int error = 0;
};

// Lists the entries of the open folder `folderFd` that may be messages
// (regular files the storage classes do not keep for themselves:
// IsStorageEntryName), each stamped, in the order the folder lists
// them. Entries gone before they were stamped are left out. Returns 0, or
// the errno with which the folder could not be listed.
[[nodiscard]] int ScanFolder(int folderFd, std::vector<ScannedEntry>* entries);

// Stamps the entry `name` of the folder again, as ScanFolder did. False
// when it is gone, no longer a regular file, or cannot be stamped.
[[nodiscard]] bool StampEntry(int folderFd, const std::string& name, ChangeStamp* stamp,
                              timespec* newestChange);

// The sidecar root of the open folder, or no descriptor when it has none.
FileDescriptor SidecarRootOf(int folderFd);

// Stamps the entry `name` again, as StampEntry does, where the folder's
// entries and those of its sidecar root `sidecarRootFd` are known to be
// those of an earlier walk (StampFolder): its sidecar folder is looked at
// only when it `hadSidecar` then, since none can have come since.
[[nodiscard]] bool StampKnownEntry(int folderFd, int sidecarRootFd, const char* name,
                                   bool hadSidecar, ChangeStamp* stamp);

// What tells that no entry came into the open folder or its sidecar root,
// went or was renamed: their own identities and change times, which any
// such change moves. `*newestChange` is the later of the two. False when
// they cannot be looked at.
[[nodiscard]] bool StampFolder(int folderFd, std::string* stamp, timespec* newestChange);

// The moment a reading of values starts, on the clock file systems take
// their change times from.
timespec ReadingStart();

// Whether the file system of the open folder is one known to keep change
// times to the tick of the clock it takes them from (ext4, XFS, Btrfs,
// tmpfs, ...), so that a change in a later tick always gets a later time.
bool KeepsFineChangeTimes(int folderFd);

// Whether a file whose latest change time is `changed` cannot have changed
// after a reading that started at `readStart` without its change time
// moving: with `fineTimes` the change lies in an earlier tick of the
// clock; elsewhere, where times may be cut to whole seconds or more, two
// seconds earlier.
bool ChangedSafelyBefore(const timespec& changed, const timespec& readStart, bool fineTimes);

#endif  // INDEX_FOLDER_SCAN_H
