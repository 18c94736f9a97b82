// SPDX-License-Identifier: MIT
// The file system of the storage classes as the operating system gives it.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/FullTransfer.h"
#include "platform/src/FileSystem.h"

namespace {

// The most flushes SyncAll keeps waiting at once.
constexpr size_t kSyncThreads = 16;

// Reads errno when the call failed, so the call stands in the argument itself and no other call
// can change errno in between.
[[nodiscard]] status_t Result(int callResult) { return callResult == 0 ? B_OK : LastErrorStatus(); }

// Fetches a value that may grow while it is fetched: `fetch(buffer, size)`
// answers as getxattr(2) does.
template <typename Fetch>
[[nodiscard]] status_t FetchGrowing(std::string* value, Fetch fetch) {
  // Most values and lists are short: one call with room for them, and the
  // size asked for only when they do not fit.
  constexpr size_t kFirstRoom = 512;
  value->resize(kFirstRoom);
  const ssize_t fitted = fetch(&(*value)[0], kFirstRoom);
  if (fitted >= 0) {
    value->resize(static_cast<size_t>(fitted));
    return B_OK;
  }
  if (errno != ERANGE) {
    const status_t status = LastErrorStatus();
    value->clear();
    return status;
  }
  for (;;) {
    const ssize_t size = fetch(nullptr, 0);
    if (size < 0) return LastErrorStatus();
    value->resize(static_cast<size_t>(size));
    if (size == 0) return B_OK;
    const ssize_t got = fetch(&(*value)[0], value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return B_OK;
    }
    if (errno != ERANGE) return LastErrorStatus();  // grew meanwhile: again
  }
}

// The flushes of a wave, in threads of their own while the caller goes on.
// First one syncfs of each file system the nodes are on, which writes out
// everything waiting there in one sweep, far faster than node by node;
// then an fsync of each node, the guarantee, which finds little left to
// write where the syncfs reached the device, and still makes the node
// durable where it does not (a FUSE file system hears no syncfs). The
// fsyncs go out at once, each in a thread of its own up to a bound, so
// that the file system commits them together. The threads make the system
// calls only.
class ThreadedSync final : public PendingSync {
 public:
  explicit ThreadedSync(std::vector<int> fds) : fds_(std::move(fds)), results_(fds_.size(), B_OK) {
    if (!fds_.empty()) lead_ = std::thread([this] { Flush(); });
  }
  ~ThreadedSync() override { Join(); }
  ThreadedSync(const ThreadedSync&) = delete;
  ThreadedSync& operator=(const ThreadedSync&) = delete;

  status_t Wait() override {
    Join();
    for (const status_t result : results_)
      if (result != B_OK) return result;
    return B_OK;
  }

 private:
  void Flush() {
    SyncFileSystems();
    std::vector<std::thread> helpers;
    const size_t threads = std::min(fds_.size(), kSyncThreads);
    for (size_t i = 1; i < threads; ++i) helpers.emplace_back([this] { FlushSome(); });
    FlushSome();
    for (std::thread& helper : helpers) helper.join();
  }
  void SyncFileSystems() {
    std::vector<dev_t> done;
    for (const int fd : fds_) {
      struct stat st;
      if (::fstat(fd, &st) != 0 || std::find(done.begin(), done.end(), st.st_dev) != done.end())
        continue;
      done.push_back(st.st_dev);
      (void)::syncfs(fd);  // a failure here is the fsyncs' to tell
    }
  }
  void FlushSome() {
    for (size_t i; (i = next_.fetch_add(1)) < fds_.size();) results_[i] = Result(::fsync(fds_[i]));
  }
  void Join() {
    if (lead_.joinable()) lead_.join();
  }

  const std::vector<int> fds_;
  std::vector<status_t> results_;
  std::atomic<size_t> next_{0};
  std::thread lead_;
};

class PosixFileSystem final : public FileSystem {
 public:
  status_t Open(int folder, const char* name, int flags, mode_t mode,
                FileDescriptor* file) override {
    const int fd = ::openat(folder, name, flags, mode);
    if (fd < 0) return LastErrorStatus();
    // Reached only with a valid descriptor: on failure the caller's `file` keeps what it held.
    file->Reset(fd);
    return B_OK;
  }

  status_t StatAt(int folder, const char* name, bool followLinks, struct stat* status) override {
    return Result(::fstatat(folder, name, status, followLinks ? 0 : AT_SYMLINK_NOFOLLOW));
  }

  status_t Stat(int fd, struct stat* status) override { return Result(::fstat(fd, status)); }

  status_t Identify(int folder, const char* name, unsigned mask, struct statx* identity) override {
    // A null or empty name asks about the node open as `folder` itself, which statx answers only
    // with AT_EMPTY_PATH. A named entry is identified without following it when it is a link.
    const bool itself = name == nullptr || *name == '\0';
    return Result(::statx(folder, itself ? "" : name, itself ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW,
                          mask, identity));
  }

  status_t MakeFolder(int folder, const char* name, mode_t mode) override {
    return Result(::mkdirat(folder, name, mode));
  }

  status_t Remove(int folder, const char* name, int flags) override {
    return Result(::unlinkat(folder, name, flags));
  }

  status_t Rename(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override {
    // Without flags the plain call is enough and replaces an existing target; renameat2 is needed
    // only for flags such as RENAME_NOREPLACE, which not every file system supports.
    if (flags == 0) return Result(::renameat(fromFolder, from, toFolder, to));
    return Result(::renameat2(fromFolder, from, toFolder, to, flags));
  }

  status_t Link(int fromFolder, const char* from, int toFolder, const char* to,
                int flags) override {
    return Result(::linkat(fromFolder, from, toFolder, to, flags));
  }

  status_t ListFolder(int folder, std::vector<std::string>* names) override {
    // A descriptor of its own: the listing closes it, and reads from its
    // start whatever was read through the folder's descriptor before.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastErrorStatus();
    // From here on the listing owns `fd` and closedir closes it; only when this fails must it be
    // closed by hand.
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
      // Taken before close, which may change errno.
      const status_t status = LastErrorStatus();
      ::close(fd);
      return status;
    }
    // Cleared only once the folder is open, so a failed open leaves the caller's names alone,
    // while a failure midway leaves those read so far.
    names->clear();
    // readdir returns null both at the end and on an error; errno, cleared beforehand, is what
    // tells the two apart after the loop.
    errno = 0;
    while (struct dirent* item = ::readdir(listing)) {
      if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
        names->push_back(item->d_name);
    }
    const status_t status = LastErrorStatus();
    ::closedir(listing);
    return status;
  }

  status_t ResolvePath(const char* path, std::string* resolved) override {
    // realpath needs room for PATH_MAX bytes and fails when a part of the path does not exist;
    // `resolved` is then left as it was.
    char buffer[PATH_MAX];
    if (::realpath(path, buffer) == nullptr) return LastErrorStatus();
    *resolved = buffer;
    return B_OK;
  }

  ssize_t Read(int fd, void* buffer, size_t size) override { return ReadFully(fd, buffer, size); }

  status_t Write(int fd, const void* buffer, size_t size, size_t* written) override {
    return WriteFully(fd, buffer, size, written);
  }

  status_t Sync(int fd) override { return Result(::fsync(fd)); }

  std::unique_ptr<PendingSync> StartSyncAll(const std::vector<int>& fds) override {
    return std::make_unique<ThreadedSync>(fds);
  }

  // Does not wait for another holder: LOCK_NB makes flock fail at once, and the caller decides
  // whether to try again. Only an interrupting signal is retried here. The lock belongs to the
  // open file description, so it ends when the last descriptor of that is closed.
  status_t Lock(int fd) override {
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return B_OK;
      if (errno != EINTR) return LastErrorStatus();
    }
  }

  status_t SetAttribute(int fd, const char* name, const void* value, size_t size) override {
    return Result(::fsetxattr(fd, name, value, size, 0));
  }

  status_t GetAttribute(int fd, const char* name, std::string* value) override {
    return FetchGrowing(value, [fd, name](char* buffer, size_t size) {
      return ::fgetxattr(fd, name, buffer, size);
    });
  }

  // The names come back to back, each ended by a null byte: "user.a" and "user.b" fill 14 bytes.
  // The string's size, not its first null, marks the end.
  status_t ListAttributes(int fd, std::string* names) override {
    return FetchGrowing(names,
                        [fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
  }

  status_t RemoveAttribute(int fd, const char* name) override {
    return Result(::fremovexattr(fd, name));
  }
};

PosixFileSystem gPosixFileSystem;
// One run at a time per process, on the thread that calls the add-on.
FileSystem* gFileSystem = &gPosixFileSystem;

}  // namespace

FileSystem& CurrentFileSystem() { return *gFileSystem; }

// Returns the file system used before, so that a caller can put it back afterwards; null selects
// the built-in one. The pointer is not owned: the object must live for as long as it is in use.
FileSystem* UseFileSystem(FileSystem* fileSystem) {
  FileSystem* before = gFileSystem;
  gFileSystem = fileSystem != nullptr ? fileSystem : &gPosixFileSystem;
  return before;
}
