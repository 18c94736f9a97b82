// SPDX-License-Identifier: MIT
// The attributes of one file kept in its sidecar folder, as SidecarLayout.h
// lays it out: the ones its file system would not hold as extended
// attributes. Its calls keep the contract of NodeAttributeStore's.
//
// The folder is marked with the identity of the file it belongs to (device,
// inode and birth time), so that attributes left behind by a deleted file
// never attach themselves to another file that later gets the same name,
// however it came there: a folder marked for another file holds nothing of
// this one's. Every call opens each step of the path without following
// symbolic links, so a link planted in the sidecar's place is never
// written through. Changes keep to the rule of SidecarClaims.h, so that
// runs at once never touch each other's folders.
//
// The sidecar of a file being made without a name (MakeUnnamed) is a
// folder of its own under a name no file gets, held until Claim and Named
// put it in the place of the file's name; released before, it goes.
#ifndef PLATFORM_SIDECAR_STORE_H
#define PLATFORM_SIDECAR_STORE_H

#include <optional>
#include <string>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"
#include "platform/src/NodePlace.h"

class SidecarStore {
 public:
  // The sidecar of the file at `place`. `nodeFd`, the open file, gives the
  // identity the folder is marked with; -1 for a store that is only told
  // to forget. It stays open while the store is used and is not closed
  // here.
  SidecarStore(NodePlace place, int nodeFd) : place_(std::move(place)), nodeFd_(nodeFd) {}
  ~SidecarStore();
  SidecarStore(const SidecarStore&) = delete;
  SidecarStore& operator=(const SidecarStore&) = delete;

  // Replaces the attribute atomically. A folder found marked for another
  // file is emptied first; one that cannot be emptied is not marked for
  // this file, and the write fails. For a file without a name, the first
  // value also clears a stale folder in the place of the name it is to
  // get: one that cannot be cleared makes that name one the file cannot
  // take (Claim), as its values could otherwise join this file's.
  [[nodiscard]] status_t Write(const char* name, const char* stored, size_t size);
  [[nodiscard]] status_t Read(const char* name, std::string* stored);
  [[nodiscard]] status_t Remove(const char* name);
  [[nodiscard]] status_t List(std::vector<std::string>* names);
  // Removes what the sidecar keeps in the place of the file's name, unless
  // it is held by a file being made or marked for the file that has the
  // name now; for a file without a name, its own folder.
  [[nodiscard]] status_t Forget();

  // Whether the sidecar may hold attributes of the file: false when
  // nothing stands in its place. Asked of the file system once; writes and
  // Forget keep it current.
  bool MayHold();

  // Makes this the sidecar of a file without a name, which is to get the
  // name of the place.
  void MakeUnnamed();
  // Puts the values of the file without a name in the place of `name`, as
  // the step before the file is linked under it. B_OK, also when it has no
  // values; B_FILE_EXISTS when the place is held by a file being made,
  // belongs to a file of that name, or stands stale beyond clearing: the
  // file cannot take that name.
  [[nodiscard]] status_t Claim(const std::string& name);
  // The file got the name last claimed: this is its sidecar now.
  void Named();
  // Appends the descriptors to flush before a file without a name gets
  // the name it claimed: each file of its own folder (the values and the
  // marks), opened here and kept open until the next call or the store
  // goes, the folder itself and the sidecar root that holds it. Nothing
  // when it keeps no values. B_OK, or why a file could not be opened.
  [[nodiscard]] status_t CollectFlushes(std::vector<int>* fds);

 private:
  // The identity the folder is marked with; "" when it cannot be had.
  const std::string& Owner();
  // The file's folder when it is there and marked for this file; a folder
  // that is missing, not a folder, or marked for another counts as absent
  // (B_ENTRY_NOT_FOUND). The own folder of a file without a name.
  [[nodiscard]] status_t OpenOwnedFolder(FileDescriptor* folder);
  // The folder the file's values are written to, locked in `*lock`.
  [[nodiscard]] status_t OpenFolderForWriting(FileDescriptor* lock, int* folder);
  [[nodiscard]] status_t MakeHeldFolder();
  // Removes the own folder of a file that never got its name.
  [[nodiscard]] status_t DropHeldFolder();

  NodePlace place_;
  int nodeFd_;
  std::string owner_;
  std::optional<bool> mayHold_;
  // For a file without a name: its folder, held locked, and the folder's
  // name in the sidecar root, which Claim changes.
  bool unnamed_ = false;
  FileDescriptor root_;
  FileDescriptor held_;
  std::string heldName_;
  std::vector<FileDescriptor> flushed_;  // the files of CollectFlushes
};

// The attribute name of a file in a sidecar folder, or "" for a file that
// holds none (one the sidecar keeps for itself, or one of a foreign name).
std::string DecodeSidecarName(const std::string& fileName);

#endif  // PLATFORM_SIDECAR_STORE_H
