// SPDX-License-Identifier: MIT
// entry_ref and BEntry: names of file-system entries.
#ifndef PLATFORM_ENTRY_H
#define PLATFORM_ENTRY_H

#include <string>

#include "platform/FileDescriptor.h"
#include "platform/String.h"
#include "platform/SupportDefs.h"

class BDirectory;

// A value naming one entry by its absolute path. The path is taken as
// given: it is not resolved, the entry need not exist, and the boot
// volume is not mapped (a ref names a real file, as the file manager
// sees it).
struct entry_ref {
  entry_ref() = default;
  // A relative path is made absolute against the current folder.
  explicit entry_ref(const char* path);

  bool operator==(const entry_ref& other) const { return path == other.path; }

  BString path;
};

// An entry in a folder: the folder and the leaf name in it. An entry named
// in an open BDirectory shares that folder's descriptor, so it keeps
// naming the same place when the folder is renamed; an entry set from a
// path opens its folder only when something needs it.
class BEntry {
 public:
  BEntry() = default;
  explicit BEntry(const entry_ref* ref, bool traverse = false);
  BEntry(const BDirectory* dir, const char* name, bool traverse = false);
  // A path in the platform's own name space: "/boot" is the boot volume.
  explicit BEntry(const char* path, bool traverse = false);
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;
  BEntry(BEntry&&) noexcept = default;
  BEntry& operator=(BEntry&&) noexcept = default;
  ~BEntry() = default;

  // On success the entry names the given place and B_OK is returned; on
  // failure the entry is uninitialised and the error is returned (for a
  // folder that could not be opened, the folder's own error). With
  // `traverse` a symbolic link is replaced by what it points to.
  status_t SetTo(const entry_ref* ref, bool traverse = false);
  status_t SetTo(const BDirectory* dir, const char* name, bool traverse = false);
  status_t SetTo(const char* path, bool traverse = false);
  void Unset();
  status_t InitCheck() const { return status_; }

  // True when an entry of this name is present, a dangling symbolic link
  // included.
  bool Exists() const;
  // Deletes the entry and every attribute kept beside it.
  status_t Remove();

  const char* Name() const { return leaf_.c_str(); }
  // The path for messages to the user.
  const char* Path() const { return path_.c_str(); }

 private:
  friend class StorageInternals;

  [[nodiscard]] status_t SetToPath(const std::string& path, bool traverse);
  // Opens the folder of an entry set from a path, when it is not open.
  [[nodiscard]] status_t OpenFolder() const;

  mutable SharedDescriptor dir_;
  std::string folder_;
  std::string leaf_;
  std::string path_;
  status_t status_ = B_NO_INIT;
};

#endif  // PLATFORM_ENTRY_H
