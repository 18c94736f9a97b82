// SPDX-License-Identifier: MIT
// A mail folder listed through its index: the folder is walked, what is
// new or changed since it was last read is read again and kept, what has
// gone is dropped, and the filter then runs in the index. Each message's
// text is read for its hash, its references and its words. What it gives is
// what reading every file at that moment gives.
#ifndef INDEX_INDEXED_FOLDER_H
#define INDEX_INDEXED_FOLDER_H

#include <functional>
#include <string>
#include <vector>

#include "index/MessageFile.h"
#include "index/MessageIndex.h"
#include "platform/Directory.h"

enum class IndexedListing {
  kListed,       // every file passed to `take`, or named in `readDirectly`
  kNotWalked,    // the folder could not be walked: a full reading says why
  kIndexFailed,  // the index could not be read or written (index.Error())
};

struct IndexedFolder {
  MessageIndex* index;
  const BDirectory* directory;
  int folderFd;    // the same folder, open
  bool fineTimes;  // KeepsFineChangeTimes(folderFd)
  // Called in each transaction that answers the query, once the index
  // holds what the folder holds, before `listed` runs: for what the filter
  // needs to know of all the folder's messages (the text matches, the
  // copies). False when the index failed.
  std::function<bool(MessageIndex&)> prepare;
  MessageIndex::Filter listed;
  // Once `prepare` ran: the numbers of the only rows for which `listed` can
  // hold, sorted; null when it may hold for any.
  std::function<const std::vector<int64_t>*()> candidates;
  MessageIndex::Taker take;
  // Forgets every file passed to `take` so far.
  std::function<void()> forget;
  // Forgets the files named (sorted) among those passed to `take`.
  std::function<void(const std::vector<std::string>& names)> forgetNamed;
  // Whether `listed` decides on a file by its own values alone, not by
  // what the other files hold (as the copies do): then what a reading took
  // of the files an update leaves alone stands after it.
  bool filesDecideAlone;
};

// Lists `folder` through its index; on failure, what was passed to `take`
// may stand, for the caller to forget. The files whose values cannot all be
// read, or which cannot be stamped, are not kept in the index: their names
// go to `readDirectly`, for the caller to read as a full reading does, so
// that their problems are told as it tells them.
IndexedListing ListThroughIndex(const IndexedFolder& folder,
                                std::vector<std::string>* readDirectly);

#endif  // INDEX_INDEXED_FOLDER_H
