// Faults on demand: a file system put in front of the one the storage
// classes call, which passes every call on and fails those a test chooses,
// as a full disk, a failing device or another process at the wrong moment
// would make them fail.
#ifndef TESTS_FAULTY_FILE_SYSTEM_H
#define TESTS_FAULTY_FILE_SYSTEM_H

#include <optional>
#include <string>
#include <vector>

#include "platform/src/FileSystem.h"

// The calls a fault can be set on.
enum class Call {
  kOpen,
  kStat,
  kMakeFolder,
  kRemove,
  kRename,
  kLink,
  kList,
  kRead,
  kWrite,
  kSync,
  kLock,
  kSetAttribute,
  kGetAttribute,
  kListAttributes,
  kRemoveAttribute,
  kCallKinds,
};

// Where a call acts: anywhere, in the sidecar (the folder that holds the
// attributes kept beside files, and what is inside it), or elsewhere.
enum class Where { kAnywhere, kSidecar, kOutsideSidecar };

class FaultyFileSystem final : public FileSystem {
 public:
  // Stands in front of the file system called until now, for its life.
  FaultyFileSystem();
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // The next `count` calls of `call` at `where` fail with `error`, every
  // one while `count` is negative. With `name`, only calls on an entry of
  // that name count, or for the attribute calls, on the attribute of that
  // name ("MAIL:to", without "user."). With `flags`, only opens, renames
  // and links given all of those flags (O_TMPFILE, RENAME_NOREPLACE) count.
  // Faults set earlier go first.
  void Fail(Call call, int error, int count = 1, Where where = Where::kAnywhere,
            const std::string& name = "", unsigned flags = 0);
  // The next read outside the sidecar delivers at most `bytes` bytes, as if
  // the file had shrunk to that size since it was measured.
  void ShortenNextRead(size_t bytes) { shortRead_ = bytes; }
  // How many calls of `call` the storage classes made through this so far.
  int CallsOf(Call call) const { return calls_[static_cast<size_t>(call)]; }

  status_t Open(int folder, const char* name, int flags, mode_t mode,
                FileDescriptor* file) override;
  status_t StatAt(int folder, const char* name, bool followLinks, struct stat* status) override;
  status_t Stat(int fd, struct stat* status) override;
  status_t Identify(int folder, const char* name, unsigned mask, struct statx* identity) override;
  status_t MakeFolder(int folder, const char* name, mode_t mode) override;
  status_t Remove(int folder, const char* name, int flags) override;
  status_t Rename(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override;
  status_t Link(int fromFolder, const char* from, int toFolder, const char* to, int flags) override;
  status_t ListFolder(int folder, std::vector<std::string>* names) override;
  status_t ResolvePath(const char* path, std::string* resolved) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  status_t Write(int fd, const void* buffer, size_t size, size_t* written) override;
  status_t Sync(int fd) override;
  status_t Lock(int fd) override;
  status_t SetAttribute(int fd, const char* name, const void* value, size_t size) override;
  status_t GetAttribute(int fd, const char* name, std::string* value) override;
  status_t ListAttributes(int fd, std::string* names) override;
  status_t RemoveAttribute(int fd, const char* name) override;

 private:
  struct Fault {
    Call call;
    int error;
    int remaining;  // negative: every call
    Where where;
    std::string name;
    unsigned flags;
  };

  // The status a call on the entry `name` in `folder` must fail with now,
  // or B_OK to pass it on.
  status_t Take(Call call, int folder, const char* name, unsigned flags = 0);
  // The same for a call on the open node `fd`.
  status_t TakeOnNode(Call call, int fd);
  // The same for a call on the attribute `name` of the open node `fd`.
  status_t TakeOnAttribute(Call call, int fd, const char* name);
  status_t TakeAt(Call call, const std::string& path, const std::string& name, unsigned flags = 0);

  FileSystem* next_;
  std::vector<Fault> faults_;
  std::optional<size_t> shortRead_;
  int calls_[static_cast<size_t>(Call::kCallKinds)] = {};
};

#endif  // TESTS_FAULTY_FILE_SYSTEM_H
