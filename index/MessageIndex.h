// SPDX-License-Identifier: MIT
// The index of one mail folder, kept in an SQLite file: for each file its
// stamp (FolderScan.h), whether that stamp was taken safely before its
// values were read, the values of ColumnTable.h, and the words of its text
// in a full-text index (SQLite FTS5, with the porter stemmer).
// Several processes may use one file at once (write-ahead log, waiting
// for each other's locks).
#ifndef INDEX_MESSAGE_INDEX_H
#define INDEX_MESSAGE_INDEX_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/FolderScan.h"
#include "index/MessageSummary.h"

struct sqlite3;
struct sqlite3_stmt;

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
  // An index of the folder for this connection alone, kept in memory and,
  // once it outgrows SQLite's cache, in a file of the temporary folder
  // (SQLITE_TMPDIR, else TMPDIR, else /var/tmp or /tmp) that SQLite
  // unlinks as it makes it: for a listing whose folder cannot have an
  // index of its own. Null, with the reason in `*error`, when it cannot
  // be made.
  static std::unique_ptr<MessageIndex> OpenTemporary(const std::string& folderKey,
                                                     std::string* error);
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
  // BeginWriting, but false at once when another connection writes.
  [[nodiscard]] bool TryBeginWriting();
  [[nodiscard]] bool Commit();
  void Rollback();

  // Every file the index holds, in the order the rows are kept.
  [[nodiscard]] bool LoadStamps(std::vector<StoredStamp>* stamps);
  // Whether a row of a file's name may be kept already: kNone only where
  // the index is known to hold none, so that none is looked for.
  enum class EarlierRow { kMayBeKept, kNone };
  // Keeps `summary`, the size read and the words of `text` for the file
  // `name`, in place of what was kept before.
  [[nodiscard]] bool Put(const std::string& name, const StoredStamp& stamp, off_t size,
                         const MessageSummary& summary, std::string_view text,
                         EarlierRow earlier = EarlierRow::kMayBeKept);
  [[nodiscard]] bool Remove(const std::string& name);
  // Whether the full-text index holds so many words of files changed or
  // gone that it is better made anew (Clear, then every file Put again).
  [[nodiscard]] bool TooStale(bool* rebuild);
  [[nodiscard]] bool Clear();
  // Merges the full-text index's segments into one, after many files were
  // Put: left to itself FTS5 merges them in a later, small change, which
  // then takes seconds.
  [[nodiscard]] bool Optimize();
  // A number that changes whenever another connection commits a change to
  // the file (PRAGMA data_version).
  [[nodiscard]] bool DataVersion(int64_t* version);

  // Calls `take` with each file for whose summary `listed` holds. The
  // filter runs inside the query, as a function of the database, so that
  // only the files it keeps leave it.
  // `id` is the row's number, as TextMatches gives it.
  using Filter = std::function<bool(const MessageSummary&, int64_t id)>;
  using Taker =
      std::function<void(std::string_view name, off_t size, const MessageSummary&, int64_t id)>;
  // Only the rows numbered above `afterId` are looked at: those Put since
  // LastId gave it.
  [[nodiscard]] bool Query(const Filter& listed, const Taker& take, int64_t afterId = 0);
  // Query, where with `only` (sorted row numbers) the filter need run on
  // those rows alone: the others cannot be listed.
  [[nodiscard]] bool QueryAmong(const std::vector<int64_t>* only, const Filter& listed,
                                const Taker& take);
  // The highest row number kept; each row Put later gets a higher one.
  [[nodiscard]] bool LastId(int64_t* id);
  // LoadStamps and Query in one reading of the index, for a listing that
  // most likely finds nothing changed. With `only` (sorted row numbers) the
  // filter is run on those rows alone: the others cannot be listed.
  [[nodiscard]] bool LoadStampsAndQuery(std::vector<StoredStamp>* stamps, const Filter& listed,
                                        const Taker& take,
                                        const std::vector<int64_t>* only = nullptr);

  // The folder's own stamp (StampFolder) and the stamps of all its files
  // (PackedStamps.h), as they were when the rows last agreed with a walk
  // of the folder that this stamp was taken before; both "" when none is
  // kept. Any change of the rows drops them. With `fileStamps` null, the
  // folder's stamp alone is read.
  [[nodiscard]] bool FolderSnapshot(std::string* folderStamp, std::string* fileStamps);
  // Keeps `folderStamp` and the stamps of the rows as they are now, in the
  // transaction that made them agree with the walk; nothing when any row's
  // values were not read safely after its stamp, or `folderStamp` is "".
  [[nodiscard]] bool KeepFolderSnapshot(const std::string& folderStamp);

  // The rows whose text matches the FTS5 query `words`, by number.
  [[nodiscard]] bool TextMatches(const std::string& words, std::vector<int64_t>* ids);
  // The text hashes that more than one file has, in byte order.
  [[nodiscard]] bool SharedTextHashes(std::vector<std::string>* hashes);
  // Whether a message (a file that is, or may be, text/x-email) whose
  // text hash is `hash` is kept.
  [[nodiscard]] bool HoldsTextHash(std::string_view hash, bool* held);

  // After a call failed: whether the file turned out damaged, and what
  // the database said.
  bool Damaged() const { return damaged_; }
  const std::string& Error() const { return error_; }

 private:
  explicit MessageIndex(sqlite3* db) : db_(db) {}
  // A connection to `path` with the index's tokenizer; null, with the
  // reason in `*error`, when it cannot be had.
  static std::unique_ptr<MessageIndex> Connect(const std::string& path, int flags,
                                               std::string* error);
  // Whether the file is an index of `folderKey`; `*why` says why not, or
  // is "" for a file that holds nothing yet.
  bool Fits(const std::string& folderKey, std::string* why);
  // Fits, in a transaction of its own.
  bool FitsAsRead(const std::string& folderKey, std::string* why);
  [[nodiscard]] bool Create(const std::string& folderKey);
  [[nodiscard]] bool Execute(const char* sql);
  // Puts the file in write-ahead-log mode, waiting for other connections
  // as long as for a lock.
  [[nodiscard]] bool UseLog();
  // Makes `listed` the SQL function listed(SUMMARY_COLUMNS).
  [[nodiscard]] bool RegisterFilter(const Filter& listed);
  [[nodiscard]] bool AddStale(int64_t count);
  // Runs `listed` on the rows numbered `ids`, passing those it keeps to `take`.
  [[nodiscard]] bool QueryRows(const std::vector<int64_t>& ids, const Filter& listed,
                               const Taker& take);
  // The statement of `sql`, prepared once and kept; null, with the
  // failure in `*code`, when it cannot be prepared.
  struct sqlite3_stmt* Prepared(const std::string& sql, int* code);
  bool Failed(int code);
  // Drops the folder's snapshot before the first change of a transaction.
  [[nodiscard]] bool DropSnapshot();
  [[nodiscard]] bool SetSnapshot(std::string_view folderStamp, std::string_view fileStamps);

  sqlite3* db_;
  std::map<std::string, struct sqlite3_stmt*> prepared_;
  const Filter* filter_ = nullptr;  // what listed() runs
  bool filterRegistered_ = false;
  bool damaged_ = false;
  bool snapshotDropped_ = false;  // in this transaction
  std::string error_;
};

#endif  // INDEX_MESSAGE_INDEX_H
