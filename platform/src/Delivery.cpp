// SPDX-License-Identifier: MIT
// Group commit: the files of a batch are flushed together, named in the
// order they came, and their folders flushed once for the batch.
#include "platform/linux/Delivery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/RunWatcher.h"
#include "platform/src/DeliveryBatch.h"
#include "platform/src/FileSystem.h"

namespace {

// One run at a time per process, on the thread that calls the add-on.
bool gSync = false;

struct FolderIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct WaitingFile {
  std::unique_ptr<BFile> file;
  std::string name;
  BFile::NameTaken nameTaken;
  uint64 ticket;
  FolderIdentity folder;
  bool named = false;
};

struct Batch {
  std::vector<WaitingFile> files;
  // The names set aside, with the folders they are set aside in.
  std::unordered_multimap<std::string, FolderIdentity> setAside;
  WaitingDeliveries waiting;
  uint64 lastTicket = 0;
};

Batch& TheBatch() {
  static Batch batch;
  return batch;
}

[[nodiscard]] status_t IdentityOf(int folderFd, FolderIdentity* identity) {
  struct stat st;
  const status_t status = CurrentFileSystem().Stat(folderFd, &st);
  if (status == B_OK) *identity = FolderIdentity{st.st_dev, st.st_ino};
  return status;
}

// Another program took the name the file was to get since it was set
// aside: the file is passed over to the name its chooser gives, flushed
// again (its time changed with the name) and its attributes moved to the
// new name's place. B_FILE_EXISTS when no other name is to be had.
[[nodiscard]] status_t ChooseAnotherName(WaitingFile& waiting) {
  for (;;) {
    BString next;
    if (!waiting.nameTaken || !waiting.nameTaken(*waiting.file, &next)) return B_FILE_EXISTS;
    waiting.name = next.String();
    const status_t status = DeliveryBatch::ClaimName(*waiting.file, waiting.name);
    if (status == B_FILE_EXISTS) continue;
    if (status != B_OK) return status;
    std::vector<int> flushes;
    DeliveryBatch::CollectFlushes(*waiting.file, &flushes);
    return CurrentFileSystem().SyncAll(flushes);
  }
}

[[nodiscard]] status_t GiveName(WaitingFile& waiting) {
  for (;;) {
    status_t status = DeliveryBatch::TakeName(*waiting.file, waiting.name);
    if (status == B_OK) waiting.named = true;
    if (status != B_FILE_EXISTS) return status;
    status = ChooseAnotherName(waiting);
    if (status != B_OK) return status;
  }
}

// A batch that failed keeps no name: those given already go again.
void GiveBackNames(std::vector<WaitingFile>& files) {
  for (WaitingFile& waiting : files)
    if (waiting.named) {
      (void)DeliveryBatch::GiveBackName(*waiting.file, waiting.name);
      waiting.named = false;
    }
}

// Flushes each folder in which a file got its name, once.
[[nodiscard]] status_t FlushFolders(const std::vector<WaitingFile>& files) {
  std::vector<FolderIdentity> seen;
  std::vector<FileDescriptor> folders;
  for (const WaitingFile& waiting : files) {
    if (std::find(seen.begin(), seen.end(), waiting.folder) != seen.end()) continue;
    seen.push_back(waiting.folder);
    FileDescriptor fd;
    // Opened for reading: a path descriptor cannot be flushed.
    const status_t status = CurrentFileSystem().Open(DeliveryBatch::FolderFd(*waiting.file), ".",
                                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &fd);
    if (status != B_OK) return status;
    folders.push_back(std::move(fd));
  }
  std::vector<int> fds;
  for (const FileDescriptor& fd : folders) fds.push_back(fd.Get());
  return CurrentFileSystem().SyncAll(fds);
}

void Tell(std::vector<WaitingFile>& files, NewFileStep step, status_t status) {
  RunWatcher* watcher = CurrentRunWatcher();
  for (WaitingFile& waiting : files) {
    if (status == B_OK) DeliveryBatch::Named(*waiting.file);
    if (watcher == nullptr) continue;
    if (status == B_OK)
      watcher->WaitingFileNamed(waiting.ticket,
                                DeliveryBatch::PathOf(*waiting.file, waiting.name).c_str());
    else
      watcher->WaitingFileFailed(waiting.ticket, step, status);
  }
}

}  // namespace

void SetSyncDelivery(bool sync) { gSync = sync; }

bool SyncDelivery() { return gSync; }

WaitingDeliveries Waiting() { return TheBatch().waiting; }

status_t DeliveryBatch::Add(std::unique_ptr<BFile> file, int folderFd, std::string name,
                            int64 bytes, BFile::NameTaken nameTaken, uint64* ticket) {
  Batch& batch = TheBatch();
  WaitingFile waiting{std::move(file), std::move(name), std::move(nameTaken), ++batch.lastTicket,
                      FolderIdentity{}, false};
  const status_t status = IdentityOf(folderFd, &waiting.folder);
  if (status != B_OK) return status;
  if (batch.files.empty()) batch.waiting.since = std::chrono::steady_clock::now();
  batch.setAside.emplace(waiting.name, waiting.folder);
  ++batch.waiting.files;
  batch.waiting.bytes += bytes;
  *ticket = waiting.ticket;
  batch.files.push_back(std::move(waiting));
  return B_OK;
}

bool DeliveryBatch::IsSetAside(int folderFd, const char* name) {
  const Batch& batch = TheBatch();
  if (batch.setAside.empty()) return false;
  const auto [first, last] = batch.setAside.equal_range(name);
  if (first == last) return false;
  FolderIdentity folder{};
  if (IdentityOf(folderFd, &folder) != B_OK) return false;
  return std::any_of(first, last, [&](const auto& entry) { return entry.second == folder; });
}

status_t CommitDeliveries() {
  Batch& batch = TheBatch();
  std::vector<WaitingFile> files = std::move(batch.files);
  batch.files.clear();
  batch.waiting = WaitingDeliveries();
  if (files.empty()) return B_OK;
  // The names stay set aside while the batch is named, so that a file
  // passed over to another name takes none of theirs.
  std::vector<int> flushes;
  for (const WaitingFile& waiting : files) DeliveryBatch::CollectFlushes(*waiting.file, &flushes);
  NewFileStep step = NewFileStep::kFlush;
  status_t status = CurrentFileSystem().SyncAll(flushes);
  for (size_t i = 0; status == B_OK && i < files.size(); ++i) {
    status = GiveName(files[i]);
    if (status != B_OK) step = NewFileStep::kCreate;
  }
  if (status == B_OK) status = FlushFolders(files);
  if (status != B_OK) GiveBackNames(files);
  batch.setAside.clear();
  Tell(files, step, status);
  return status;
}
