// SPDX-License-Identifier: MIT
// The index of one mail folder, kept in an SQLite file: for each file its
// stamp (FolderScan.h), whether that stamp was taken safely before its
// values were read, and the values a listing shows, sorts and filters by.
// Several processes may use one file at once (write-ahead log, waiting
// for each other's locks).
#ifndef LIST_MESSAGE_INDEX_H
#define LIST_MESSAGE_INDEX_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "list/FolderScan.h"
#include "list/MessageSummary.h"

struct sqlite3;

struct StoredStamp {
  std::string name;
  ChangeStamp stamp;
  // The values were read after the stamp was taken, and no change could
  // have slipped past it: while the stamp stays, they are the file's.
  bool current = false;
};

class MessageIndex {
 public:
  // Opens the index file `path` of the folder whose resolved path is
  // `folderKey`, making it when it is missing. A file that is damaged, is
  // no index, or is the index of another folder or of another version of
  // the program is made anew, and `*remade` says why ("" otherwise). The
  // file is the user's alone (PrepareIndexFile); a symbolic link in its
  // place is refused. Null, with the reason in `*error`, when the file
  // cannot be opened or made.
  static std::unique_ptr<MessageIndex> Open(const std::string& path, const std::string& folderKey,
                                            std::string* remade, std::string* error);
  ~MessageIndex();
  MessageIndex(const MessageIndex&) = delete;
  MessageIndex& operator=(const MessageIndex&) = delete;

  // Removes the index file at `path` with its log, so that the next Open
  // makes it anew.
  static void Discard(const std::string& path);

  // A transaction that sees one state of the file throughout; one that
  // writes holds the file's write lock from its start, so that no other
  // process writes in between.
  [[nodiscard]] bool BeginReading();
  [[nodiscard]] bool BeginWriting();
  [[nodiscard]] bool Commit();
  void Rollback();

  // Every file the index holds, in byte order of the names.
  [[nodiscard]] bool LoadStamps(std::vector<StoredStamp>* stamps);
  // Keeps `summary` and the size read for the file `name`, in place of
  // what was kept before.
  [[nodiscard]] bool Put(const std::string& name, const StoredStamp& stamp, off_t size,
                         const MessageSummary& summary);
  [[nodiscard]] bool Remove(const std::string& name);

  // Calls `take` with each file for whose summary `listed` holds. The
  // filter runs inside the query, as a function of the database, so that
  // only the files it keeps leave it.
  using Filter = std::function<bool(const MessageSummary&)>;
  using Taker = std::function<void(std::string_view name, off_t size, const MessageSummary&)>;
  [[nodiscard]] bool Query(const Filter& listed, const Taker& take);
  // LoadStamps and Query in one reading of the index, for a listing that
  // most likely finds nothing changed.
  [[nodiscard]] bool LoadStampsAndQuery(std::vector<StoredStamp>* stamps, const Filter& listed,
                                        const Taker& take);

  // After a call failed: whether the file turned out damaged, and what
  // the database said.
  bool Damaged() const { return damaged_; }
  const std::string& Error() const { return error_; }

 private:
  explicit MessageIndex(sqlite3* db) : db_(db) {}
  // Whether the file is an index of `folderKey`; `*why` says why not, or
  // is "" for a file that holds nothing yet.
  bool Fits(const std::string& folderKey, std::string* why);
  [[nodiscard]] bool Create(const std::string& folderKey);
  [[nodiscard]] bool Execute(const char* sql);
  // Makes `listed` the SQL function listed(SUMMARY_COLUMNS).
  [[nodiscard]] bool RegisterFilter(const Filter& listed);
  bool Failed(int code);

  sqlite3* db_;
  bool damaged_ = false;
  std::string error_;
};

#endif  // LIST_MESSAGE_INDEX_H
