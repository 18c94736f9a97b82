// SPDX-License-Identifier: MIT
#include "list/IndexedFolder.h"

#include <system_error>
#include <thread>

#include "list/FolderScan.h"
#include "list/MessageSummary.h"

namespace {

// What the index needs done to agree with the walk.
struct Changes {
  std::vector<const ScannedEntry*> toRead;
  std::vector<std::string> toRemove;
  std::vector<std::string> readDirectly;
  bool None() const { return toRead.empty() && toRemove.empty() && readDirectly.empty(); }
};

// Both lists are in byte order of the names.
Changes Compare(const std::vector<ScannedEntry>& walked, const std::vector<StoredStamp>& stored) {
  Changes changes;
  size_t s = 0;
  for (const ScannedEntry& entry : walked) {
    while (s < stored.size() && stored[s].name < entry.name)
      changes.toRemove.push_back(stored[s++].name);
    const bool kept = s < stored.size() && stored[s].name == entry.name;
    if (entry.error != 0) {
      changes.readDirectly.push_back(entry.name);
      if (kept) changes.toRemove.push_back(entry.name);
    } else if (!kept || !stored[s].current || stored[s].stamp != entry.stamp) {
      changes.toRead.push_back(&entry);
    }
    if (kept) ++s;
  }
  for (; s < stored.size(); ++s) changes.toRemove.push_back(stored[s].name);
  return changes;
}

// Reads the file again and keeps what it holds, or drops it from the index
// when it is gone or not all of it can be read.
bool Refresh(const IndexedFolder& folder, const ScannedEntry& entry,
             std::vector<std::string>* readDirectly, MessageFile* file) {
  const timespec start = ReadingStart();
  if (ReadMessageFile(*folder.directory, entry.name.c_str(), file) == ReadResult::kNotAFile)
    return folder.index->Remove(entry.name);
  if (!file->Complete()) {
    readDirectly->push_back(entry.name);
    return folder.index->Remove(entry.name);
  }
  StoredStamp stored{entry.name, entry.stamp, false};
  // Kept as current only when nothing moved while it was read, and no
  // later change could share the change time the walk saw.
  ChangeStamp after;
  timespec newest{};
  stored.current = StampEntry(folder.folderFd, entry.name, &after, &newest) &&
                   after == entry.stamp &&
                   ChangedSafelyBefore(entry.newestChange, start, folder.fineTimes);
  return folder.index->Put(entry.name, stored, file->size, Summarize(*file));
}

bool Apply(const IndexedFolder& folder, const Changes& changes,
           std::vector<std::string>* readDirectly, MessageFile* file) {
  *readDirectly = changes.readDirectly;
  for (const ScannedEntry* entry : changes.toRead)
    if (!Refresh(folder, *entry, readDirectly, file)) return false;
  for (const std::string& name : changes.toRemove)
    if (!folder.index->Remove(name)) return false;
  return true;
}

bool QueryAndCommit(const IndexedFolder& folder) {
  if (folder.index->Query(folder.listed, folder.take) && folder.index->Commit()) return true;
  folder.index->Rollback();
  return false;
}

}  // namespace

IndexedListing ListThroughIndex(const IndexedFolder& folder, std::vector<std::string>* readDirectly,
                                MessageFile* file) {
  readDirectly->clear();
  MessageIndex& index = *folder.index;
  // Most listings find nothing changed: the index is read, and answers the
  // query, while the folder is walked; the answer stands when the walk
  // agrees with what the index holds. Such runs only read the index, and
  // never wait for each other.
  std::vector<ScannedEntry> walked;
  int walkError = 0;
  std::thread walker;
  try {
    walker = std::thread([&] { walkError = ScanFolder(folder.folderFd, &walked); });
  } catch (const std::system_error&) {
    walkError = ScanFolder(folder.folderFd, &walked);  // no thread to be had: first, then
  }
  std::vector<StoredStamp> stored;
  const bool read =
      index.BeginReading() && index.LoadStampsAndQuery(&stored, folder.listed, folder.take);
  if (walker.joinable()) walker.join();
  if (walkError != 0 || !read) {
    index.Rollback();
    return walkError != 0 ? IndexedListing::kNotWalked : IndexedListing::kIndexFailed;
  }
  Changes changes = Compare(walked, stored);
  if (changes.None())
    return index.Commit() ? IndexedListing::kListed : IndexedListing::kIndexFailed;
  index.Rollback();
  folder.forget();
  // Another run may have brought the index up to date meanwhile: compare
  // again under the write lock.
  if (!index.BeginWriting()) return IndexedListing::kIndexFailed;
  if (!index.LoadStamps(&stored)) return (index.Rollback(), IndexedListing::kIndexFailed);
  changes = Compare(walked, stored);
  if (!Apply(folder, changes, readDirectly, file))
    return (index.Rollback(), IndexedListing::kIndexFailed);
  return QueryAndCommit(folder) ? IndexedListing::kListed : IndexedListing::kIndexFailed;
}
