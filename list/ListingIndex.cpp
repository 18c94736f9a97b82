// SPDX-License-Identifier: MIT
// The part of a listing that goes through the index of each folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/DisplayText.h"
#include "common/RealPath.h"
#include "index/FolderScan.h"
#include "index/IndexLocation.h"
#include "index/IndexedFolder.h"
#include "list/Listing.h"
#include "platform/FileDescriptor.h"

namespace {

// The folder's path with every link resolved, by which its index is known.
bool ResolvedPath(const std::string& path, std::string* resolved) {
  // On failure the output string is left untouched. Resolving links gives a folder reached by two
  // paths the same key.
  const std::optional<std::string> real = RealPath(path);
  if (real) *resolved = *real;
  return real.has_value();
}

}  // namespace

// A failed temporary index goes through Report and so turns AllRead false, because the text search
// goes unanswered. A failed kept index is only remarked on, as reading the files can still give
// the listing.
void Listing::GiveUpIndex(IndexKind kind, const std::string& where, const std::string& why) {
  if (kind == IndexKind::kTemporary)
    return Report(where, "the texts are not searched: no index could be made: " + why);
  fprintf(errors_, "inbox-list: cannot keep the index in %s: %s; reading every file\n",
          ShownText(where).c_str(), ShownText(why).c_str());
  // AddFolder checks this flag, so later folders skip their kept index and the remark appears
  // once.
  indexGivenUp_ = true;
}

std::unique_ptr<MessageIndex> Listing::OpenIndex(IndexKind kind, const std::string& file,
                                                 const std::string& key) {
  std::string remade, error;
  if (kind == IndexKind::kTemporary) {
    std::unique_ptr<MessageIndex> index = MessageIndex::OpenTemporary(key, &error);
    if (index == nullptr) GiveUpIndex(kind, file, error);
    return index;
  }
  // The index folder must be ready before a file in it is opened, and a failure here is blamed on
  // the folder, not the file.
  if (const Done folder = PrepareIndexFolder(options_.indexFolder); !folder.Ok())
    return (GiveUpIndex(kind, options_.indexFolder, folder.Why()), nullptr);
  std::unique_ptr<MessageIndex> index = MessageIndex::Open(file, key, &remade, &error);
  if (!remade.empty())
    fprintf(errors_, "inbox-list: %s: %s; made anew\n", ShownText(file).c_str(), remade.c_str());
  if (index == nullptr) GiveUpIndex(kind, file, error);
  return index;
}

bool Listing::ListThroughIndex(uint32_t folder, IndexKind kind) {
  const std::string& path = folders_[folder].path;
  std::string key;
  // A folder that cannot be opened is named by the full reading.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen() || !ResolvedPath(path, &key)) return false;
  // The index file, or for a temporary index the folder its problems are
  // told of.
  const std::string file = kind == IndexKind::kKept ? IndexFileOf(options_.indexFolder, key) : path;
  // The count of records from earlier folders. If 120 were there and a failed walk added 30,
  // truncating to this drops just the 30.
  const size_t kept = records_.Count();
  std::vector<std::string> readDirectly;
  // The second round is reached only after a damaged kept index was discarded.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<MessageIndex> index = OpenIndex(kind, file, key);
    if (index == nullptr) return false;
    const IndexedFolder indexed{
        index.get(),
        folders_[folder].directory.get(),
        fd.Get(),
        KeepsFineChangeTimes(fd.Get()),
        [this](MessageIndex& opened) { return Prepare(opened); },
        [this](const MessageSummary& summary, int64_t id) {
          bool matched = true;
          return Listed(summary, id, &matched);
        },
        // A thread is listed whole when one of its messages matches.
        [this] {
          // Evaluated when called, not when built, because Prepare has to fill the text matches
          // first.
          return options_.threads ? nullptr : RowsThatMayMatch(options_.query, textMatches_);
        },
        [&](std::string_view name, off_t size, const MessageSummary& summary, int64_t id) {
          bool matched = true;
          // With threads the filter above also passes messages the query does not match, so its
          // answer is asked for again to mark the record.
          if (options_.threads) Listed(summary, id, &matched);
          records_.Add(folder, name, size, summary, options_.sort, matched);
        },
        [&] { records_.Truncate(kept); },
        [&](const std::vector<std::string>& names) { records_.Forget(kept, folder, names); },
        // Whether a file is a copy depends on the other files.
        !options_.query.duplicateTerm};
    const IndexedListing outcome = ::ListThroughIndex(indexed, &readDirectly);
    if (outcome == IndexedListing::kListed) {
      // Names the walk left to be read from the files themselves go through the same path as a
      // listing without an index.
      for (const std::string& name : readDirectly) AddFile(folder, name.c_str());
      return true;
    }
    // Whatever the failed walk recorded must go before a retry or the full reading, or those
    // messages would be listed twice.
    records_.Truncate(kept);
    // The index is not given up here, so later folders still try theirs.
    if (outcome == IndexedListing::kNotWalked) return false;
    if (!index->Damaged() || attempt > 0 || kind == IndexKind::kTemporary)
      return (GiveUpIndex(kind, file, index->Error()), false);
    fprintf(errors_, "inbox-list: %s: damaged; made anew\n", ShownText(file).c_str());
    // The index object is released before its file is discarded.
    index.reset();
    MessageIndex::Discard(file);
  }
  return false;
}
