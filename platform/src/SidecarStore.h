// The attributes of one file kept in its sidecar folder, as SidecarLayout.h
// lays it out: the ones its file system would not hold as extended
// attributes.
//
// The folder is marked with the identity of the file it belongs to (device,
// inode and birth time), so that attributes left behind by a deleted file
// never attach themselves to another file that later gets the same name,
// however it came there: a folder marked for another file holds nothing of
// this one's. Every call opens each step of the path without following
// symbolic links, so a link planted in the sidecar's place is never
// written through.
#ifndef PLATFORM_SIDECAR_STORE_H
#define PLATFORM_SIDECAR_STORE_H

#include <optional>
#include <string>

#include "AttributeStore.h"
#include "FileDescriptor.h"
#include "NodePlace.h"

class SidecarStore final : public AttributeStore {
 public:
  // The sidecar of the file at `place`. `nodeFd`, the open file, gives the
  // identity the folder is marked with; -1 for a store that is only told
  // to forget. It stays open while the store is used and is not closed
  // here.
  SidecarStore(NodePlace place, int nodeFd) : place_(std::move(place)), nodeFd_(nodeFd) {}

  // Replaces the attribute atomically. A folder found marked for another
  // file is emptied first; one that cannot be emptied is not marked for
  // this file, and the write fails.
  status_t Write(const char* name, const char* stored, size_t size) override;
  status_t Read(const char* name, std::string* stored) override;
  status_t Remove(const char* name) override;
  status_t List(std::vector<std::string>* names) override;
  // Removes whatever stands in the sidecar's place for the file's name,
  // whichever file it was marked for.
  status_t Forget() override;

  // Whether the sidecar may hold attributes of the file: false when
  // nothing stands in its place. Asked of the file system once; writes and
  // Forget keep it current.
  bool MayHold();

 private:
  // The identity the folder is marked with; "" when it cannot be had.
  const std::string& Owner();
  // The file's folder when it is there and marked for this file; a folder
  // that is missing, not a folder, or marked for another counts as absent
  // (B_ENTRY_NOT_FOUND).
  [[nodiscard]] status_t OpenOwnedFolder(FileDescriptor* folder);
  // The file's folder for writing: created and marked when missing,
  // emptied and marked anew when marked for another file.
  [[nodiscard]] status_t OpenFolderForWriting(FileDescriptor* folder);

  NodePlace place_;
  int nodeFd_;
  std::string owner_;
  std::optional<bool> mayHold_;
};

// The identity the sidecar folder of the open file is marked with; "" when
// the file system cannot tell it.
std::string SidecarOwnerOf(int nodeFd);

// The attribute name of a file in a sidecar folder, or "" for a file that
// holds none (one the sidecar keeps for itself, or one of a foreign name).
std::string DecodeSidecarName(const std::string& fileName);

#endif  // PLATFORM_SIDECAR_STORE_H
