// SPDX-License-Identifier: MIT
// Group commit, in waves. A wave is one set of flushes issued at once: the
// files of the batch just closed, with the attributes kept beside them,
// and the folders of the batch named before it. While a wave is under way
// the next batch fills. Once it is done, the batch it named is on the
// device and is told; the batch whose files it flushed gets its names, in
// the order its files came, and its folders ride on the next wave. So each
// batch costs one journal commit, and the run goes on during it.
#include "platform/linux/Delivery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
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

// A batch past its filling: its files being flushed, or named with its
// folders being flushed.
struct ClosedBatch {
  std::vector<WaitingFile> files;
  std::chrono::steady_clock::time_point since;
  std::vector<FileDescriptor> folders;  // once named: each folder of its names, once
  status_t collected = B_OK;            // why not all it holds could be flushed
};

struct Batch {
  std::vector<WaitingFile> files;  // the batch being filled
  int64 bytes = 0;
  std::chrono::steady_clock::time_point since;
  std::optional<ClosedBatch> flushing;  // its files in the wave under way
  std::optional<ClosedBatch> named;     // its folders in the wave under way
  std::unique_ptr<PendingSync> wave;
  // The names set aside, with the folders they are set aside in, for
  // every batch not told yet.
  std::unordered_multimap<std::string, FolderIdentity> setAside;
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
// aside: the file is passed over to the name its chooser gives, its
// attributes moved to the new name's place and flushed again, as its time
// changed with the name. B_FILE_EXISTS when no other name is to be had.
[[nodiscard]] status_t ChooseAnotherName(WaitingFile& waiting) {
  for (;;) {
    BString next;
    if (!waiting.nameTaken || !waiting.nameTaken(*waiting.file, &next)) return B_FILE_EXISTS;
    waiting.name = next.String();
    const status_t status = DeliveryBatch::ClaimName(*waiting.file, waiting.name);
    if (status == B_FILE_EXISTS) continue;
    if (status != B_OK) return status;
    std::vector<int> flushes;
    const status_t collected = DeliveryBatch::CollectFlushes(*waiting.file, &flushes);
    return collected != B_OK ? collected : CurrentFileSystem().SyncAll(flushes);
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
void GiveBackNames(ClosedBatch& batch) {
  for (WaitingFile& waiting : batch.files)
    if (waiting.named) {
      (void)DeliveryBatch::GiveBackName(*waiting.file, waiting.name);
      waiting.named = false;
    }
}

// Opens each folder in which a file of the batch got its name, once, for
// flushing.
[[nodiscard]] status_t OpenFolders(ClosedBatch& batch) {
  std::vector<FolderIdentity> seen;
  for (const WaitingFile& waiting : batch.files) {
    if (std::find(seen.begin(), seen.end(), waiting.folder) != seen.end()) continue;
    seen.push_back(waiting.folder);
    FileDescriptor fd;
    // Opened for reading: a path descriptor cannot be flushed.
    const status_t status = CurrentFileSystem().Open(DeliveryBatch::FolderFd(*waiting.file), ".",
                                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &fd);
    if (status != B_OK) return status;
    batch.folders.push_back(std::move(fd));
  }
  return B_OK;
}

// Names the files of a flushed batch, in order; on failure none keeps a
// name.
[[nodiscard]] status_t NameAll(ClosedBatch& batch) {
  status_t status = B_OK;
  for (size_t i = 0; status == B_OK && i < batch.files.size(); ++i)
    status = GiveName(batch.files[i]);
  if (status == B_OK) status = OpenFolders(batch);
  if (status != B_OK) GiveBackNames(batch);
  return status;
}

// Tells what became of every file of the batch, and lets its names go.
void Tell(Batch& all, ClosedBatch& batch, NewFileStep step, status_t status) {
  RunWatcher* watcher = CurrentRunWatcher();
  for (WaitingFile& waiting : batch.files) {
    const auto [first, last] = all.setAside.equal_range(waiting.name);
    const auto entry =
        std::find_if(first, last, [&](const auto& e) { return e.second == waiting.folder; });
    if (entry != last) all.setAside.erase(entry);
    if (status == B_OK) DeliveryBatch::Named(*waiting.file);
    if (watcher == nullptr) continue;
    if (status == B_OK)
      watcher->WaitingFileNamed(waiting.ticket,
                                DeliveryBatch::PathOf(*waiting.file, waiting.name).c_str());
    else
      watcher->WaitingFileFailed(waiting.ticket, step, status);
  }
}

// Waits for the wave under way: the batch it named is told, and the batch
// whose files it flushed is named. The first failure is returned.
[[nodiscard]] status_t FinishWave(Batch& batch) {
  if (!batch.wave) return B_OK;
  const status_t flushed = batch.wave->Wait();
  batch.wave.reset();
  if (batch.named) {
    if (flushed != B_OK) GiveBackNames(*batch.named);
    Tell(batch, *batch.named, NewFileStep::kFlush, flushed);
    batch.named.reset();
  }
  if (!batch.flushing) return flushed;
  ClosedBatch closed = std::move(*batch.flushing);
  batch.flushing.reset();
  const status_t files = flushed != B_OK ? flushed : closed.collected;
  if (files != B_OK) {
    Tell(batch, closed, NewFileStep::kFlush, files);
    return files;
  }
  const status_t named = NameAll(closed);
  if (named != B_OK) {
    Tell(batch, closed, NewFileStep::kFlush, named);
    return named;
  }
  batch.named = std::move(closed);
  return B_OK;
}

// Begins the next wave: the files of the batch being filled, and the
// folders of the batch named last.
void StartWave(Batch& batch) {
  std::vector<int> flushes;
  if (!batch.files.empty()) {
    ClosedBatch closed;
    closed.files = std::move(batch.files);
    batch.files.clear();
    closed.since = batch.since;
    batch.bytes = 0;
    for (const WaitingFile& waiting : closed.files) {
      const status_t status = DeliveryBatch::CollectFlushes(*waiting.file, &flushes);
      if (closed.collected == B_OK) closed.collected = status;
    }
    batch.flushing = std::move(closed);
  }
  if (batch.named)
    for (const FileDescriptor& folder : batch.named->folders) flushes.push_back(folder.Get());
  if (batch.flushing || batch.named) batch.wave = CurrentFileSystem().StartSyncAll(flushes);
}

bool NothingWaits(const Batch& batch) {
  return batch.files.empty() && !batch.flushing && !batch.named;
}

}  // namespace

void SetSyncDelivery(bool sync) { gSync = sync; }

bool SyncDelivery() { return gSync; }

WaitingDeliveries Waiting() {
  const Batch& batch = TheBatch();
  WaitingDeliveries waiting;
  waiting.files = static_cast<int32>(batch.files.size());
  waiting.bytes = batch.bytes;
  waiting.since = batch.files.empty() ? std::chrono::steady_clock::time_point::max() : batch.since;
  for (const std::optional<ClosedBatch>* closed : {&batch.flushing, &batch.named})
    if (*closed) {
      waiting.flushing += static_cast<int32>((*closed)->files.size());
      if (batch.files.empty()) waiting.since = std::min(waiting.since, (*closed)->since);
    }
  return waiting;
}

status_t DeliveryBatch::Add(std::unique_ptr<BFile> file, int folderFd, std::string name,
                            int64 bytes, BFile::NameTaken nameTaken, uint64* ticket) {
  Batch& batch = TheBatch();
  WaitingFile waiting{std::move(file),    std::move(name),  std::move(nameTaken),
                      ++batch.lastTicket, FolderIdentity{}, false};
  const status_t status = IdentityOf(folderFd, &waiting.folder);
  if (status != B_OK) return status;
  if (batch.files.empty()) batch.since = std::chrono::steady_clock::now();
  batch.setAside.emplace(waiting.name, waiting.folder);
  batch.bytes += bytes;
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
  const status_t status = FinishWave(batch);
  StartWave(batch);
  return status;
}

status_t FinishDeliveries() {
  Batch& batch = TheBatch();
  status_t first = B_OK;
  while (!NothingWaits(batch)) {
    const status_t status = CommitDeliveries();
    if (first == B_OK) first = status;
  }
  return first;
}
