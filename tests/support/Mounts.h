// SPDX-License-Identifier: MIT
// File systems mounted for a scope, to stage a full disk, a read-only one
// or one without extended attributes.
#ifndef TESTS_MOUNTS_H
#define TESTS_MOUNTS_H

#include <cstddef>
#include <string>

// A file system mounted for the scope's lifetime, for staging a full
// disk, a read-only one, or one without extended attributes. Mounting
// needs root (or a user namespace); Mounted() tells whether it worked.
class ScopedMount {
 public:
  // A file system of `type` ("tmpfs", "ramfs") with the mount options, on
  // the existing folder `path`.
  ScopedMount(const std::string& path, const char* type, const std::string& options);
  ~ScopedMount();
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return path_; }
  // Remounts it read-only; false when that fails.
  bool MakeReadOnly() const;

 protected:
  // Makes the folder "tmpfs" in `parent` to mount on; returns its path.
  static std::string NewFolder(const std::string& parent);
  // Whether the folder was made for the mount, and is removed with it.
  bool ownsFolder_ = false;

 private:
  std::string path_;
  bool mounted_ = false;
};

// A tmpfs of `bytes` bytes on a new folder inside `parent`.
class ScopedTmpfs : public ScopedMount {
 public:
  // `moreOptions` are added to the mount options ("nr_inodes=64").
  ScopedTmpfs(const std::string& parent, size_t bytes, const std::string& moreOptions = "");
};

#endif  // TESTS_MOUNTS_H
