// SPDX-License-Identifier: MIT
#include "platform/Entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/Directory.h"
#include "platform/linux/BootVolume.h"
#include "platform/src/DeliveryBatch.h"
#include "platform/src/FileSystem.h"
#include "platform/src/NodePlace.h"
#include "platform/src/PathUtils.h"
#include "platform/src/SidecarStore.h"
#include "platform/src/StorageInternals.h"

// Turns a path, a reference or a folder with a name into one entry: a folder, a leaf name in it
// and the joined path. Each SetTo clears the old entry first and leaves its result in status_,
// which the other methods check before they act. The folder's descriptor is taken over at once
// from a BDirectory when links are not followed; otherwise OpenFolder gets it when it is first
// needed.
entry_ref::entry_ref(const char* path) : path(MakeAbsolute(path).c_str()) {}

BEntry::BEntry(const entry_ref* ref, bool traverse) { SetTo(ref, traverse); }

BEntry::BEntry(const BDirectory* dir, const char* name, bool traverse) {
  SetTo(dir, name, traverse);
}

BEntry::BEntry(const char* path, bool traverse) { SetTo(path, traverse); }

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
  Unset();
  if (ref == nullptr || ref->path.Length() == 0) return status_ = B_BAD_VALUE;
  return SetToPath(ref->path.String(), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse) {
  Unset();
  std::string linuxPath;
  status_t status = ResolvePlatformPath(path, &linuxPath);
  if (status != B_OK) return status_ = status;
  return SetToPath(MakeAbsolute(linuxPath.c_str()), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* name, bool traverse) {
  Unset();
  if (dir == nullptr) return status_ = B_NO_INIT;
  // The folder's own error tells why no entry can be named in it: gone,
  // too many open files, ...
  if (dir->InitCheck() != B_OK) return status_ = dir->InitCheck();
  // An entry is one name directly in the folder: a name with a slash
  // would reach into another folder.
  if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr)
    return status_ = B_BAD_VALUE;
  const std::string& folder = StorageInternals::Path(*dir);
  // The slash is added only where it is lacking: "/tmp" and "a" give "/tmp/a", while "/" and "a"
  // give "/a".
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += name;
  // A link may lead into another folder, so the descriptor of `dir` cannot be kept for its target.
  if (traverse) return SetToPath(path, true);
  dir_ = StorageInternals::Descriptor(*dir);
  folder_ = folder;
  leaf_ = name;
  path_ = path;
  return status_ = B_OK;
}

status_t BEntry::SetToPath(const std::string& path, bool traverse) {
  std::string target = path;
  // A link that leads nowhere is named as it is.
  if (traverse && CurrentFileSystem().ResolvePath(path.c_str(), &target) != B_OK) target = path;
  std::string folder;
  std::string leaf;
  SplitPath(target, &folder, &leaf);
  // Without a real leaf name there is nothing to look up or remove in a folder; the fields stay as
  // Unset left them.
  if (leaf.empty() || leaf == "." || leaf == "..") return status_ = B_BAD_VALUE;
  folder_ = folder;
  leaf_ = leaf;
  path_ = target;
  return status_ = B_OK;
}

// Opens the folder on the first call and keeps it for later ones. A failure is returned but not
// stored in status_, so a later call tries again.
status_t BEntry::OpenFolder() const {
  if (dir_) return B_OK;
  if (status_ != B_OK) return status_;
  return OpenFolderPath(folder_, &dir_);
}

void BEntry::Unset() {
  dir_.reset();
  folder_.clear();
  leaf_.clear();
  path_.clear();
  status_ = B_NO_INIT;
}

bool BEntry::Exists() const {
  if (status_ != B_OK) return false;
  struct stat st;
  const int folder = StorageInternals::AtFd(*this);
  const char* name = StorageInternals::AtName(*this);
  // A name set aside for a file waiting to be flushed is taken already.
  return CurrentFileSystem().StatAt(folder, name, false, &st) == B_OK ||
         (folder != AT_FDCWD && DeliveryBatch::IsSetAside(folder, name));
}

status_t BEntry::Remove() {
  if (status_ != B_OK) return status_;
  status_t status = OpenFolder();
  if (status != B_OK) return status;
  FileSystem& fileSystem = CurrentFileSystem();
  const int folder = dir_->Get();
  struct stat st;
  // Links are not followed here: a link to a folder counts as a link and is itself removed,
  // without AT_REMOVEDIR.
  status = fileSystem.StatAt(folder, leaf_.c_str(), false, &st);
  if (status != B_OK) return status;
  status = fileSystem.Remove(folder, leaf_.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
  if (status != B_OK) return status;
  // The attributes kept beside the entry go only once the entry is gone, so a failed removal costs
  // it none. An error from Forget therefore comes when the entry has already been removed.
  SidecarStore sidecar(StorageInternals::PlaceOf(*this), -1);
  return sidecar.Forget();
}
