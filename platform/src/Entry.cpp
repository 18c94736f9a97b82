#include "Entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "BootVolume.h"
#include "Directory.h"
#include "FaultSeam.h"
#include "PathUtils.h"
#include "Sidecar.h"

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
  std::string path = dir->Path();
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += name;
  if (traverse) return SetToPath(path, true);
  dir_ = dir->Descriptor();
  folder_ = dir->Path();
  leaf_ = name;
  path_ = path;
  return status_ = B_OK;
}

status_t BEntry::SetToPath(const std::string& path, bool traverse) {
  std::string target = path;
  if (traverse) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
  }
  std::string folder;
  std::string leaf;
  SplitPath(target, &folder, &leaf);
  if (leaf.empty() || leaf == "." || leaf == "..") return status_ = B_BAD_VALUE;
  folder_ = folder;
  leaf_ = leaf;
  path_ = target;
  return status_ = B_OK;
}

int BEntry::AtFd() const { return dir_ ? dir_->Get() : AT_FDCWD; }

const char* BEntry::AtName() const { return dir_ ? leaf_.c_str() : path_.c_str(); }

const SharedDescriptor& BEntry::Directory() const {
  if (!dir_ && status_ == B_OK && !folder_.empty())
    dir_ = ShareDescriptor(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return dir_;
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
  if (TakeFault(FaultSite::kEntryCheck) != 0) return false;
  struct stat st;
  return ::fstatat(AtFd(), AtName(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

status_t BEntry::Remove() {
  if (status_ != B_OK) return status_;
  struct stat st;
  if (!Directory()) return LastErrorStatus();
  if (::fstatat(AtFd(), AtName(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastErrorStatus();
  const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
  if (::unlinkat(AtFd(), AtName(), flags) != 0) return LastErrorStatus();
  return RemoveSidecar(AtFd(), leaf_);
}
