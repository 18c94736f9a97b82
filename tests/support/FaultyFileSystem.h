// SPDX-License-Identifier: MIT
// Faults on demand: a file system put in front of the one the storage
// classes call, which passes every call on and fails those a test chooses,
// as a full disk, a failing device or another process at the wrong moment
// would make them fail.
#ifndef TESTS_FAULTY_FILE_SYSTEM_H
#define TESTS_FAULTY_FILE_SYSTEM_H

#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// One fault, described: the call that fails and its error, then as many
// of the rest as it needs, by name:
//   Fault(Call::kRemove, EIO).In(Where::kSidecar).On("MAIL:to")
struct Fault {
  Fault(Call failing, int errorNumber) : call(failing), error(errorNumber) {}
  // The next `calls` fail (1 unless said); Always(): every one.
  Fault& Times(int calls) {
    count = calls;
    return *this;
  }
  Fault& Always() { return Times(-1); }
  Fault& In(Where place) {
    where = place;
    return *this;
  }
  // Only calls on an entry of that name, or for the attribute calls, on
  // the attribute of that name ("MAIL:to", without "user.").
  Fault& On(std::string entryOrAttribute) {
    name = std::move(entryOrAttribute);
    return *this;
  }
  // Only opens, renames and links given all of these flags (O_TMPFILE,
  // RENAME_NOREPLACE).
  Fault& WithFlags(unsigned all) {
    flags = all;
    return *this;
  }

  Call call;
  int error;
  int count = 1;  // negative: every call
  Where where = Where::kAnywhere;
  std::string name;
  unsigned flags = 0;
};

class FaultyFileSystem final : public FileSystem {
 public:
  // Stands in front of the file system called until now, for its life.
  FaultyFileSystem();
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // The calls the fault describes fail from now on, as often as it says.
  // Faults set earlier go first.
  void Fail(const Fault& fault) { faults_.push_back(fault); }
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
  std::unique_ptr<PendingSync> StartSyncAll(const std::vector<int>& fds) override;
  status_t Lock(int fd) override;
  status_t SetAttribute(int fd, const char* name, const void* value, size_t size) override;
  status_t GetAttribute(int fd, const char* name, std::string* value) override;
  status_t ListAttributes(int fd, std::string* names) override;
  status_t RemoveAttribute(int fd, const char* name) override;

 private:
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
