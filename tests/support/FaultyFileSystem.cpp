// SPDX-License-Identifier: MIT
#include "tests/support/FaultyFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/linux/SidecarLayout.h"

namespace {

// Where an open descriptor leads, as the kernel names it.
std::string PathOfDescriptor(int fd) {
  // AT_FDCWD is a marker and not an open descriptor, so it has no entry under /proc/self/fd and
  // the working folder is asked for instead.
  if (fd == AT_FDCWD) {
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "";
  }
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink() adds no closing NUL, so the string is built from the length it returns.
  const ssize_t length = ::readlink(link.c_str(), path, sizeof(path));
  return length < 0 ? "" : std::string(path, static_cast<size_t>(length));
}

// Follows the rules of the "at" system calls: an absolute name ignores the folder, another is
// taken inside it, and a null or empty one stands for the descriptor itself. The path is joined as
// text, without resolving links or dots in the name.
std::string PathIn(int folder, const char* name) {
  if (name == nullptr || *name == '\0') return PathOfDescriptor(folder);
  if (*name == '/') return name;
  return PathOfDescriptor(folder) + "/" + name;
}

// The folder's name has to end where a path component ends, so a path leading to the sidecar
// folder itself counts, while a longer name that merely begins the same way does not.
bool InSidecar(const std::string& path) {
  const std::string folder = std::string("/") + kSidecarFolderName;
  const size_t at = path.find(folder);
  return at != std::string::npos &&
         (at + folder.size() == path.size() || path[at + folder.size()] == '/');
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// What UseFileSystem() gives back is kept as the target for calls passed on, and is put back by
// the destructor.
FaultyFileSystem::FaultyFileSystem() : next_(UseFileSystem(this)) {}

// Nested instances must end in reverse order of creation: one that ends early puts back its own
// predecessor, and those created after it drop out of use.
FaultyFileSystem::~FaultyFileSystem() { UseFileSystem(next_); }

// The first matching fault, in the order they were set, answers the call and spends one of its
// count; those behind it keep theirs. With a fault for one call and then another for two, three
// matching calls fail, the first of them with the first fault's error.
status_t FaultyFileSystem::TakeAt(Call call, const std::string& path, const std::string& name,
                                  unsigned flags) {
  for (Fault& fault : faults_) {
    // A spent fault stays in the list with a count of 0 and is passed over here.
    if (fault.call != call || fault.count == 0) continue;
    if (fault.where != Where::kAnywhere && InSidecar(path) != (fault.where == Where::kSidecar))
      continue;
    if (!fault.name.empty() && name != fault.name) continue;
    // All the bits are compared, since some flags share them: O_TMPFILE contains O_DIRECTORY on
    // Linux, so a test for any common bit would also fail plain folder opens. A fault without
    // flags matches whatever is given.
    if ((flags & fault.flags) != fault.flags) continue;
    // A negative count, as Always() sets, is left alone and so never runs out.
    if (fault.count > 0) --fault.count;
    return StatusFromErrno(fault.error);
  }
  return B_OK;
}

// The call is counted before anything is decided, so CallsOf() includes calls that a fault then
// fails. The path is worked out only when a fault is set, which spares the extra system calls
// otherwise.
status_t FaultyFileSystem::Take(Call call, int folder, const char* name, unsigned flags) {
  ++calls_[static_cast<size_t>(call)];
  if (faults_.empty()) return B_OK;
  const std::string path = PathIn(folder, name);
  return TakeAt(call, path, LeafOf(path), flags);
}

// The name matched is the one the kernel gives the node at this moment: the new one after a
// rename, and one ending in " (deleted)" after the file is unlinked.
status_t FaultyFileSystem::TakeOnNode(Call call, int fd) {
  ++calls_[static_cast<size_t>(call)];
  if (faults_.empty()) return B_OK;
  const std::string path = PathOfDescriptor(fd);
  return TakeAt(call, path, LeafOf(path));
}

// The place is judged by the node's path but the name by the attribute, so "user.MAIL:to" is
// matched as "MAIL:to". A name outside the "user." namespace is matched whole.
status_t FaultyFileSystem::TakeOnAttribute(Call call, int fd, const char* name) {
  ++calls_[static_cast<size_t>(call)];
  if (faults_.empty()) return B_OK;
  const std::string full = name;
  const std::string prefix = "user.";
  const bool user = full.compare(0, prefix.size(), prefix) == 0;
  return TakeAt(call, PathOfDescriptor(fd), user ? full.substr(prefix.size()) : full);
}

// A fault returns before the real call, so nothing is created and `file` is left as it was. The
// other calls below follow the same pattern.
status_t FaultyFileSystem::Open(int folder, const char* name, int flags, mode_t mode,
                                FileDescriptor* file) {
  const status_t fault = Take(Call::kOpen, folder, name, static_cast<unsigned>(flags));
  return fault != B_OK ? fault : next_->Open(folder, name, flags, mode, file);
}

status_t FaultyFileSystem::StatAt(int folder, const char* name, bool followLinks,
                                  struct stat* status) {
  const status_t fault = Take(Call::kStat, folder, name);
  return fault != B_OK ? fault : next_->StatAt(folder, name, followLinks, status);
}

status_t FaultyFileSystem::Stat(int fd, struct stat* status) {
  const status_t fault = TakeOnNode(Call::kStat, fd);
  return fault != B_OK ? fault : next_->Stat(fd, status);
}

// Counted as kStat, like StatAt, Stat and ResolvePath; a fault on kStat or a count of it takes in
// all four.
status_t FaultyFileSystem::Identify(int folder, const char* name, unsigned mask,
                                    struct statx* identity) {
  const status_t fault = Take(Call::kStat, folder, name);
  return fault != B_OK ? fault : next_->Identify(folder, name, mask, identity);
}

status_t FaultyFileSystem::MakeFolder(int folder, const char* name, mode_t mode) {
  const status_t fault = Take(Call::kMakeFolder, folder, name);
  return fault != B_OK ? fault : next_->MakeFolder(folder, name, mode);
}

status_t FaultyFileSystem::Remove(int folder, const char* name, int flags) {
  const status_t fault = Take(Call::kRemove, folder, name);
  return fault != B_OK ? fault : next_->Remove(folder, name, flags);
}

// The fault is looked up by the destination, so On() and In() describe the new name and its
// folder, not the old ones.
status_t FaultyFileSystem::Rename(int fromFolder, const char* from, int toFolder, const char* to,
                                  unsigned flags) {
  const status_t fault = Take(Call::kRename, toFolder, to, flags);
  return fault != B_OK ? fault : next_->Rename(fromFolder, from, toFolder, to, flags);
}

status_t FaultyFileSystem::Link(int fromFolder, const char* from, int toFolder, const char* to,
                                int flags) {
  const status_t fault = Take(Call::kLink, toFolder, to, static_cast<unsigned>(flags));
  return fault != B_OK ? fault : next_->Link(fromFolder, from, toFolder, to, flags);
}

status_t FaultyFileSystem::ListFolder(int folder, std::vector<std::string>* names) {
  const status_t fault = TakeOnNode(Call::kList, folder);
  return fault != B_OK ? fault : next_->ListFolder(folder, names);
}

status_t FaultyFileSystem::ResolvePath(const char* path, std::string* resolved) {
  const status_t fault = Take(Call::kStat, AT_FDCWD, path);
  return fault != B_OK ? fault : next_->ResolvePath(path, resolved);
}

// A shortened read asks the real file system for fewer bytes. After ShortenNextRead(10), a read of
// 4096 bytes asks for 10; a read of 4 still asks for 4, yet uses the setting up. Reads in the
// sidecar, or failed by a fault, leave it for a later one.
ssize_t FaultyFileSystem::Read(int fd, void* buffer, size_t size) {
  const status_t fault = TakeOnNode(Call::kRead, fd);
  if (fault != B_OK) return fault;
  if (shortRead_ && !InSidecar(PathOfDescriptor(fd))) {
    size = std::min(size, *shortRead_);
    shortRead_.reset();
  }
  return next_->Read(fd, buffer, size);
}

// On a fault nothing reaches the file, and `written` is set to 0 so that the caller does not count
// bytes from an uninitialized or earlier value.
status_t FaultyFileSystem::Write(int fd, const void* buffer, size_t size, size_t* written) {
  const status_t fault = TakeOnNode(Call::kWrite, fd);
  if (fault == B_OK) return next_->Write(fd, buffer, size, written);
  *written = 0;
  return fault;
}

status_t FaultyFileSystem::Sync(int fd) {
  const status_t fault = TakeOnNode(Call::kSync, fd);
  return fault != B_OK ? fault : next_->Sync(fd);
}

namespace {

// The flushes passed on, with the fault that failed one of the others.
class FaultedSync final : public PendingSync {
 public:
  FaultedSync(std::unique_ptr<PendingSync> passed, status_t fault)
      : passed_(std::move(passed)), fault_(fault) {}
  // The real flushes are waited for even when a fault is already known, so none is left running
  // behind the caller. The fault's error then goes before theirs.
  status_t Wait() override {
    const status_t status = passed_->Wait();
    return fault_ != B_OK ? fault_ : status;
  }

 private:
  std::unique_ptr<PendingSync> passed_;
  status_t fault_;
};

}  // namespace

// With descriptors 3, 4 and 5 and a fault on the node of 4, the flushes of 3 and 5 are started and
// the error of 4 comes out of Wait(), not from here. When several fail, the first in the order of
// `fds` is reported.
std::unique_ptr<PendingSync> FaultyFileSystem::StartSyncAll(const std::vector<int>& fds) {
  // Each flush is a call of its own, as a fault set on one node fails
  // that one alone; the rest are passed on together.
  status_t first = B_OK;
  std::vector<int> passed;
  for (const int fd : fds) {
    const status_t fault = TakeOnNode(Call::kSync, fd);
    if (fault == B_OK)
      passed.push_back(fd);
    else if (first == B_OK)
      first = fault;
  }
  return std::make_unique<FaultedSync>(next_->StartSyncAll(passed), first);
}

status_t FaultyFileSystem::Lock(int fd) {
  const status_t fault = TakeOnNode(Call::kLock, fd);
  return fault != B_OK ? fault : next_->Lock(fd);
}

status_t FaultyFileSystem::SetAttribute(int fd, const char* name, const void* value, size_t size) {
  const status_t fault = TakeOnAttribute(Call::kSetAttribute, fd, name);
  return fault != B_OK ? fault : next_->SetAttribute(fd, name, value, size);
}

status_t FaultyFileSystem::GetAttribute(int fd, const char* name, std::string* value) {
  const status_t fault = TakeOnAttribute(Call::kGetAttribute, fd, name);
  return fault != B_OK ? fault : next_->GetAttribute(fd, name, value);
}

// The listing concerns the node as a whole, so On() is matched here against the file's name and
// not an attribute's.
status_t FaultyFileSystem::ListAttributes(int fd, std::string* names) {
  const status_t fault = TakeOnNode(Call::kListAttributes, fd);
  return fault != B_OK ? fault : next_->ListAttributes(fd, names);
}

status_t FaultyFileSystem::RemoveAttribute(int fd, const char* name) {
  const status_t fault = TakeOnAttribute(Call::kRemoveAttribute, fd, name);
  return fault != B_OK ? fault : next_->RemoveAttribute(fd, name);
}
