// SPDX-License-Identifier: MIT
#include "index/IndexedFolder.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "index/FolderScan.h"
#include "index/MessageSummary.h"
#include "index/StoredStampCheck.h"

namespace {

// Past this many files read in one update, the text index is merged whole.
constexpr size_t kManyChanges = 1000;
// Files are read this many at a time, on threads from kFilesForThreads on.
constexpr size_t kBatch = 128;
constexpr size_t kFilesForThreads = 16;
constexpr unsigned kMostThreads = 8;

// What the index needs done to agree with the walk.
struct Changes {
  std::vector<const ScannedEntry*> toRead;
  // For each of toRead: whether the index may hold a row of it.
  std::vector<MessageIndex::EarlierRow> earlier;
  std::vector<std::string> toRemove;
  std::vector<std::string> readDirectly;
  bool None() const { return toRead.empty() && toRemove.empty() && readDirectly.empty(); }
};

// The walk's entries by name, for Compare: made on the walking thread
// while the index is read.
using EntriesByName = std::unordered_map<std::string_view, size_t>;

EntriesByName ByName(const std::vector<ScannedEntry>& walked) {
  EntriesByName byName(walked.size());
  for (size_t i = 0; i < walked.size(); ++i) byName.emplace(walked[i].name, i);
  return byName;
}

// The walk gives the entries in the folder's own order and the index its
// rows in theirs: they are matched by name, without sorting either.
Changes Compare(const std::vector<ScannedEntry>& walked, const EntriesByName& byName,
                const std::vector<StoredStamp>& stored) {
  Changes changes;
  std::vector<char> seen(walked.size());
  for (const StoredStamp& kept : stored) {
    const auto found = byName.find(kept.name);
    if (found == byName.end()) {
      changes.toRemove.push_back(kept.name);
      continue;
    }
    const ScannedEntry& entry = walked[found->second];
    seen[found->second] = 1;
    if (entry.error != 0) {
      changes.readDirectly.push_back(entry.name);
      changes.toRemove.push_back(entry.name);
    } else if (!kept.current || kept.stamp != entry.stamp) {
      changes.toRead.push_back(&entry);
      changes.earlier.push_back(MessageIndex::EarlierRow::kMayBeKept);
    }
  }
  for (size_t i = 0; i < walked.size(); ++i) {
    if (seen[i]) continue;
    if (walked[i].error != 0)
      changes.readDirectly.push_back(walked[i].name);
    else
      changes.toRead.push_back(&walked[i]),
          changes.earlier.push_back(MessageIndex::EarlierRow::kNone);
  }
  return changes;
}

// One file read again, before the index is told.
struct Reading {
  enum class Outcome { kGone, kIncomplete, kRead };
  Outcome outcome = Outcome::kGone;
  StoredStamp stored;
  MessageFile file;
  MessageContents contents;
};

// Reads the file's values and text. Runs on several threads at once: it
// only reads the folder.
void ReadOne(const IndexedFolder& folder, const ScannedEntry& entry, Reading* reading) {
  const timespec start = ReadingStart();
  MessageFile& file = reading->file;
  if (ReadMessageFile(*folder.directory, entry.name.c_str(), &file) == ReadResult::kNotAFile)
    return;
  if (!file.Complete()) {
    reading->outcome = Reading::Outcome::kIncomplete;
    return;
  }
  if (Summarize(file).mayBeMail)
    ReadMessageContents(folder.folderFd, entry.name.c_str(), ContentsRead::kEverything,
                        &reading->contents);
  reading->outcome = Reading::Outcome::kRead;
  reading->stored = StoredStamp{entry.name, entry.stamp, false};
  // Kept as current only when nothing moved while it was read, and no
  // later change could share the change time the walk saw.
  ChangeStamp after;
  timespec newest{};
  reading->stored.current = StampEntry(folder.folderFd, entry.name, &after, &newest) &&
                            after == entry.stamp &&
                            ChangedSafelyBefore(entry.newestChange, start, folder.fineTimes);
}

// Reads entries [begin, end) of `entries` into `readings`, on a few threads
// when there are many: parsing the texts takes most of an update.
void ReadBatch(const IndexedFolder& folder, const std::vector<const ScannedEntry*>& entries,
               size_t begin, size_t end, std::vector<Reading>* readings) {
  const size_t count = end - begin;
  readings->assign(count, Reading());
  const unsigned threads = count < kFilesForThreads
                               ? 1
                               : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < count; i = next++)
      ReadOne(folder, *entries[begin + i], &(*readings)[i]);
  };
  std::vector<std::thread> helpers;
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: this one reads the rest.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

// Keeps what each file holds, or drops it from the index when it is gone or
// not all of it could be read.
bool Keep(const IndexedFolder& folder, Reading& reading, const std::string& name,
          MessageIndex::EarlierRow earlier, std::vector<std::string>* readDirectly) {
  switch (reading.outcome) {
    case Reading::Outcome::kGone:
      return folder.index->Remove(name);
    case Reading::Outcome::kIncomplete:
      readDirectly->push_back(name);
      return folder.index->Remove(name);
    case Reading::Outcome::kRead:
      break;
  }
  return folder.index->Put(name, reading.stored, reading.file.size,
                           Summarize(reading.file, &reading.contents), reading.contents.searchText,
                           earlier);
}

// `kept`: how many files the index held before.
bool Apply(const IndexedFolder& folder, const Changes& changes, size_t kept,
           std::vector<std::string>* readDirectly) {
  *readDirectly = changes.readDirectly;
  // The next batch is read while this one is kept: the index is written
  // by this thread alone.
  const std::vector<const ScannedEntry*>& toRead = changes.toRead;
  std::vector<Reading> readings, next;
  ReadBatch(folder, toRead, 0, std::min(toRead.size(), kBatch), &readings);
  for (size_t begin = 0; begin < toRead.size(); begin += kBatch) {
    const size_t end = std::min(toRead.size(), begin + kBatch);
    const size_t nextEnd = std::min(toRead.size(), end + kBatch);
    std::thread reader;
    if (end < nextEnd) {
      try {
        reader = std::thread(ReadBatch, std::cref(folder), std::cref(toRead), end, nextEnd, &next);
      } catch (const std::system_error&) {
        ReadBatch(folder, toRead, end, nextEnd, &next);  // no thread to be had: first, then
      }
    }
    bool kept = true;
    for (size_t i = begin; i < end && kept; ++i)
      kept = Keep(folder, readings[i - begin], toRead[i]->name, changes.earlier[i], readDirectly);
    if (reader.joinable()) reader.join();
    if (!kept) return false;
    std::swap(readings, next);
  }
  for (const std::string& name : changes.toRemove)
    if (!folder.index->Remove(name)) return false;
  // An index made (or made again) whole is merged at once; a smaller
  // update is left to FTS5's own merging, which stays small then.
  const bool made = changes.toRead.size() >= kManyChanges && changes.toRead.size() >= kept;
  return !made || folder.index->Optimize();
}

// Answers the query from the rows alone: those the text matched, where
// only they can be listed, else every row.
bool Answer(const IndexedFolder& folder, MessageIndex& index) {
  return index.QueryAmong(folder.candidates(), folder.listed, folder.take);
}

// Answers the query for the rows numbered above `afterId` (all with 0).
bool QueryAndCommit(const IndexedFolder& folder, int64_t afterId) {
  if (folder.prepare(*folder.index) && folder.index->Query(folder.listed, folder.take, afterId) &&
      folder.index->Commit())
    return true;
  folder.index->Rollback();
  return false;
}

// Forgets what was taken of the files that `changes` reads again or drops.
void ForgetChanged(const IndexedFolder& folder, const Changes& changes) {
  std::vector<std::string> names = changes.toRemove;
  names.insert(names.end(), changes.readDirectly.begin(), changes.readDirectly.end());
  for (const ScannedEntry* entry : changes.toRead) names.push_back(entry->name);
  std::sort(names.begin(), names.end());
  folder.forgetNamed(names);
}

// The folder's stamp, taken before it is walked, and whether it may be
// kept with the rows: only where change times are fine, and when the
// folder's last change lies safely before the walk began, so that any
// later change moves it.
struct FolderState {
  std::string stamp;
  bool keepable = false;
};

FolderState StampBeforeWalk(const IndexedFolder& folder) {
  FolderState state;
  const timespec start = ReadingStart();
  timespec newest{};
  state.keepable = folder.fineTimes && StampFolder(folder.folderFd, &state.stamp, &newest) &&
                   ChangedSafelyBefore(newest, start, folder.fineTimes);
  if (!state.keepable) state.stamp.clear();
  return state;
}

enum class Quick {
  kListed,
  kFolderChanged,  // or no snapshot of it is kept
  kFilesChanged,   // the folder's entries are those of the snapshot, not all its files
  kFailed,
};

// The quick way, for a folder whose entries are those the index last
// agreed with: the files of the snapshot kept then are stamped by their
// names while the index answers the query, and the folder is not listed.
Quick ListKnownEntries(const IndexedFolder& folder, const FolderState& state) {
  MessageIndex& index = *folder.index;
  std::string keptStamp, fileStamps;
  if (!index.BeginReading() || !index.FolderSnapshot(&keptStamp, &fileStamps))
    return (index.Rollback(), Quick::kFailed);
  if (!state.keepable || keptStamp != state.stamp) return (index.Rollback(), Quick::kFolderChanged);
  StoredStampCheck check(folder.folderFd, fileStamps);
  const bool read = folder.prepare(index) && Answer(folder, index);
  const bool same = check.Finish();
  if (!read) return (index.Rollback(), Quick::kFailed);
  if (same) return index.Commit() ? Quick::kListed : Quick::kFailed;
  index.Rollback();
  folder.forget();
  return Quick::kFilesChanged;
}

// Keeps the folder's snapshot with rows found to agree with the walk,
// where no other process wrote since `version`; a listing that only reads
// does not wait for the write lock for it.
void KeepFolderSnapshot(MessageIndex& index, int64_t version, const std::string& stamp) {
  int64_t now = 0;
  if (!index.TryBeginWriting()) return;
  if (index.DataVersion(&now) && now == version && index.KeepFolderSnapshot(stamp) &&
      index.Commit())
    return;
  index.Rollback();
}

}  // namespace

IndexedListing ListThroughIndex(const IndexedFolder& folder,
                                std::vector<std::string>* readDirectly) {
  readDirectly->clear();
  MessageIndex& index = *folder.index;
  const FolderState state = StampBeforeWalk(folder);
  const Quick quick = ListKnownEntries(folder, state);
  if (quick == Quick::kListed) return IndexedListing::kListed;
  if (quick == Quick::kFailed) return IndexedListing::kIndexFailed;
  // Most other listings find nothing changed either: the index is read, and
  // answers the query, while the folder is walked; the answer stands when
  // the walk agrees with what the index holds. Such runs only read the
  // index, and never wait for each other.
  std::vector<ScannedEntry> walked;
  EntriesByName byName;
  int walkError = 0;
  const auto walk = [&] {
    walkError = ScanFolder(folder.folderFd, &walked);
    if (walkError == 0) byName = ByName(walked);
  };
  std::thread walker;
  try {
    walker = std::thread(walk);
  } catch (const std::system_error&) {
    walk();  // no thread to be had: first, then
  }
  std::vector<StoredStamp> stored;
  std::string keptStamp;
  int64_t version = 0;
  const bool read =
      index.BeginReading() && index.DataVersion(&version) &&
      index.FolderSnapshot(&keptStamp, nullptr) && folder.prepare(index) &&
      index.LoadStampsAndQuery(&stored, folder.listed, folder.take, folder.candidates());
  if (walker.joinable()) walker.join();
  if (walkError != 0 || !read) {
    index.Rollback();
    return walkError != 0 ? IndexedListing::kNotWalked : IndexedListing::kIndexFailed;
  }
  Changes changes = Compare(walked, byName, stored);
  if (changes.None()) {
    if (!index.Commit()) return IndexedListing::kIndexFailed;
    // Kept anew where it is missing or outdated, or did not stand though
    // nothing changed (a file changed and changed back).
    if (state.keepable && (keptStamp != state.stamp || quick == Quick::kFilesChanged))
      KeepFolderSnapshot(index, version, state.stamp);
    return IndexedListing::kListed;
  }
  index.Rollback();
  // Another run may have brought the index up to date meanwhile: compare
  // again under the write lock.
  if (!index.BeginWriting()) return IndexedListing::kIndexFailed;
  bool rebuild = false;
  int64_t now = 0, lastId = 0;
  if (!index.TooStale(&rebuild) || (rebuild && !index.Clear()) || !index.DataVersion(&now) ||
      !index.LastId(&lastId))
    return (index.Rollback(), IndexedListing::kIndexFailed);
  // What was read stands unless another process wrote since.
  const bool unchangedSince = !rebuild && now == version;
  if (!unchangedSince) {
    if (!index.LoadStamps(&stored)) return (index.Rollback(), IndexedListing::kIndexFailed);
    changes = Compare(walked, byName, stored);
  }
  // The rows taken of the files left alone stand, and only those the update
  // Puts are queried; else the query runs again over every row.
  const bool keepTaken = unchangedSince && folder.filesDecideAlone;
  if (keepTaken)
    ForgetChanged(folder, changes);
  else
    folder.forget();
  // The index now holds what the walk found; the folder's stamp tells the
  // next listing whether it still holds just that, unless some files are
  // left out of the index.
  if (!Apply(folder, changes, stored.size(), readDirectly) ||
      !index.KeepFolderSnapshot(readDirectly->empty() ? state.stamp : std::string()))
    return (index.Rollback(), IndexedListing::kIndexFailed);
  return QueryAndCommit(folder, keepTaken ? lastId : 0) ? IndexedListing::kListed
                                                        : IndexedListing::kIndexFailed;
}
