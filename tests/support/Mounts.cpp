// SPDX-License-Identifier: MIT
#include "tests/support/Mounts.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

ScopedMount::ScopedMount(const std::string& path, const char* type, const std::string& options)
    : path_(path) {
  mounted_ = ::mount(type, path.c_str(), type, 0, options.c_str()) == 0;
}

ScopedMount::~ScopedMount() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  // A folder made for the mount goes with it, so that the next scope in
  // the same parent can mount again.
  if (ownsFolder_) ::rmdir(path_.c_str());
}

bool ScopedMount::MakeReadOnly() const {
  return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string ScopedMount::NewFolder(const std::string& parent) {
  const std::string path = parent + "/tmpfs";
  ::mkdir(path.c_str(), 0755);
  return path;
}

ScopedTmpfs::ScopedTmpfs(const std::string& parent, size_t bytes, const std::string& moreOptions)
    : ScopedMount(
          NewFolder(parent), "tmpfs",
          "size=" + std::to_string(bytes) + (moreOptions.empty() ? "" : "," + moreOptions)) {
  ownsFolder_ = true;
}
